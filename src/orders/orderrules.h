#pragma once

// Rules of order lines and deposits that differ from the sale and purchase
// editor's: every line counts (an order has no line filter), prices a rule
// derives are kept unrounded, a typed or document discount stays as typed,
// and deposits are numbered by the walk of the save.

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
Notice changeOrderRate(std::vector<LineValues *> &lines, const LineRules &rules, float &remembered,
                       double newRate);

/// A total typed into `stock_total` ("," ignored): every line's price is
/// multiplied by typed / `currentTotal`, unrounded, and the amount rule
/// runs. Refused when the text is no number or the current total is 0.
Notice rescaleOrderToTotal(std::vector<LineValues *> &lines, const LineRules &rules, double currentTotal,
                           const QString &text);

/// What the save makes of one deposit row.
struct DepositNumber {
    bool kept = false;
    QString sn; ///< "01", "02", ... (the last two digits of the counter)
};

/// The save's walk over the deposit amounts in row order: a row that is
/// empty or rounds to 0 (halves to even) is dropped and the walk starts
/// again at the first row while the counter goes on; every other row takes
/// the counter as two digits. Rows 500, 0, 300 end as "02" and "03".
std::vector<DepositNumber> numberDeposits(const std::vector<std::optional<double>> &amounts);

} // namespace quelt
