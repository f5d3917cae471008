/*
 * Applies the line rules of the document editors. LineRules is derived from a document kind and
 * the format settings. Each typing function checks its text, stores the rounded value and reruns
 * amountRule, so the amount, discount percent, stock quantity and signed amount stay consistent. A
 * refusal leaves the line unchanged, while a warning comes after the change. A document-wide
 * discount applies to every shown line.
 */
#include "common/linerules.h"

#include "common/globals.h"
#include "common/numfmt.h"

#include <cmath>

namespace quelt {

namespace {

const QString kBelowCost = QStringLiteral("售價低於成本!");

bool belowCost(const LineRules &rules, double price, std::optional<double> productCost)
{
    return rules.belowCostCheck && productCost && price < *productCost;
}

} // namespace

LineRules LineRules::forKind(const DocKind &kind, const QString &qtyFmt, const QString &priceFmt, const QString &amtFmt,
                             const QString &belowCost, const QString &belowStock)
{
    LineRules r;
    r.kind = kind.word;
    r.qtySign = kind.qtySign;
    r.moneySign = kind.moneySign;
    r.qtyFmt = qtyFmt;
    r.priceFmt = priceFmt;
    r.amtFmt = amtFmt;
    const bool tradeKind = kind.isTradeKind();
    // Kinds that are not trade kinds round a discounted price to one decimal.
    r.discountPriceFmt = tradeKind ? priceFmt : QStringLiteral("%.1f");
    r.q2IsVolume = tradeKind || kind.recType == QLatin1String("O");
    // Negative quantities are allowed only for a kind that moves stock with a zero quantity sign.
    r.positiveQuantity = kind.qtySign != 0 || !kind.movesStock();
    r.zeroListPriceKeepsPrice = kind.isConsignmentKind() || kind.isConsignmentReturn() || kind.isManufacturingKind();
    r.singlePrecision = kind.singlePrecision;
    const bool sale = kind.word == kind::sale;
    // The below-cost and stock checks apply only to sales, and only when the setting is "N".
    r.belowCostCheck = sale && belowCost == QLatin1String("N");
    r.stockCheck = sale && belowStock == QLatin1String("N");
    return r;
}

LineRules LineRules::forKind(const DocKind &kind)
{
    // Reads the login globals, so they must be set before a window builds its rules.
    return forKind(kind, main_qty_fmt, main_price_fmt, main_amt_fmt, main_below_cost, main_below_stock);
}

void amountRule(LineValues &line, const LineRules &rules)
{
    // Without both a price and a quantity nothing changes, not even the amount.
    if (!line.item_p || !line.item_q)
        return;
    const double q = *line.item_q;
    const double p = *line.item_p;
    // The discount percent below stays 64-bit either way.
    const auto held = [&rules](double value) { return rules.singlePrecision ? double(float(value)) : value; };
    // Quantity 3, price 10 and allowance 1 give 27; with volume and item_q2 2 the amount is 54.
    double amount = held(q) * (held(p) - line.item_ms);
    // An item_q2 of 0 counts as no volume, not as a zero amount.
    if (rules.q2IsVolume && line.item_q2 != 0)
        amount *= line.item_q2;
    line.item_s = roundFmt(rules.amtFmt, amount);
    if (line.listPrice != 0)
        line.item_dis = roundHalfEven(p / line.listPrice * 100);
    else if (rules.zeroListPriceKeepsPrice)
        line.item_dis = 0;
    if (rules.qtySign != 0)
        line.stock_num = (rules.q2IsVolume ? q : q - line.item_q2) * rules.qtySign;
    if (rules.moneySign != 0)
        line.stock_acct = *line.item_s * rules.moneySign;
}

Notice typeQuantity(LineValues &line, const LineRules &rules, const QString &text)
{
    const double q = roundFmt(rules.qtyFmt, typedNumber(text));
    // Refused before anything is stored, so the line keeps its old quantity.
    if (q < 0 && rules.positiveQuantity)
        return Notice::refusal(QStringLiteral("數量不可以小於0!"));
    line.item_q = q;
    amountRule(line, rules);
    return {};
}

Notice typePrice(LineValues &line, const LineRules &rules, const QString &text, std::optional<double> productCost)
{
    const double p = typedNumber(text);
    // The unrounded typed price is compared with the cost, and a price below cost is refused, not
    // stored.
    if (belowCost(rules, p, productCost))
        return Notice::refusal(kBelowCost);
    line.item_p = roundFmt(rules.priceFmt, p);
    amountRule(line, rules);
    return {};
}

Notice typeAllowance(LineValues &line, const LineRules &rules, const QString &text)
{
    line.item_ms = roundFmt(rules.amtFmt, typedNumber(text));
    amountRule(line, rules);
    return {};
}

void applyDiscount(LineValues &line, const LineRules &rules, double percent)
{
    // When the kind keeps the price, a typed percent is ignored on a zero list price.
    if (line.listPrice == 0 && rules.zeroListPriceKeepsPrice) {
        line.item_dis = 0; // no percentage of nothing: the price stays
        amountRule(line, rules);
        return;
    }
    line.item_dis = percent;
    // List price 120 at 85 percent gives 102.
    line.item_p = roundFmt(rules.discountPriceFmt, line.listPrice * percent / 100);
    amountRule(line, rules);
}

Notice typeDiscount(LineValues &line, const LineRules &rules, const QString &text, std::optional<double> productCost)
{
    // The percent is a whole-number column: other text is not taken.
    bool ok = false;
    const double percent = typedNumber(text, &ok);
    // "85.5" and text that is no number are refused.
    if (!ok || percent != std::floor(percent))
        return Notice::refusal(QStringLiteral("折數必須是整數!"));
    applyDiscount(line, rules, percent);
    // Unlike a typed price, a discount below cost is applied and only warned about.
    return belowCost(rules, *line.item_p, productCost) ? Notice::warning(kBelowCost) : Notice{};
}

Notice typeAmount(LineValues &line, const LineRules &rules, const QString &text, std::optional<double> productCost)
{
    // An emptied cell is no amount: the price is not derived from 0.
    bool ok = false;
    const double amount = typedNumber(text, &ok, true);
    if (!ok)
        return Notice::refusal(QStringLiteral("金額格式錯誤!"));
    // The price is amount / quantity: nothing to derive without a quantity.
    if (!line.item_q || *line.item_q == 0)
        return {};
    const double q = *line.item_q;
    // The price is chosen so that quantity x (price - allowance) equals the amount: amount 27,
    // quantity 3 and allowance 1 give 10.
    const double price = single((amount + line.item_ms * q) / q);
    Notice notice;
    if (belowCost(rules, price, productCost))
        notice = Notice::warning(kBelowCost);
    line.item_p = roundFmt(rules.priceFmt, price);
    amountRule(line, rules);
    return notice;
}

void volumeRule(LineValues &line, const LineRules &rules, double compK)
{
    double k = single(compK);
    // A zero or non-finite divisor counts as 1: length 200 and width 50 then give 10000.
    if (k == 0 || !std::isfinite(k))
        k = 1;
    line.item_q2 = roundFmt(rules.qtyFmt, line.length * line.width / k);
    amountRule(line, rules);
}

Notice typeWidthLength(LineValues &line, const LineRules &rules, bool width, const QString &text, double compK)
{
    const double v = roundFmt(rules.qtyFmt, typedNumber(text));
    (width ? line.width : line.length) = v;
    volumeRule(line, rules, compK);
    return {};
}

Notice stockWarning(const LineRules &rules, double quantity, double newStockNum, double onHand,
                    const QString &safetyText, bool deleting)
{
    // No check for other kinds, for a deletion or for a zero quantity.
    if (!rules.stockCheck || deleting || quantity == 0)
        return {};
    const double safety = typedNumber(safetyText);
    // On hand 5, change -8 and safety 0 leave -3, which is below the safety stock and warns.
    if (onHand + newStockNum < safety)
        return Notice::warning(QStringLiteral("產品庫存不足或低於安全存量!"));
    return {};
}

std::optional<double> typedDiscountPercent(const QString &text, Notice *notice)
{
    // An emptied box is no discount of 0: it would price every line at 0.
    bool ok = false;
    // Empty text is no number and is refused, so the lines keep their prices.
    const double value = typedNumber(text, &ok);
    if (!ok) {
        if (notice)
            *notice = Notice::refusal(QStringLiteral("折數格式錯誤!"));
        return std::nullopt;
    }
    if (notice)
        *notice = {};
    // Rounded to a whole percent: "85.6" becomes 86.
    return roundFmt(QStringLiteral("%.0f"), value);
}

std::optional<double> typeDocumentDiscount(std::vector<LineValues *> &lines, const LineRules &rules,
                                           const QString &text, Notice *notice)
{
    const std::optional<double> percent = typedDiscountPercent(text, notice);
    if (!percent)
        return std::nullopt;
    // Null and hidden lines are left as they are.
    for (LineValues *line : lines)
        if (line && isShownLine(*line))
            applyDiscount(*line, rules, *percent);
    return percent;
}

bool isShownLine(const LineValues &line)
{
    // A missing, zero or negative quantity hides the line.
    return line.item_q && *line.item_q > 0;
}

QString lineNumber(int n)
{
    // 7 becomes "007"; 1234 keeps all four digits.
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

} // namespace quelt
