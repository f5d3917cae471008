#pragma once

// "票據處理查詢" (Name "dep_recF"): the company's processing batches of a
// kind, found by a part of their number, operation, currency, bank number
// or bank name ("搜尋" only; the list is empty until then); a double click
// chooses the batch:
//
//   if (const auto number = ChequeBatchLookup::pick(this)) ...

#include <QComboBox>

#include <optional>

#include "platform/db/dataset.h"
#include "shell/searchdialog.h"
#include "shell/stripedgrid.h"

class ChequeBatchLookup final : public SearchDialog {
public:
    explicit ChequeBatchLookup(QWidget *owner = nullptr);

    /// Shows the lookup modally; the batch number chosen, or nothing.
    static std::optional<QString> pick(QWidget *owner);

    void search(const QString &keyword) override;
    /// Takes the current row and closes; an empty or unsearched list closes without one.
    void chooseCurrent();

    QComboBox *kindBox() const { return m_kindBox; }
    qdb::Dataset &batches() { return m_batches; }
    std::optional<QString> choice() const { return m_choice; }

private:
    qdb::Dataset m_batches;
    QComboBox *m_kindBox;
    StripedGrid *m_list;
    std::optional<QString> m_choice;
};
