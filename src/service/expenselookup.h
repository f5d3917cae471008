#pragma once

// "應酬支出瀏覽" (Name "socrec"): the company's entertainment expenses whose
// date, party name, number or contact holds the keyword, highest number
// first; the list stays empty until "搜尋". A double click hands back the
// row's number; on an empty list it only closes.
//
//   if (const auto number = ExpenseLookup::pick(this)) showNumber(*number);

#include <optional>

#include "platform/db/dataset.h"
#include "shell/searchdialog.h"
#include "shell/stripedgrid.h"

class ExpenseLookup final : public SearchDialog {
public:
    explicit ExpenseLookup(QWidget *owner = nullptr);

    /// The number chosen, or nothing.
    static std::optional<QString> pick(QWidget *owner);

    qdb::Dataset &expenses() { return m_expenses; }
    qui::DBGrid *grid() const { return m_list->grid(); }

    void search(const QString &keyword) override;
    /// A double click in the list.
    void pickCurrent();
    void leave() override;

    const std::optional<QString> &choice() const { return m_choice; }

protected:
    void reject() override;

private:
    qdb::Dataset m_expenses;
    StripedGrid *m_list;
    std::optional<QString> m_choice;
};
