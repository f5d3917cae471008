#pragma once

// "零用金明細表" ("clist3F"): the report of pettyCashListDefinition().

#include "receivables/cashierreports.h"
#include "reports/reportwindow.h"

class PettyCashListWindow final : public ReportWindow {
public:
    explicit PettyCashListWindow(QWidget *owner = nullptr);
};
