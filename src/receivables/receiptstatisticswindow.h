#pragma once

// The window of "收款統計" ("acctlist4") on the account reports' window; the report
// itself, without a widget, is in receiptstatisticsreport.h.

#include "receivables/accountreportwindow.h"
#include "receivables/receiptstatisticsreport.h"

class ReceiptStatisticsWindow : public AccountReportWindow {
public:
    explicit ReceiptStatisticsWindow(QWidget *owner = nullptr);
};
