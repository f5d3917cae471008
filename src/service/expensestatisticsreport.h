#pragma once

// "應酬支出統計" (Name "serlist4", C06) on the report frame: the company's
// entertainment expenses between two dates (a blank box sets no bound), of
// a salesperson, category and nature, with their grand total under the
// list; "調閱單據" opens the current record in the expense editor
// ("social"; an editor already open is only brought forward).

#include <QLineEdit>

#include "reports/reportdefinition.h"
#include "reports/reportwindow.h"

namespace quelt::expense {

/// "serlist4": filters "date1" (a day chosen in its calendar fills "date2"
/// too), "date2", "user", "soc_type1" (category), "soc_type2" (nature);
/// the total "total", each record's total rounded to a whole number (halves
/// to even) and summed, also a variable of the layout rep/slist4.frf.
ReportDefinition statisticsDefinition();

} // namespace quelt::expense

class ExpenseStatisticsReport final : public ReportWindow {
public:
    explicit ExpenseStatisticsReport(QWidget *owner = nullptr);

    /// "總金額" under the list.
    QLineEdit *totalEdit() const { return m_total; }

protected:
    void resultShown() override;

private:
    QLineEdit *m_total;
};
