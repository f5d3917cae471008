#pragma once

// "未兌現明細表" ("clist2F"): the report of uncashedChequesDefinition().

#include "receivables/chequekindreportwindow.h"

class UncashedChequesWindow final : public ChequeKindReportWindow {
public:
    explicit UncashedChequesWindow(QWidget *owner = nullptr);
};
