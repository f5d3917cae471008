#pragma once

// Stock on hand at a reference date, summed from the signed quantities of
// `stock_item`: "庫存現量" (Name "stocklist2", E02) one row per product (or
// product, colour and size) with its safety stock, and "庫存分布表" (Name
// "stocklist2_1", E021) one row per product, warehouse and location within
// a quantity range. Layouts rep/list2.frf and rep/list2_1.frf.

#include "reports/reportdefinition.h"
#include "reports/reportwindow.h"

namespace quelt {

/// Filters "date1" (reference date, today, always applied: a blank date
/// lists nothing), "itemno1", "itemno2", "store", "area", "pcolor" (colour
/// and size), "zero" (products whose stock sums to 0 listed too). This
/// login's `report1` rows of key "現量": P01 product, P02 stock, P03 colour,
/// P04 size, P05 safety stock (of the warehouse chosen, else of all). The
/// grid shows them joined with `item`; the standard cost needs the cost
/// right.
ReportDefinition stockOnHandDefinition();

/// The same filters without "zero", with "qty1" and "qty2", the lowest and
/// highest stock listed (blank: 0 and 1e11; a text that is no number is
/// refused before anything is read). The grid holds the sums read, no
/// scratch rows: P01 product, P02 stock, P03 colour, P04 size, P05
/// warehouse, P06 location, with `item`'s item_cat, item_name, item_ps and
/// item_cost.
ReportDefinition stockDistributionDefinition();

} // namespace quelt

class StockOnHandReport : public ReportWindow {
public:
    enum class Kind { ByProduct, ByWarehouse };
    explicit StockOnHandReport(Kind kind, QWidget *owner = nullptr);
};
