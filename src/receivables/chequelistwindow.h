#pragma once

// "票據資料明細表" ("clist1F"): the report of chequeListDefinition().

#include "receivables/chequekindreportwindow.h"

class ChequeListWindow final : public ChequeKindReportWindow {
public:
    explicit ChequeListWindow(QWidget *owner = nullptr);

protected:
    void kindChosen() override; // the status list of the kind, emptied
};
