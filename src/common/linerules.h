#pragma once

// The arithmetic of one document line: amount, signed stock movement and
// signed money, discount percent, the typed quantity, price, discount,
// allowance, line amount, width and length, the volume rule, the below-cost
// and low-stock warnings and the document discount. The rules work on a
// LineValues record; the editor copies its current line in and the results
// back, and shows any Notice returned.
//
// Sound rules for every document: a quantity typed below 0 is refused (a
// negative line is hidden from the grid and the totals yet moves stock);
// a division by a zero list price or quantity leaves the value it would
// set unchanged; a line's signed money always follows its amount.

#include "common/dockind.h"
#include "common/notice.h"

#include <QString>

#include <optional>
#include <vector>

namespace quelt {

/// An empty text that is never null, so that it is stored as '' (equality
/// on colour, size and batch then holds on both engines).
inline QString emptyText(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

/// One document line as the rules see it (the columns of `stock_item`).
/// Optional members are those whose emptiness a rule tests.
struct LineValues {
    QString item_no = QStringLiteral("");
    QString item_name = QStringLiteral("");
    QString item_ps = QStringLiteral("");
    QString item_sp = QStringLiteral("");   ///< colour
    QString item_sp1 = QStringLiteral("");  ///< size
    QString item_part = QStringLiteral(""); ///< batch
    QString stock_area = QStringLiteral("");
    std::optional<double> item_q; ///< quantity as entered
    std::optional<double> item_p; ///< unit price
    double listPrice = 0;         ///< `item_p0`, in the document's currency
    double item_ms = 0;           ///< allowance per unit
    double item_q2 = 0;           ///< volume, or quantity sold (consignment)
    double width = 0;             ///< `item_K`
    double length = 0;            ///< `item_H`
    std::optional<double> item_s; ///< line amount
    double item_dis = 0;          ///< discount percent (a whole number)
    double item_cost = 0;
    double stock_num = 0;  ///< signed stock movement
    double stock_acct = 0; ///< signed line amount
};

/// How one editor applies the rules.
struct LineRules {
    QString kind;
    int qtySign = 0;   ///< 0: the kind moves no stock; stock_num is left alone
    int moneySign = 0; ///< 0: stock_acct is left alone
    QString qtyFmt, priceFmt, amtFmt;
    /// Pattern of a price derived from a discount: the price pattern in the
    /// sale and purchase editor, "%.1f" in the order and consignment editors.
    QString discountPriceFmt;
    /// true: item_q2 is a volume that multiplies the amount (sale and
    /// purchase); false: it is the quantity already sold or bought from a
    /// consignment line, and stock_num = (item_q - item_q2) x sign.
    bool q2IsVolume = true;
    /// Quantities below 0 are refused: kinds with a fixed quantity sign and
    /// the order family count quantities positive (a negative line would
    /// leave the grid and the totals yet move stock). Kinds whose movement is
    /// entered as it is (stock adjustment, count) take a negative quantity.
    bool positiveQuantity = true;
    /// A list price of 0 gives the discount 0 and a typed discount keeps
    /// the price (consignment and its returns, manufacturing orders); otherwise the discount is left as it was and
    /// a typed one prices the line at 0.
    bool zeroListPriceKeepsPrice = false;
    /// The amount from price and quantity held as 32-bit floats (the
    /// production order); otherwise 64-bit.
    bool singlePrecision = false;
    bool belowCostCheck = false; ///< warn/refuse prices below the product's cost
    bool stockCheck = false;     ///< warn when stock falls below the safety stock

    /// The sale and purchase editor's rules for `kind`, with the patterns
    /// and switches given (the below-cost and stock checks apply to "銷貨"
    /// only, while the switch is "N").
    static LineRules forKind(const DocKind &kind, const QString &qtyFmt, const QString &priceFmt, const QString &amtFmt,
                             const QString &belowCost = QStringLiteral("Y"),
                             const QString &belowStock = QStringLiteral("Y"));
    /// The same from the login state (main_qty_fmt, main_below_cost, ...).
    static LineRules forKind(const DocKind &kind);
};

/// The amount rule (after quantity, price or allowance change): when both
/// the quantity and the price have a value, item_s := q x (p - ms) [x volume]
/// through the amount pattern, item_dis := p / listPrice x 100 with halves to
/// even (unchanged while the list price is 0), stock_num := quantity x sign
/// and stock_acct := item_s x money sign.
void amountRule(LineValues &line, const LineRules &rules);

/// Typed quantity: a number (0 for none) through the quantity pattern, then
/// the amount rule. Below 0 it is refused with "數量不可以小於0!" and the old
/// quantity stays, unless the kind takes negative quantities.
Notice typeQuantity(LineValues &line, const LineRules &rules, const QString &text);

/// Typed unit price. With the below-cost check, a price below `productCost`
/// (the product's current cost) is refused with "售價低於成本!".
Notice typePrice(LineValues &line, const LineRules &rules, const QString &text,
                 std::optional<double> productCost = std::nullopt);

/// Typed allowance per unit: through the amount pattern, then the amount rule.
Notice typeAllowance(LineValues &line, const LineRules &rules, const QString &text);

/// Typed discount percent (a whole number): the price becomes list price x
/// percent / 100 and the amount rule runs; below cost it only warns. Text
/// that is no whole number is refused.
Notice typeDiscount(LineValues &line, const LineRules &rules, const QString &text,
                    std::optional<double> productCost = std::nullopt);

/// A discount percent set on the line (the document discount, a picker):
/// the price from the list price, then the amount rule.
void applyDiscount(LineValues &line, const LineRules &rules, double percent);

/// Typed line amount ("," ignored): the price becomes (amount + allowance x
/// quantity) / quantity, held as a 32-bit float, through the price pattern,
/// and the amount rule recomputes the amount from it. Below cost it only
/// warns. Text that is no number (empty included) is refused; without a
/// quantity (or with 0) the line is left unchanged.
Notice typeAmount(LineValues &line, const LineRules &rules, const QString &text,
                  std::optional<double> productCost = std::nullopt);

/// Typed width (`width` true) or length: through the quantity pattern, then
/// the volume rule with the company's divisor `comp_K`.
Notice typeWidthLength(LineValues &line, const LineRules &rules, bool width, const QString &text, double compK);

/// The volume rule: K := comp_K as a 32-bit float (1 when 0), item_q2 :=
/// length x width / K through the quantity pattern, then the amount rule.
void volumeRule(LineValues &line, const LineRules &rules, double compK);

/// The low-stock warning for a line whose stock_num is about to become
/// `newStockNum`: with the stock check on, outside deletion and for a
/// non-zero quantity, when onHand + newStockNum < safety it warns
/// "產品庫存不足或低於安全存量!". `safetyText` empty counts as 0.
Notice stockWarning(const LineRules &rules, double quantity, double newStockNum, double onHand,
                    const QString &safetyText, bool deleting = false);

/// A document discount typed into `stock_dis`: the number through "%.0f".
/// Text that is no number (empty included) is refused with "折數格式錯誤!"
/// (nullopt and *notice set); otherwise *notice is cleared.
std::optional<double> typedDiscountPercent(const QString &text, Notice *notice = nullptr);

/// The document discount typed into `stock_dis`: the number through "%.0f"
/// is returned for the header and set as every shown line's discount. Text
/// that is no number (empty included) is refused with "折數格式錯誤!"
/// (nullopt and *notice set) and no line changes.
std::optional<double> typeDocumentDiscount(std::vector<LineValues *> &lines, const LineRules &rules,
                                           const QString &text, Notice *notice = nullptr);

/// A line shows in the grid (and counts in the totals and the document
/// discount) when its quantity is above 0.
bool isShownLine(const LineValues &line);

/// Line numbers "001", "002", ... (more digits past 999).
QString lineNumber(int n);

} // namespace quelt
