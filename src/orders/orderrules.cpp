/*
 * Implements the order variants of the line rules. Each rule takes a list of pointers to line
 * values, so a caller can first pass an empty list to check the typed text and get its notice
 * without changing any line, then call again with the real lines. Null pointers are skipped.
 * Prices are rescaled without rounding, and amountRule recomputes each line whose price changed.
 */
#include "orders/orderrules.h"

#include "common/documenttotals.h"

#include <cmath>

namespace quelt {

namespace {

// A rate is usable only when it is finite and above zero, so NaN, infinities, 0 and negatives all
// fail.
bool goodRate(double rate)
{
    return std::isfinite(rate) && rate > 0;
}

} // namespace

void applyOrderDiscount(LineValues &line, const LineRules &rules, double percent)
{
    applyDiscount(line, rules, percent);
    // The price rounded to one decimal gives back a percent of its own; the
    // line keeps the one typed.
    line.item_dis = percent;
}

std::optional<double> orderDocumentDiscount(std::vector<LineValues *> &lines, const LineRules &rules,
                                            const QString &text, Notice *notice)
{
    const std::optional<double> percent = typedDiscountPercent(text, notice);
    if (!percent)
        return std::nullopt;
    // The percent is returned even when no line has a product, so the caller can still store it in
    // the header field.
    for (LineValues *line : lines)
        if (line && !line->item_no.isEmpty())
            applyOrderDiscount(*line, rules, *percent);
    return percent;
}

Notice changeOrderRate(std::vector<LineValues *> &lines, const LineRules &rules, float &remembered, double newRate)
{
    Notice bad = Notice::refusal(QStringLiteral("匯率必須大於0!"));
    // The float test also catches a double that is valid but cannot survive the cast: 1e-50
    // becomes 0 as a float, and 1e300 becomes infinity.
    if (!goodRate(newRate) || !goodRate(static_cast<float>(newRate)))
        return bad;
    // When the remembered rate is 0 or invalid, no line is repriced. The new rate is only
    // remembered.
    if (goodRate(remembered)) {
        // Example: remembered 30 and new 32 give a factor of 0.9375, so a price of 100 becomes
        // 93.75.
        const float factor = remembered / static_cast<float>(newRate);
        // Two usable rates can still give an unusable factor, as 1e30 / 1e-30 overflows the float.
        if (!goodRate(factor))
            return bad;
        for (LineValues *line : lines) {
            if (!line)
                continue;
            line->listPrice = line->listPrice * factor;
            // The list price is always scaled. The price and amount change only on lines whose
            // price is set.
            if (line->item_p) {
                line->item_p = *line->item_p * factor;
                amountRule(*line, rules);
            }
        }
    }
    remembered = static_cast<float>(newRate);
    return {};
}

Notice rescaleOrderToTotal(std::vector<LineValues *> &lines, const LineRules &rules, double currentTotal,
                           const QString &text)
{
    double typed = 0;
    // On success, readTypedTotal has placed the typed value in typed. On refusal, nothing below
    // runs.
    if (Notice refused = readTypedTotal(text, currentTotal, typed))
        return refused;
    for (LineValues *line : lines) {
        if (!line || !line->item_p)
            continue;
        // Example: a current total of 1000, a typed total of 1100 and a price of 50 give a new
        // price of 55.
        line->item_p = *line->item_p * typed / currentTotal;
        amountRule(*line, rules);
    }
    return {};
}

} // namespace quelt
