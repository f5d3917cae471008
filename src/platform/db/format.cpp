/*
 * Formats doubles with patterns of digit placeholders. formatFloat splits the pattern into up to
 * three ';' sections (positive, negative, zero), parses each into a Section holding literal prefix
 * and suffix text plus digit counts, and renders the value through applySection. Rounding works on
 * the decimal text from roundedDigits, not on the double, and the same rounding decides whether a
 * value counts as zero, so 0.004 under 0.00 takes the zero path.
 */
#include "platform/db/format.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace qdb {

namespace {

// Splits a pattern at ';' outside quotes.
QStringList sections(const QString &pattern)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (const QChar c : pattern) {
        // Inside quotes every character, ';' included, is kept; the quote characters stay in the
        // section for parseSection to strip.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    out << cur;
    return out;
}

struct Section {
    QString prefix, suffix; // literal text around the number
    int minInt = 0;         // '0's before the point
    int minDec = 0;         // '0's after the point
    int maxDec = 0;         // '0's and '#'s after the point
    // Set only by a ',' before the point; commas after the point are ignored.
    bool grouping = false;
    bool hasPoint = false;
    bool hasDigits = false; // a section of literal text only shows just that
};

// Characters before the first number character go to the prefix and the rest to the suffix; once
// the number run ends, a later '0' or '#' is suffix text.
Section parseSection(const QString &text)
{
    Section s;
    bool inNumber = false, afterNumber = false, afterPoint = false;
    QChar quote;
    for (const QChar c : text) {
        QString &literal = inNumber || afterNumber ? s.suffix : s.prefix;
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                literal += c;
            continue;
        }
        // A quote ends a number run: 0"x"0 gives suffix x0.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            if (inNumber) {
                inNumber = false;
                afterNumber = true;
            }
            continue;
        }
        const bool placeholder = c == QLatin1Char('0') || c == QLatin1Char('#');
        const bool numberChar = placeholder || c == QLatin1Char('.') || c == QLatin1Char(',');
        if (numberChar && !afterNumber) {
            inNumber = true;
            if (placeholder)
                s.hasDigits = true;
            if (c == QLatin1Char('.')) {
                afterPoint = true;
                s.hasPoint = true;
            } else if (c == QLatin1Char(',')) {
                if (!afterPoint)
                    s.grouping = true;
            } else if (afterPoint) {
                ++s.maxDec;
                // minDec becomes the position of the last '0' after the point, so 0.0#0 keeps at
                // least three decimals, counting the '#' between.
                if (c == QLatin1Char('0'))
                    s.minDec = s.maxDec;
            } else if (c == QLatin1Char('0')) {
                ++s.minInt;
            }
            continue;
        }
        if (inNumber) {
            inNumber = false;
            afterNumber = true;
        }
        (afterNumber ? s.suffix : s.prefix) += c;
    }
    return s;
}

// Decimal digits of |value| rounded half away from zero at `decimals`:
// first to 15 significant digits, which drops the binary noise of a double
// (2.675 is stored as 2.67499999...), then at the pattern's decimals.
QString roundedDigits(double value, int decimals)
{
    value = std::fabs(value);
    QString text = QString::number(value, 'e', 14); // d.dddddddddddddde±x
    const int e = text.indexOf(QLatin1Char('e'));
    const int exponent = text.mid(e + 1).toInt();
    QString digits = text.left(e).remove(QLatin1Char('.')); // 15 digits
    // value = 0.digits * 10^(exponent+1)
    int intLen = exponent + 1;
    // A value below 0.1 has a negative intLen, so zeros are prepended to line up the digit
    // positions: 0.005 is 5.0e-3, intLen -2, digits 005..., which rounds to 0.01 at two decimals.
    if (intLen < 0) {
        digits.prepend(QString(-intLen, QLatin1Char('0')));
        intLen = 0;
    }
    // Pads with zeros so that the rounding digit at index keep always exists.
    if (digits.size() < intLen + decimals + 1)
        digits += QString(intLen + decimals + 1 - digits.size(), QLatin1Char('0'));
    const int keep = intLen + decimals;
    const bool up = digits.at(keep) >= QLatin1Char('5');
    QString kept = digits.left(keep);
    // Carries through trailing nines, and an all-nine run gains a digit: 9.995 at two decimals
    // becomes 10.00.
    if (up) {
        int i = kept.size() - 1;
        for (; i >= 0; --i) {
            if (kept[i] == QLatin1Char('9')) {
                kept[i] = QLatin1Char('0');
            } else {
                kept[i] = QChar(kept[i].unicode() + 1);
                break;
            }
        }
        if (i < 0) {
            kept.prepend(QLatin1Char('1'));
            ++intLen;
        }
    }
    // "int.dec"
    QString intPart = kept.left(intLen);
    const QString decPart = kept.mid(intLen);
    // Strips leading zeros but keeps the last one, so the integer part is never empty.
    int lead = 0;
    while (lead < intPart.size() - 1 && intPart.at(lead) == QLatin1Char('0'))
        ++lead;
    intPart = intPart.mid(lead);
    if (intPart.isEmpty())
        intPart = QStringLiteral("0");
    return decimals > 0 ? intPart + QLatin1Char('.') + decPart : intPart;
}

QString applySection(const Section &s, double value)
{
    // A section with no digit placeholders shows only its text, whatever the value.
    if (!s.hasDigits)
        return s.prefix + s.suffix;
    QString digits = roundedDigits(value, s.maxDec);
    QString intPart = digits, decPart;
    const int point = digits.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        intPart = digits.left(point);
        decPart = digits.mid(point + 1);
    }
    // Trailing zeros beyond the '0' count are dropped: under 0.0#, 1.5 becomes 1.50 in
    // roundedDigits and then 1.5.
    while (decPart.size() > s.minDec && decPart.endsWith(QLatin1Char('0')))
        decPart.chop(1);
    // With no '0' before the point, a zero integer part is left out, so #.00 shows 0.5 as .50.
    if (intPart == QLatin1String("0") && s.minInt == 0)
        intPart.clear();
    if (intPart.size() < s.minInt)
        intPart.prepend(QString(s.minInt - intPart.size(), QLatin1Char('0')));
    // Puts a comma before each group of three digits counted from the right: 1234567 becomes
    // 1,234,567.
    if (s.grouping && intPart.size() > 3) {
        QString grouped;
        const int len = intPart.size();
        for (int i = 0; i < len; ++i) {
            if (i > 0 && (len - i) % 3 == 0)
                grouped += QLatin1Char(',');
            grouped += intPart.at(i);
        }
        intPart = grouped;
    }
    QString number = intPart;
    if (!decPart.isEmpty())
        number += QLatin1Char('.') + decPart;
    // When every digit was left out, a pattern with a point gives empty number text and one
    // without gives 0.
    if (number.isEmpty())
        number = s.hasPoint ? QString() : QStringLiteral("0");
    return s.prefix + number + s.suffix;
}

// True when the value rounds to all zeros at the given decimals, using the same rounding as the
// display.
bool isZeroAt(double value, int decimals)
{
    const QString digits = roundedDigits(value, decimals);
    for (const QChar c : digits) {
        if (c != QLatin1Char('0') && c != QLatin1Char('.'))
            return false;
    }
    return true;
}

} // namespace

QString formatFloat(const QString &pattern, double value)
{
    // NaN and the infinities bypass the pattern.
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (pattern.isEmpty()) {
        // -0.0 compares equal to 0, so it also yields 0.
        if (value == 0)
            return QStringLiteral("0");
        return QString::number(value, 'f', QLocale::FloatingPointShortest);
    }
    const QStringList parts = sections(pattern);
    const Section positive = parseSection(parts.at(0));
    // An empty second or third section counts as absent, so 0;;"zero" has a zero section but no
    // negative one.
    const bool hasNegative = parts.size() > 1 && !parts.at(1).isEmpty();
    const bool hasZero = parts.size() > 2 && !parts.at(2).isEmpty();

    // Zero is decided at the positive section's decimals before the sign is looked at, so -0.001
    // under 0.00 takes this path and shows no minus.
    if (isZeroAt(value, positive.maxDec)) {
        if (hasZero)
            return applySection(parseSection(parts.at(2)), 0.0);
        return applySection(positive, 0.0);
    }
    if (value < 0) {
        if (hasNegative) {
            // The negative section gets the signed value, but roundedDigits uses its magnitude, so
            // any minus sign has to be written in that section's text.
            const Section negative = parseSection(parts.at(1));
            return applySection(negative, value);
        }
        // Without a negative section, the minus goes before the positive section's prefix.
        return QLatin1Char('-') + applySection(positive, value);
    }
    return applySection(positive, value);
}

} // namespace qdb
