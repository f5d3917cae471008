#pragma once

// "進銷存明細表" (Name "stocklist6", E06): per product of a range, the
// balance before a period, the period's sales, purchases and other
// movements, the balance at its end and the standard cost. Layout
// rep/list6.frf.

#include "reports/reportdefinition.h"
#include "reports/reportwindow.h"

namespace quelt {

/// Filters "itemno1", "itemno2" (products), "date1" and "date2" (the
/// period, both today at the start and always applied: a blank first date
/// gives no balance before and a period of every line up to the last date; a
/// blank last date an empty period), "store". Every product of the range is
/// listed, with lines of `rec_type` "S" or without. This login's `report1`
/// rows of key "進銷存": P01 product, P02 balance before, P03 sales (kinds
/// beginning with "銷", returns counting against them), P04 purchases
/// (beginning with "進"), P05 stock adjustments, counts and transfers, P06
/// standard cost (price pattern), P07 name, P08 unit, P09 balance at the
/// end; quantities through the quantity pattern, summed in double
/// precision. Other kinds (consignment, assembly) fall in no period column
/// but into the balance before a later period. The cost is shown and
/// exported whatever the cost right.
ReportDefinition stockLedgerDefinition();

} // namespace quelt

class StockLedgerReport : public ReportWindow {
public:
    explicit StockLedgerReport(QWidget *owner = nullptr);
};
