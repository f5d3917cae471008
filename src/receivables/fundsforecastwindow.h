#pragma once

// "銀行資金預估表" ("clist6F"): the report of fundsForecastDefinition().

#include <QTabWidget>

#include "receivables/cashierreports.h"
#include "reports/reportwindow.h"

/// The forecast: the banks on the page "銀行", the current bank's cheques on
/// "票據"; the day changes only through its calendar.
class FundsForecastWindow final : public ReportWindow {
public:
    explicit FundsForecastWindow(QWidget *owner = nullptr);
    ~FundsForecastWindow() override;

    QTabWidget *pages() const { return m_pages; }
    qui::DBGrid *chequeGrid() const { return m_chequeList->grid(); }
    qdb::Dataset &cheques() { return m_cheques; }

protected:
    void currentRowChanged() override;

private:
    QTabWidget *m_pages;
    StripedGrid *m_chequeList;
    qdb::Dataset m_cheques;
};
