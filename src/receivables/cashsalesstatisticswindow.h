#pragma once

// The window of "銷貨現收統計" ("acctlist7") on the account reports' window; the report
// itself, without a widget, is in cashsalesstatisticsreport.h.

#include "receivables/accountreportwindow.h"
#include "receivables/cashsalesstatisticsreport.h"

class CashSalesStatisticsWindow : public AccountReportWindow {
public:
    explicit CashSalesStatisticsWindow(QWidget *owner = nullptr);
};
