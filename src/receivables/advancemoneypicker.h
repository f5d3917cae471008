#pragma once

// "溢收款查詢" (Name "shover"): the references of one party with advance
// money left in a currency (order deposits, earlier over-payments), within
// an optional date range, chosen several at a time. Every click toggles a
// row; "全選" selects all. "選取" and "離開" both close, and the caller takes
// the rows selected at that moment, in the list's order:
//
//   m_session.takeUp(AdvanceMoneyPicker::pick(this, party, "C", currency));
//
// Opened by Name through the registry it reads the party, its type and the
// currency from the variables below, which `pick` also sets.

#include <QPushButton>

#include <vector>

#include "master/daterangefield.h"
#include "platform/db/dataset.h"
#include "platform/ui/dbgrid.h"
#include "receivables/settlementrules.h"
#include "shell/searchdialog.h"

extern QString shover_acct_ip;     // the party's code
extern QString shover_acct_iptype; // "C" or "S"
extern QString shover_acct_cuery;  // the currency

class AdvanceMoneyPicker final : public SearchDialog {
public:
    /// The party, type and currency of the shover_ variables.
    explicit AdvanceMoneyPicker(QWidget *owner = nullptr);
    AdvanceMoneyPicker(QWidget *owner, const QString &party, const QString &partyType, const QString &currency);

    /// Shows a picker modally; the rows selected when it closed.
    static std::vector<quelt::AdvanceMoney> pick(QWidget *owner, const QString &party, const QString &partyType,
                                                 const QString &currency);

    /// "搜尋": the references with money left, counting the rows in the range.
    void search(const QString &keyword) override;
    /// "全選".
    void selectAll();
    /// The selected rows in the list's order.
    std::vector<quelt::AdvanceMoney> selection() const;

    DateRangeField *dates() const { return m_dates; }
    qdb::Dataset &list() { return m_list; }
    qui::DBGrid *grid() const { return m_grid; }
    QPushButton *selectAllButton() const { return m_selectAllButton; }
    QPushButton *chooseButton() const { return m_chooseButton; }

private:
    QString m_party, m_partyType, m_currency;
    qdb::Dataset m_list;
    DateRangeField *m_dates;
    qui::DBGrid *m_grid;
    QPushButton *m_selectAllButton, *m_chooseButton;
};
