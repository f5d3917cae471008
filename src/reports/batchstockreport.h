#pragma once

// "批號庫存現量" (Name "stocklist10", E10): the stock on hand at a date per
// product and batch, over the lines that carry a batch. Layout
// rep/list10.frf.

#include "reports/reportdefinition.h"
#include "reports/reportwindow.h"

namespace quelt {

/// Filters "date1" (reference date, today, always applied), "itemno1",
/// "itemno2", "store". This login's `report1` rows of key "批號": P01
/// product, P03 batch, F01 the stock (through the quantity pattern), one
/// per batch whose lines do not sum to 0 (negative ones too). The grid shows
/// them joined with `item`; the standard cost is shown and exported
/// whatever the cost right.
ReportDefinition batchStockDefinition();

} // namespace quelt

class BatchStockReport : public ReportWindow {
public:
    explicit BatchStockReport(QWidget *owner = nullptr);
};
