#pragma once

// The sales of a period per product, net of sale returns, at each line's
// own price and stored unit cost (allowances play no part): "銷貨分析表"
// (Name "stocklist4", E04) per product, with a document and a customer
// range and a bar, pie or line chart of the quantity or amount
// (rep/list4.frf); "規格銷貨分析表" ("stocklist4_1", E04) per product, colour
// and size (rep/list4_1.frf). The lines' own copies of date, party and
// warehouse decide; a document bound keeps to "銷貨" (returns drop out).
// "查詢銷售明細" shows the line history of the current row's product in
// this window's dates and warehouse.

#include <QPushButton>

#include "reports/reportdefinition.h"
#include "reports/reportwindow.h"

namespace quelt {

/// Filters "date1" and "date2" (both today, always applied), "chart"
/// ("柱狀圖", "圓餅圖", "折線圖"), "pgrapic" (print the chart), "itemno1"
/// and "itemno2" (products), "store" (blank), "value" ("數量" or "金額":
/// what `sum5` and the chart hold), "item1" and "item2" (sale numbers),
/// "cus1" and "cus2" (customers). Rows: item_no, item_name, stock_num
/// (sold), stock_s (amount), stock_cost, stock_bf (profit), sum5.
ReportDefinition salesAnalysisDefinition();
/// Per product, colour (`item_sp`) and size (`item_sp1`): filters "date1",
/// "date2", "itemno1", "itemno2", "store".
ReportDefinition specSalesAnalysisDefinition();

} // namespace quelt

class SalesAnalysisReport : public ReportWindow {
public:
    enum class Kind { ByProduct, BySpec };
    explicit SalesAnalysisReport(Kind kind, QWidget *owner = nullptr);

    /// "查詢銷售明細": enabled while the result holds rows.
    QPushButton *historyButton() const { return m_historyButton; }
    /// The line history of the current row's product.
    void showHistory();

    /// "chtyp" ("s0", "s1", "s2" by the chart type), "chtyp2" ("銷貨數量"
    /// or "銷貨金額") besides the frame's.
    QVariant reportValue(const QString &name) const override;
    void updateActions() override;

private:
    QPushButton *m_historyButton;
};
