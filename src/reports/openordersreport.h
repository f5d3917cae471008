#pragma once

// The order lines not yet delivered: "採購未進" (Name "stocklist8", E08)
// lists purchase-order lines not yet received, "訂購未出" ("stocklist8_1",
// E081) customer-order lines not yet shipped. What the receipts ("進貨") or
// sales ("銷貨") citing an order delivered of a product is taken from that
// order's lines of the product in line order (returns do not count), and
// only lines with something left are listed. "調閱單據" opens the order of
// the current row in its editor (R03 or R02). The rows are this login's
// `report1` rows of the kind word, which rep/list8.frf prints.

#include "reports/reportdefinition.h"
#include "reports/reportwindow.h"

namespace quelt {

/// `orderKind`: "採購" or "訂購". Filters "kind" (the kind, one choice),
/// "date1" and "date2" (order dates, both today, always applied), "cus1"
/// and "cus2" (the kind's parties). Rows: P01 product, P02 name, P03
/// currency, P04 party, P05 party name, P06 order number, P07 salesperson
/// or buyer, P08..P10 ordered, open quantity and price through the
/// patterns, F01..F03 the same as numbers.
ReportDefinition openOrdersDefinition(const QString &orderKind);

} // namespace quelt

class OpenOrdersReport : public ReportWindow {
public:
    /// `orderKind`: "採購" or "訂購".
    explicit OpenOrdersReport(const QString &orderKind, QWidget *owner = nullptr);

    /// "title": the kind word.
    QVariant reportValue(const QString &name) const override;
    /// "調閱單據" only with a listed line.
    void updateActions() override;
};
