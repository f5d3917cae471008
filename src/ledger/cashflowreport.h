#pragma once

// The cash-flow statement "現金流量表" (Name "flist12F", FR14): the current
// result (account 3229) and, per `cflow` row, the movement of its account
// over a range of posted months, taken on the account's normal side and as
// an addition or a deduction. "設定" opens the settings ("cashf").
// Layout rep/flist12.frf.

#include "reports/reportdefinition.h"
#include "reports/reportwindow.h"

namespace quelt {

/// The activity groups in the order the statement lists them.
inline const QStringList kCashFlowGroups{QStringLiteral("營業活動"), QStringLiteral("理財活動"),
                                         QStringLiteral("投資活動")};
inline const QString kAddition = QStringLiteral("加項");
inline const QString kDeduction = QStringLiteral("減項");

/// Filters "cda" and "cdb" (months, the current one). The grid's rows (as
/// this login's `report1` rows of key "現金流量" before a print), in the order of the groups (an unknown
/// group after them, by its text) and within a group by account: first the
/// result row ("營業活動", "3229", its name or "本期損益", the "過帳" rows of
/// the classes 4 and up through the to-month: each row's credit less debit,
/// both rounded with halves to even; nothing with a blank to-month), then
/// one per setting (P01 group, P02 account, P03 name, P05 "加項"/"減項",
/// debit less credit of every posting kind in the range, times -1 on a "貸"
/// account and times -1 for a deduction, a whole number). P04 the amount
/// as text, F01 the amount, P06 the group's rank from 1, P07 the running
/// total through the end of the row's group.
ReportDefinition cashFlowDefinition();

/// The company's `cflow` rows in the order they were made, for the
/// settings dialog to edit.
void setCashFlowSettingsQuery(qdb::Dataset &settings, const QString &comp);

} // namespace quelt

class CashFlowReport final : public ReportWindow {
public:
    explicit CashFlowReport(QWidget *owner = nullptr);

    QPushButton *settingsButton() const { return m_settingsButton; }
    /// "設定": the settings dialog; the statement is not run again.
    void editSettings();

private:
    QPushButton *m_settingsButton;
};
