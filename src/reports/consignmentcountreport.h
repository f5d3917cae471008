#pragma once

// The consignment count sheets: "寄賣盤點表" (Name "stocklist9_3", E13) and
// "託售盤點表" ("stocklist91_3", E17) list per party, product, colour and
// size what was consigned, sold (bought) out of consignment as kept on the
// lines, returned in the period, and what remains (a negative remainder
// is kept). The rows are this login's `report1` rows of the kind's key,
// "寄賣盤點" or "託售盤點", so the two windows keep their rows apart;
// rep/list9-3.frf prints them. No print question after a run.

#include "reports/reportdefinition.h"
#include "reports/reportwindow.h"

namespace quelt {

/// `kind`: "寄賣" or "託售". Filters "date1", "date2" (a blank date sets no
/// bound), "cus1", "cus2", "store". Rows: P01 party, P02 product, P03
/// consigned, P04 sold or bought, P05 returned, P08 remainder (each a plain
/// number text; F01..F04 the same as numbers), P06 colour, P07 size, P09
/// product name.
ReportDefinition consignmentCountDefinition(const QString &kind);

} // namespace quelt

class ConsignmentCountReport : public ReportWindow {
public:
    /// `kind`: "寄賣" or "託售".
    explicit ConsignmentCountReport(const QString &kind, QWidget *owner = nullptr);
};
