#pragma once

// The window of "溢收付明細表" ("acctlist5") on the account reports' window; the report
// itself, without a widget, is in overpaymentlistreport.h.

#include "receivables/accountreportwindow.h"
#include "receivables/overpaymentlistreport.h"

class OverpaymentListWindow : public AccountReportWindow {
public:
    explicit OverpaymentListWindow(QWidget *owner = nullptr);
};
