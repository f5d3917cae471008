#pragma once

// "試算表" (Name "flist1F", FR01): for a range of posted months every
// account's debit and credit of the range with their line counts and its
// cumulative debit and credit through the to-month, from the "過帳" rows of
// `finpos` only. Layout rep/flist1.frf.

#include <QHash>
#include <QLineEdit>

#include "reports/reportdefinition.h"
#include "reports/reportwindow.h"

namespace quelt {

/// Filters "cda" (from-month) and "cdb" (to-month), both the current month,
/// compared as text (a blank to-month selects nothing), and "det" (the
/// layout prints the accounts under each parent). The grid shows the account
/// rows in memory; before a print this login's rows of key "試算表" are
/// written: in `report1` one per account and name (P02 parent, P03
/// account, P04 name, P05/F01 debit of the range, P06 its count, P07/F02
/// credit, P08 its count, P09/F03 cumulative debit, P10/F04 cumulative
/// credit, F05 their difference), the range sums matched by code and name; in `report2` one per
/// parent (P01 its name in `acct`, P02 code, P03 cumulative debit, P04
/// cumulative credit, P05..P08 the range as above). Numbers are written with
/// up to 15 significant digits.
ReportDefinition trialBalanceDefinition();

} // namespace quelt

/// The grid of accounts with a totals row beneath it.
class TrialBalanceReport : public ReportWindow {
public:
    explicit TrialBalanceReport(QWidget *owner = nullptr);
    /// The total of a grid column ("F01", "P06", ...); nullptr for a column without one.
    QLineEdit *totalBox(const QString &field) const;

protected:
    void resultShown() override;

private:
    QHash<QString, QLineEdit *> m_totals;
};
