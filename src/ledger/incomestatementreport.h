#pragma once

// "損益表": for a range of posted months every account of the classes 4 to
// 9 with its amount of the range and of the year through the to-month, from
// the "過帳" rows of `finpos`. One class, two Names: "flist5F" (FR05, kind
// "一般", the whole company) and "flist5F_1" (FR13, kind "部門", with a
// department box). Layout rep/flist5.frf.

#include "common/result.h"
#include "reports/reportdefinition.h"
#include "reports/reportwindow.h"

namespace qdb {
class Connection;
}

namespace quelt {

/// Filters "cda" and "cdb" (months, the current one) and, for kind "部門",
/// "dep" (empty: every department). The grid's rows (filled in memory, which
/// the layout prints), one per account and name posted in the year (from the
/// to-month's "yyyy/01"): P02 account, P03 sub-class name, P04 name, P05/F01 amount of
/// the range, P06/F02 of the year, P07 class digit, P08 sub-class `acc_sys`,
/// P09 normal side. An amount is credit minus debit for the classes 4 and 7,
/// debit minus credit otherwise. Totals: "s1" and "s2" (class 4 credit less
/// debit of the range and of the year, in double precision), "n4".."n9"
/// and "y4".."y9" (the class totals of the range and of the year).
ReportDefinition incomeStatementDefinition(const QString &kind);

/// The name of account 3229 of `comp`, or `fallback` without one.
QString currentResultName(qdb::Connection &db, const QString &comp,
                          const QString &fallback = QStringLiteral("本其損益"));

/// What the income statement and the balance sheet share: the Name of the
/// kind ("一般" `companyName`, "部門" `departmentName` with the department
/// box "dep" after `filters`), caption and title, layout, the letterhead
/// source "frDBDataSet3", every column exported, "B:C" as text.
ReportDefinition statementDefinition(const QString &kind, const QString &companyName, const QString &departmentName,
                                     const QString &caption, const QString &layout, QList<ReportFilter> filters,
                                     QList<ReportColumn> columns);
/// Fills `shown` in memory with a statement's rows (`columns` named as the
/// layouts read them: "F.." numbers, the rest texts; P02 code, P04 name,
/// P07 class, P08 sub-class among them) and each row's class name
/// (`class_name`), by class, sub-class, code and name.
quelt::Result showStatementRows(qdb::Connection &db, qdb::Dataset &shown, const QStringList &columns,
                                std::vector<QStringList> rows);

} // namespace quelt

class IncomeStatementReport : public ReportWindow {
public:
    /// `kind` is "一般" or "部門".
    explicit IncomeStatementReport(const QString &kind, QWidget *owner = nullptr);

protected:
    /// Besides the filters: "s1", "s2", the class totals, "finname".
    QVariant reportValue(const QString &name) const override;
};
