#pragma once

// The movements of one product in a period with three totals (the balance
// before the period, the period's movement and the balance at its end), as
// whole numbers: "顏色尺寸異動" (Name "stocklist_1", E011) narrowed by colour
// and size, and "批號異動" (Name "stocklist_2", E012) by batch. Layouts
// rep/list1_1.frf and rep/list1_2.frf; "轉 EXCEL" exports the layout's
// pages to "規格現量" or "批號異動".

#include <QLineEdit>

#include "reports/reportdefinition.h"
#include "reports/reportwindow.h"

namespace quelt {

/// Filters "itemno" (the product, always applied: a blank one lists
/// nothing), "date1" and "date2" (both always applied, today at the start:
/// a blank first date admits every earlier date, a blank last date none),
/// "store", "size" and "colour" (each narrowing when filled). The rows are
/// the product's lines of the period with a quantity, by date. Totals
/// "opening" (lines before the first date), "movement" and "closing", each
/// line's quantity rounded to the nearest whole number (halves to even);
/// also answered to the layout as "num1", "num2" and "num3".
ReportDefinition colourSizeMovementDefinition();

/// The same without size and colour, with "batch": a filled batch narrows
/// the lines and the opening to it; a blank one keeps both to the lines
/// that carry a batch, so that opening plus movement is the closing of the
/// same lines.
ReportDefinition batchMovementDefinition();

/// The distinct non-blank values of `column` (`item_sp` or `item_sp1`) on
/// the product's lines, in order.
QStringList productVariants(qdb::Connection &db, const QString &itemNo, const QString &column);

} // namespace quelt

class VariantMovementReport : public ReportWindow {
public:
    enum class Kind { ColourSize, Batch };
    explicit VariantMovementReport(Kind kind, QWidget *owner = nullptr);

    QLineEdit *openingBox() const { return m_opening; }
    QLineEdit *movementBox() const { return m_movement; }
    QLineEdit *closingBox() const { return m_closing; }

    /// The size and colour lists rebuilt from a product's lines.
    void refillVariants(const QString &itemNo);

protected:
    void resultShown() override;

private:
    QLineEdit *m_opening = nullptr;
    QLineEdit *m_movement = nullptr;
    QLineEdit *m_closing = nullptr;
};
