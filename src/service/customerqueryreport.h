#pragma once

// "客戶查詢" (Name "chislist", C03): the company's customers or suppliers by
// any combination of contact, birthday, name and address (anywhere, as
// typed) and category, area, trade and source; the list goes to a
// workbook, the customer labels or the SMS wizard.

#include "service/partyhandoverreport.h"

class CustomerQueryReport final : public PartyHandOverReport {
public:
    explicit CustomerQueryReport(QWidget *owner = nullptr);
};
