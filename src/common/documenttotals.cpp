/*
 * Computes the header totals and tax from line values, and handles the document's currency rate.
 * documentTotals sums the counting lines, applies tax by kind and rounds each stored value through
 * the amount pattern. typeRate and currencyRate produce a rate from typed text or a currency row.
 * changeRate and rescaleToTotal reprice lines and rerun amountRule on each, so the caller must
 * call documentTotals again afterwards.
 */
#include "common/documenttotals.h"

#include "common/numfmt.h"

#include <algorithm>
#include <cmath>

namespace quelt {

namespace {

const QString kBadRate = QStringLiteral("匯率必須大於0!");

bool goodRate(double rate)
{
    return std::isfinite(rate) && rate > 0;
}

} // namespace

void removeLinesWithoutProduct(std::vector<LineValues> &lines)
{
    lines.erase(std::remove_if(lines.begin(), lines.end(), [](const LineValues &l) { return l.item_no.isEmpty(); }),
                lines.end());
}

DocumentTotals documentTotals(const std::vector<LineValues> &lines, const TotalsInput &input)
{
    // Each step held at the kind's precision.
    const auto held = [&input](double value) { return input.singlePrecision ? double(float(value)) : value; };
    double sum = 0;
    double allowance = 0;
    for (const LineValues &line : lines) {
        // Lines without a product, and hidden lines when shownOnly is set, add neither amount nor
        // allowance.
        if (line.item_no.isEmpty() || (input.shownOnly && !isShownLine(line)))
            continue;
        // A line with no amount still adds its allowance below.
        if (line.item_s)
            sum = held(sum + *line.item_s);
        // Per unit, item_ms 2 with quantity 3 adds 6; a missing quantity counts as 0.
        allowance = held(allowance + (input.allowancePerUnit ? line.item_ms * line.item_q.value_or(0) : line.item_ms));
    }

    // A rate of blanks only falls back to the default rate.
    const QString rateText = input.rateText.trimmed().isEmpty() ? input.defaultRate : input.rateText;
    const double rate = typedNumber(rateText);
    const double taxable = input.netOfAllowance ? held(sum - allowance) : sum;
    double tax = 0;
    if (input.taxKind == taxkind::added) {
        // Added tax: taxable 100 at rate 0.05 gives 5.
        tax = held(taxable * rate);
    } else if (input.taxKind == taxkind::included && 1 + rate != 0) {
        tax = held(taxable - taxable / (1 + rate));
        sum = held(sum / (1 + rate));
        allowance = held(allowance / (1 + rate));
    }
    // The net uses the sum after any included-tax division.
    const double net = input.netOfAllowance ? held(sum - allowance) : sum;

    DocumentTotals t;
    t.rate = rate;
    t.additions = input.option.value_or(0);
    t.allowance = roundFmt(input.amtFmt, allowance);
    // The stored net is the sum before allowance; only the total subtracts the allowance when
    // netOfAllowance is set.
    t.net = roundFmt(input.amtFmt, sum);
    t.tax = roundFmt(input.amtFmt, tax);
    // The total comes from unrounded net and tax, so it can differ by one unit from the sum of the
    // rounded parts.
    t.total = roundFmt(input.amtFmt, held(t.additions + held(net + tax)));
    return t;
}

SignedTotals signedAmounts(double total, double re1, int moneySign)
{
    // Total 100, re1 30 and sign -1 give -100 and -70.
    return {total * moneySign, (total - re1) * moneySign};
}

double openAmount(double stockAcct, double re1, double re2, const QString &amtFmt)
{
    return roundFmt(amtFmt, stockAcct - re1 - re2);
}

bool roundsToZero(double amount)
{
    return roundHalfEven(amount) == 0;
}

Notice checkRate(double rate)
{
    return goodRate(rate) ? Notice{} : Notice::refusal(kBadRate);
}

std::optional<double> typeRate(const QString &text, Notice *notice)
{
    bool ok = false;
    // The rate is rounded to two decimals before the check, so 0.004 becomes 0 and is refused.
    const double rate = roundFmt(QStringLiteral("%.2f"), typedNumber(text, &ok));
    const Notice n = ok ? checkRate(rate) : Notice::refusal(kBadRate);
    // The notice is written on success too, which clears any earlier refusal.
    if (notice)
        *notice = n;
    if (n)
        return std::nullopt;
    return rate;
}

std::optional<double> currencyRate(qdb::Connection &connection, const QString &comp, const QString &cueryNo)
{
    const auto rows =
        connection.rows(QStringLiteral("select cuery_num from cuery where comp = ? and cuery_no = ?"), {comp, cueryNo});
    // No currency row, or a value that is not a number, gives no rate. The rate is not checked
    // here.
    if (rows.empty())
        return std::nullopt;
    bool ok = false;
    const double rate = rows.front().value(0).toDouble(&ok);
    return ok ? std::optional<double>(rate) : std::nullopt;
}

Notice changeRate(std::vector<LineValues *> &lines, const LineRules &rules, float &oldRate, double newRate)
{
    if (Notice n = checkRate(newRate))
        return n;
    // The rate is remembered, and the factor held, as 32-bit floats: a rate
    // neither can hold would price the lines at 0 or infinity.
    const bool reprice = goodRate(oldRate);
    // Old rate 30 and new rate 32 give the factor 0.9375. An old rate that is not good leaves the
    // factor at 1 and reprices nothing, but the new rate is still recorded.
    const double factor = reprice ? single(oldRate / newRate) : 1;
    // Checks the new rate as a float, since a tiny or huge double can become 0 or infinity once
    // narrowed.
    if (!goodRate(static_cast<float>(newRate)) || !goodRate(factor))
        return Notice::refusal(kBadRate);
    if (reprice) {
        for (LineValues *line : lines) {
            if (!line || !isShownLine(*line))
                continue;
            line->listPrice = roundFmt(rules.priceFmt, line->listPrice * factor);
            // A line without a price has only its list price scaled, and its amount rule does not
            // run.
            if (line->item_p) {
                line->item_p = roundFmt(rules.priceFmt, *line->item_p * factor);
                amountRule(*line, rules);
            }
        }
    }
    // The rate is recorded only after every line is repriced.
    oldRate = static_cast<float>(newRate);
    return {};
}

Notice readTypedTotal(const QString &text, double currentTotal, double &typed)
{
    bool ok = false;
    typed = typedNumber(text, &ok, true);
    if (!ok)
        return Notice::refusal(QStringLiteral("金額格式錯誤!"));
    // A zero total would divide by zero in the rescale.
    if (currentTotal == 0 || !std::isfinite(currentTotal))
        return Notice::refusal(QStringLiteral("總計為0,無法依總計換算單價!"));
    return {};
}

Notice rescaleToTotal(std::vector<LineValues *> &lines, const LineRules &rules, double currentTotal,
                      const QString &text)
{
    double typed = 0;
    if (Notice refused = readTypedTotal(text, currentTotal, typed))
        return refused;
    for (LineValues *line : lines) {
        if (!line || !isShownLine(*line) || !line->item_p)
            continue;
        // Price 50, typed total 900 and current total 1000 give 45.
        line->item_p = roundFmt(rules.priceFmt, *line->item_p * typed / currentTotal);
        amountRule(*line, rules);
    }
    return {};
}

} // namespace quelt
