#pragma once

// The repair reports on the report frame: "維修統計" (Name "serlist1", M03),
// one row per service charged; "維修進度" ("serlist2", M04), one row per log
// entry; "維修帳款查詢" ("serlist3", M05), one row per order with the open,
// received and total sums. Each lists the company's orders between two
// dates (a blank box sets no bound) and opens the current row's order in
// the repair order editor ("調閱單據"; an editor already open is only
// brought forward).

#include <QLineEdit>

#include "reports/reportdefinition.h"
#include "reports/reportwindow.h"

namespace quelt::repair {

/// "serlist1": filters "date1", "date2", "stype" (a catalogue category),
/// "itemno" (the product under repair); layout rep/slist1.frf.
ReportDefinition repairItemDefinition();
/// "serlist2": filters "date1", "date2", "stype" (a log state), "itemno",
/// "serial" (anywhere in the order's serial); layout rep/slist2.frf.
ReportDefinition repairProgressDefinition();
/// "serlist3": filters "date1", "date2", "cusno" (the customer), "detail"
/// ("列印明細"); totals "num1" (open), "num2" (received), "num3" (total),
/// each the sum of the orders' amounts rounded to whole numbers, halves to
/// even; the layout also reads the current order's parts ("frDBDataSet2")
/// and services ("frDBDataSet3"); layout rep/slist3.frf.
ReportDefinition repairAccountsDefinition();

} // namespace quelt::repair

class RepairItemReport final : public ReportWindow {
public:
    explicit RepairItemReport(QWidget *owner = nullptr);
};

class RepairProgressReport final : public ReportWindow {
public:
    explicit RepairProgressReport(QWidget *owner = nullptr);
};

class RepairAccountsReport final : public ReportWindow {
public:
    explicit RepairAccountsReport(QWidget *owner = nullptr);

    /// "總未收金額", "已收金額", "總金額".
    QLineEdit *openTotalEdit() const { return m_openTotal; }
    QLineEdit *receivedTotalEdit() const { return m_receivedTotal; }
    QLineEdit *totalEdit() const { return m_total; }

protected:
    void resultShown() override;

private:
    QLineEdit *m_openTotal;
    QLineEdit *m_receivedTotal;
    QLineEdit *m_total;
};
