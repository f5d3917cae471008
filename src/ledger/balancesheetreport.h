#pragma once

// "資產負債表": as of the end of one posted month the cumulative balance of
// every balance-sheet account (parents below "4000000" but the current
// result 3229) and one computed row 3229 with the year's result so far,
// from the "過帳" rows of `finpos`. Refused while the previous year has
// postings and no closing period (checked company-wide, also for one
// department). One class, two Names: "flist6F" (FR06, kind "一般") and
// "flist6F_1" (FR14, kind "部門", with a department box). "列印" offers the
// report form (rep/flist6.frf) and the account form (rep/flist6_2.frf).

#include "reports/reportdefinition.h"
#include "reports/reportwindow.h"

class QMenu;

namespace quelt {

/// Filters "cdb" (the as-of month, the current one) and, for kind "部門",
/// "dep" (empty: every department). The grid's rows (filled in memory, which
/// the report form prints): P02 account, P03 sub-class name, P04 name, P05/F01 balance,
/// P07 class digit, P08 sub-class, P09 normal side; the balance is debit
/// less credit on side "借" and on contra accounts, credit less debit
/// otherwise. The result row: P02 "3229", P03 the name of sub-class "32",
/// P04 the name of account 3229 (else "本期損益"), P07 "3", P08 "32", P09
/// "貸", the year's credits less debits of the accounts from "4000", each
/// rounded to a whole number. Totals "s1" (class 1) and "s2" (classes 2 and
/// 3 and the result), in double precision. Before a print this login's
/// `report1` rows of key "負債表帳戶式" (the account form) are written from
/// the postings as they stand.
ReportDefinition balanceSheetDefinition(const QString &kind);

} // namespace quelt

class BalanceSheetReport : public ReportWindow {
public:
    enum class Form { Report, Account };

    /// `kind` is "一般" or "部門".
    explicit BalanceSheetReport(const QString &kind, QWidget *owner = nullptr);

    /// "列印": the menu of the two forms under the button.
    void print() override;
    QMenu *printMenu() const { return m_printMenu; }
    /// One form in the preview.
    void printForm(Form form);

protected:
    /// Besides the filters: "s1", "s2" and "cda" (the current month).
    QVariant reportValue(const QString &name) const override;

private:
    QMenu *m_printMenu;
};
