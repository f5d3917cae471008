#pragma once

// The window of "帳款統計" ("acctlist3", "acctlist31") on the account reports' window; the report
// itself, without a widget, is in accountstatisticsreport.h.

#include "receivables/accountreportwindow.h"
#include "receivables/accountstatisticsreport.h"

class AccountStatisticsWindow : public AccountReportWindow {
public:
    enum class Kind { ByParty, BySalesperson };
    explicit AccountStatisticsWindow(Kind kind, QWidget *owner = nullptr);
};
