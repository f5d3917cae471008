#pragma once

// Rounding of computed and typed numbers through the company's patterns.
//
// Quantities, prices and amounts are never stored as computed: they are
// written to text with a pattern ("%.0f" .. "%.4f", from C001-C003 or fixed)
// and read back, so the stored value carries the pattern's decimals. The
// tie rule is "halves away from zero" (2.5 -> "3", -0.125 with "%.2f" ->
// "-0.13"), taken on the number as it reads in decimal: the value is first
// cut to 15 significant digits, the precision a double carries reliably,
// so 1.005 and 2.675 (stored in binary a hair below the half) round up as
// the user reads them. The C library's printf would round both down and
// takes exact binary halves to the even neighbour; it is not used here.
//
// Whole-number rounding without a pattern (a discount percent, a payment
// that "rounds to 0") takes halves to the even neighbour instead: see
// roundHalfEven.

#include <QHash>
#include <QString>

#include <utility>

namespace quelt {

/// Decimals of a fixed pattern such as "%.2f", "%0.2f", "%8.3f" or "%f"
/// (6, as printf); -1 when the text is no such pattern (empty included).
int patternDecimals(const QString &pattern);

/// The text `pattern` makes of `value`: fixed notation with the pattern's
/// decimals, halves away from zero, no thousands separators, never "-0".
/// A pattern that is not understood gives the shortest text that reads back
/// to the value; a value that is not finite gives "0".
QString fmtText(const QString &pattern, double value);

/// The texts fmtText makes in one pattern, each value's made once and then
/// shared: a list of many rows holds few distinct quantities, and formatting
/// every row anew cost a tenth of its run.
class NumberTexts {
public:
    explicit NumberTexts(QString pattern) : m_pattern(std::move(pattern)) {}
    /// fmtText(pattern, value); valid until the next call.
    const QString &text(double value);

private:
    QString m_pattern;
    QHash<quint64, QString> m_texts; ///< by the value's bits: 0 and -0 may read apart
    QString m_notFinite;
};

/// `value` formatted with `pattern` and read back: the one place where
/// computed quantities, prices and amounts are rounded before they are
/// stored. A pattern that is not understood leaves the value as it is
/// (a company without parameters loses no decimals); a value that is not
/// finite gives 0.
double roundFmt(const QString &pattern, double value);

/// `value` rounded to `decimals` places, halves away from zero (see above).
double roundDecimals(double value, int decimals);

/// `value` kept to 15 significant digits (the precision a double carries
/// reliably), as a product of amount and rate is shown and stored.
double significantDigits(double value);

/// Rounding to a whole number with halves to the even neighbour
/// (84.5 -> 84, 85.5 -> 86, 0.5 -> 0), as the discount percent and the
/// "rounds to 0" tests of payments use it. Never returns -0.
double roundHalfEven(double value);

/// The longest text (blanks around it aside) read as a number: a double
/// holds 17 significant digits, and a longer text (a field of a file gone
/// wrong) is told to be none at once instead of converted character by
/// character.
constexpr qsizetype kLongestNumberText = 64;

/// Typed text read as a number: blanks around it are ignored, and with
/// `stripCommas` so are thousands separators. Text that is no number gives
/// 0 with *ok false (as the windows take such text); empty text and text
/// longer than kLongestNumberText too.
double typedNumber(const QString &text, bool *ok = nullptr, bool stripCommas = false);

/// A value held as a 32-bit float at the point where a rule says so
/// (a rate factor, a unit price derived from a typed amount).
inline double single(double value)
{
    return static_cast<double>(static_cast<float>(value));
}

/// The decimals rule of the company parameters and currencies: a count of
/// decimals and the thousands flag give a display mask and a pattern.
/// 1..4 give "#,##0.0".."#,##0.0000" (or "0.0".."0.0000") and "%.1f".."%.4f";
/// any other count, 0 included, gives "#,##0" (or "0") and "%.0f".
struct DecimalsRule {
    QString mask;
    QString pattern;
};
DecimalsRule decimalsRule(int decimals, bool thousands);

} // namespace quelt
