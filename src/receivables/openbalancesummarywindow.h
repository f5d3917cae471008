#pragma once

// The window of "未結帳款彙總表" ("acctlist6") on the account reports' window; the report
// itself, without a widget, is in openbalancesummaryreport.h.

#include "receivables/accountreportwindow.h"
#include "receivables/openbalancesummaryreport.h"

class OpenBalanceSummaryWindow : public AccountReportWindow {
public:
    explicit OpenBalanceSummaryWindow(QWidget *owner = nullptr);
};
