#pragma once

// The base of the marketing lookups ("mailrec", "socrec"): a keyword box
// with "搜尋" and "離開", the red hint to type a keyword and double-click a
// row, and a list that stays empty until the first search. A double
// click or a key typed in the list hands back the current row's number and
// closes; on an empty list it only closes. A lookup gives its columns and
// its search:
//
//   class ExpenseLookup final : public RecordLookup { void search(const QString &keyword) override; };
//   if (const auto number = ExpenseLookup::pick(this)) showNumber(*number);

#include <optional>
#include <vector>

#include "platform/db/dataset.h"
#include "platform/ui/dbgrid.h"
#include "shell/searchdialog.h"
#include "shell/stripedgrid.h"

class RecordLookup : public SearchDialog {
public:
    qdb::Dataset &records() { return m_records; }
    qui::DBGrid *grid() const { return m_list->grid(); }

    /// A double click or a key in the list.
    void pickCurrent();
    void leave() override;

    const std::optional<QString> &choice() const { return m_choice; }

protected:
    /// `name` names the dataset, `numberField` the field handed back.
    RecordLookup(QWidget *owner, const QString &name, const QString &numberField,
                 const std::vector<qui::GridColumn> &columns);

    /// Shows the dialog modally; the number chosen, or nothing.
    static std::optional<QString> choose(RecordLookup &dialog);
    void reject() override;

private:
    qdb::Dataset m_records;
    QString m_numberField;
    StripedGrid *m_list;
    std::optional<QString> m_choice;
};
