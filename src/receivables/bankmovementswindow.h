#pragma once

// "銀行往來明細表" ("clist4F"): the report of bankMovementsDefinition().

#include "receivables/cashierreports.h"
#include "reports/reportwindow.h"

class BankMovementsWindow final : public ReportWindow {
public:
    explicit BankMovementsWindow(QWidget *owner = nullptr);
};
