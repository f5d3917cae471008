#pragma once

// Document lines of `stock_item` joined to their headers of `stock_m`, the
// header deciding kind, date, party, warehouse and currency:
// "銷貨明細-產品別" (Name "stocklist3_1", E031) every line of one side of
// trade sorted by product (rep/list31), and "銷貨利潤統計" ("stocklist13",
// E18) every sale and sale-return line with its stored unit cost, keyed
// (`mgrp`) and sorted by the angle chosen (rep/list13, which sums quantity,
// sales, cost and profit per key from the signed fields). E18 shows and
// exports the unit cost whatever the cost right.

#include "reports/reportdefinition.h"
#include "reports/reportwindow.h"

namespace quelt {

/// Filters "kind" ("銷貨" or "進貨"), "date1" and "date2" (always applied),
/// "store" (the login's warehouse at first), "cus1" and "cus2" (party
/// range), "item1" and "item2" (product range), "cash1" (required).
ReportDefinition lineDetailDefinition();
/// No "kind" (sales and their returns always); "grp" ("統計角度"):
/// "產品別", "對象別", "單據別" or "業務別".
ReportDefinition salesProfitDefinition();

} // namespace quelt

class LineDetailReport : public ReportWindow {
public:
    enum class Kind { ByProduct, Profit };
    explicit LineDetailReport(Kind kind, QWidget *owner = nullptr);

    /// The profit layout always gets the costs: "u_cost" is true there.
    QVariant reportValue(const QString &name) const override;

private:
    Kind m_kind;
};
