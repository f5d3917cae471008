#pragma once

// "庫存異動" (Name "stocklist", program code E01): the stock movement lines
// of a range of products in a period, warehouse and storage location; the
// layout rep/list1.frf prints, per product of the period, its opening
// balance before the period and then its movements.

#include "reports/reportdefinition.h"
#include "reports/reportwindow.h"

namespace quelt {

/// The report: filters "itemno1", "itemno2" (products), "store", "area",
/// "date1", "date2" (a blank date sets no bound; the last date starts as
/// today). The grid lists the movement lines (`rec_type` "S", quantity not
/// 0) by product, date and number; the run writes them to this login's
/// `report2` rows of key "異動" (P01 product, P02 warehouse, P03 date, P04
/// kind, P05 number, P06 name, P07 quantity as its plain number, P08
/// location) and one `report1` row per product moved in the period (P01
/// product, P04 the opening balance before the first date through the
/// quantity pattern, "0" without earlier lines).
ReportDefinition stockMovementDefinition();

} // namespace quelt

class StockMovementReport : public ReportWindow {
public:
    explicit StockMovementReport(QWidget *owner = nullptr);
};
