#pragma once

// "客戶廠商明細" (Name "stocklist7", E07): the customers or the suppliers of
// the company from `custom`, optionally those of a range of salespersons,
// by number; printed through rep/list7 (no letterhead: the layout is given
// no company row). No question to print after a run.

#include "reports/reportdefinition.h"
#include "reports/reportwindow.h"

namespace quelt {

/// Filters "type1" ("客戶" or "廠商") and "sale1", "sale2" (the party's
/// salesperson `cus_sale`, compared in byte order).
ReportDefinition partyListDefinition();

} // namespace quelt

class PartyListReport : public ReportWindow {
public:
    explicit PartyListReport(QWidget *owner = nullptr);
};
