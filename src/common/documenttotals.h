#pragma once

// Document totals and tax, the signed and open amounts, the
// currency rate and its repricing of the lines, and the typed total.
//
// All amounts here are 64-bit: a 32-bit float is exact to the unit only up
// to 16,777,216, which a document total or balance can pass. The values
// held as 32-bit floats are the rate factor of a currency change, so a
// repriced line matches the editors' own arithmetic, and the totals of a
// kind that keeps them so (the production order, whose money is neither
// shown nor posted).

#include "common/linerules.h"
#include "common/notice.h"
#include "platform/db/connection.h"

#include <QString>

#include <optional>
#include <vector>

namespace quelt {

namespace taxkind {
inline const QString none = QStringLiteral("免稅");
inline const QString included = QStringLiteral("內含");
inline const QString added = QStringLiteral("外加");
} // namespace taxkind

struct TotalsInput {
    QString taxKind;              ///< `stock_invtype`; any other text taxes nothing
    QString rateText;             ///< `stock_rate` as text; empty takes defaultRate
    QString defaultRate;          ///< `main_tax_rate`
    std::optional<double> option; ///< `stock_option`; empty becomes 0
    QString amtFmt;               ///< `main_amt_fmt`
    /// Which lines count: those shown (quantity above 0, as the sale and
    /// purchase grid filters), or all (the order editor has no filter).
    bool shownOnly = true;
    /// The allowance is item_ms x item_q per line (sale and purchase, orders)
    /// or item_ms alone, subtracted from the net (consignment).
    bool allowancePerUnit = true;
    bool netOfAllowance = false;
    /// Sums, tax and total accumulated as 32-bit floats.
    bool singlePrecision = false;
};

/// What the header stores (in the columns named), each through the amount
/// pattern.
struct DocumentTotals {
    double allowance = 0; ///< `stock_ms`
    double net = 0;       ///< `stock_sum`
    double tax = 0;       ///< `stock_text`
    double additions = 0; ///< `stock_option`: additions and deductions
    double total = 0;     ///< `stock_total`: additions + net + tax
    double rate = 0;      ///< the tax rate used
};

/// Drops the lines without a product number (documentTotals does this first).
void removeLinesWithoutProduct(std::vector<LineValues> &lines);

/// The totals of the lines that count (lines without a product never count):
///   "外加" tax = net x rate;
///   "內含" tax = net - net / (1 + rate), then net and allowance / (1 + rate);
///   "免稅", empty or other: no tax.
/// total = option + (net + tax); each stored value through the amount
/// pattern, the total computed from the unrounded net and tax.
DocumentTotals documentTotals(const std::vector<LineValues> &lines, const TotalsInput &input);

/// The header's signed amount and provisional open amount after a total
/// changes: stock_acct = total x money sign, stock_ar = (total - re1) x sign.
struct SignedTotals {
    double stock_acct = 0;
    double stock_ar = 0;
};
SignedTotals signedAmounts(double total, double re1, int moneySign);

/// The open amount a save stores: stock_acct - re1 - re2 through the amount
/// pattern (64-bit sums).
double openAmount(double stockAcct, double re1, double re2, const QString &amtFmt);

/// A payment or deposit amount that "rounds to 0" (halves to even, so
/// 0.5 does) is dropped at the save.
bool roundsToZero(double amount);

// --- currency and rate

/// The rate text typed into `stock_cash1`: a number through "%.2f". Text
/// that is no number, or a rate not above 0, is refused (nullopt, *notice).
std::optional<double> typeRate(const QString &text, Notice *notice = nullptr);

/// Refusal for a rate that is not a number or not above 0 (also a rate
/// read from a currency row); none for a good rate.
Notice checkRate(double rate);

/// The rate (`cuery_num`) of currency `cueryNo` of the company.
std::optional<double> currencyRate(qdb::Connection &connection, const QString &comp, const QString &cueryNo);

/// A new document rate: every shown line's list price and price are
/// multiplied by oldRate / newRate (held as a 32-bit float) through the
/// price pattern, and the amount rule runs; `oldRate` (the editor's
/// remembered rate, a 32-bit float) becomes the new rate. A bad new rate
/// is refused with nothing changed; a remembered rate of 0 reprices
/// nothing. The caller totals the document afterwards.
Notice changeRate(std::vector<LineValues *> &lines, const LineRules &rules, float &oldRate, double newRate);

/// A total typed by hand ("," ignored) that the lines can be rescaled to:
/// refused ("金額格式錯誤!") when the text is no number, and ("總計為0,無法依總計換算單價!")
/// when the current total is 0 or not finite.
Notice readTypedTotal(const QString &text, double currentTotal, double &typed);

/// A total typed by hand ("," ignored): every shown line's price becomes
/// price x typed / `currentTotal` through the price pattern and the amount
/// rule runs; the caller totals the document afterwards. Refused when the current
/// total is 0 or the text is no number.
Notice rescaleToTotal(std::vector<LineValues *> &lines, const LineRules &rules, double currentTotal,
                      const QString &text);

} // namespace quelt
