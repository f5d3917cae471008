#pragma once

// The income, cost and expense analyses ("收入分析表" "flist8F" FR09,
// "成本分析表" "flist9F" FR10, "費用分析表" "flist10F" FR11): the accounts of
// the kind's classes with their net amount over a range of posted months
// (every posting kind, so "開帳" rows count), each account's share of the
// total and, when asked, a chart (bars or a line). One class; the Name gives
// the kind. Layout rep/flist8.frf for all three.

#include "reports/reportdefinition.h"
#include "reports/reportwindow.h"

namespace quelt {

/// The sky-blue title of the analyses and the cash-flow statement ($BBGGRR).
inline constexpr unsigned kSkyBlueTitle = 0xF0CAA6;

/// One kind of analysis: its word ("收入分析"), Name, the classes it lists and
/// whether an amount is credit minus debit (income) or debit minus credit.
struct AnalysisKind {
    QString word, name;
    QStringList classes;
    bool creditSide = false;

    /// "收入分析", "成本分析" or "費用分析"; nullptr for another word.
    static const AnalysisKind *byWord(const QString &word);
};

/// Filters "cda" and "cdb" (months, blank: no bound), "dep" (a department
/// from `finpos`, empty: every one), "chart" ("柱狀圖" or "折線圖") and
/// "pgrapic" (print the chart). One row per account and name of the classes:
/// P01 account, P02 name, P03 the amount as text, F01 the amount, held in
/// the window only (this login's `report1` rows of the kind's word go on the
/// definition's first run; no run writes any). Totals "tol_acc", the sum
/// of the amounts in double precision; the layout reads "tol_acc" as 1 when
/// it is 0, "title" (the word), "chtyp" ("s0" bars, "s1" a line).
ReportDefinition accountAnalysisDefinition(const AnalysisKind &kind);

} // namespace quelt

class AccountAnalysisReport final : public ReportWindow {
public:
    AccountAnalysisReport(const quelt::AnalysisKind &kind, QWidget *owner = nullptr);

    /// Besides the filters and the run's: "chtyp" from the chart type.
    QVariant reportValue(const QString &name) const override;

private:
    QString m_word;
};
