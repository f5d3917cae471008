#pragma once

// Rules of order lines and deposits that differ from the sale and purchase
// editor's: every line counts (an order has no line filter), prices a rule
// derives are kept unrounded, and a typed or document discount stays as
// typed.

#include "common/linerules.h"
#include "common/notice.h"

#include <QString>

#include <optional>
#include <vector>

namespace quelt {

/// A discount percent typed on a line or given by the document discount:
/// the price becomes list price x percent / 100 through "%.1f", the amount
/// rule runs, and the line keeps the percent as given.
void applyOrderDiscount(LineValues &line, const LineRules &rules, double percent);

/// The document discount typed into `stock_dis`: the value through "%.0f"
/// for every line with a product. Text that is no number is refused with
/// "折數格式錯誤!" and no line changes.
std::optional<double> orderDocumentDiscount(std::vector<LineValues *> &lines, const LineRules &rules,
                                            const QString &text, Notice *notice = nullptr);

/// A new document rate: every line's list price and price are multiplied by
/// remembered / new (both and the factor 32-bit floats), unrounded, and the
/// amount rule runs; allowances stay. A rate that is no number or not above
/// 0 is refused and nothing changes; a remembered rate of 0 reprices
/// nothing. The remembered rate becomes the new one.
Notice changeOrderRate(std::vector<LineValues *> &lines, const LineRules &rules, float &remembered, double newRate);

/// A total typed into `stock_total` ("," ignored): every line's price is
/// multiplied by typed / `currentTotal`, unrounded, and the amount rule
/// runs. Refused when the text is no number or the current total is 0.
Notice rescaleOrderToTotal(std::vector<LineValues *> &lines, const LineRules &rules, double currentTotal,
                           const QString &text);

} // namespace quelt
