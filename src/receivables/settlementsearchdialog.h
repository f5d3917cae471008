#pragma once

// "查詢帳款單" ("shacct"): the settlements of one side by period and
// keyword (number, party code or party name), highest number first; it
// opens on the current month. A double click or a key typed in the list
// picks the current row; "離開" picks nothing.
//
//   if (const auto number = SettlementSearchDialog::pick(this, QStringLiteral("應收")))
//       showNumber(*number);

#include <QLabel>

#include "master/daterangefield.h"
#include "platform/db/dataset.h"
#include "shell/searchdialog.h"
#include "shell/stripedgrid.h"

#include <optional>

class SettlementSearchDialog final : public SearchDialog {
public:
    /// The side comes from `main_stock_type` ("應收" or "應付").
    explicit SettlementSearchDialog(QWidget *owner = nullptr);
    SettlementSearchDialog(const QString &side, QWidget *owner);

    /// Shows the dialog for `side` modally; the picked number, or nothing
    /// (left, or picked on an empty list).
    static std::optional<QString> pick(QWidget *owner, const QString &side);

    qdb::Dataset &settlements() { return m_settlements; }
    qui::DBGrid *grid() const { return m_list->grid(); }
    DateRangeField *dates() const { return m_dates; }

    /// "搜尋": the period and the keyword.
    void search(const QString &keyword) override;
    /// A double click or a key in the list.
    void pickCurrent();
    void leave() override;

    const std::optional<QString> &choice() const { return m_choice; }

protected:
    void reject() override;

private:
    QString m_side;
    qdb::Dataset m_settlements;
    DateRangeField *m_dates;
    StripedGrid *m_list;
    std::optional<QString> m_choice;
};
