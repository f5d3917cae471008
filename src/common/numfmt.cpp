#include "common/numfmt.h"

#include <QRegularExpression>

#include <bit>
#include <charconv>
#include <cmath>
#include <string>

namespace quelt {

namespace {

// Significant digits taken before rounding: enough for every value a
// document holds, few enough to drop the noise of binary fractions.
constexpr int kSignificant = 15;

// The decimal text of |value| rounded to `decimals` places, halves up,
// computed on the digits of its 15-significant-digit form.
std::string fixedMagnitude(double magnitude, int decimals)
{
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, kSignificant - 1);
    std::string sci(buf, res.ptr);
    // sci = "d.dddddddddddddde[+-]xx"
    const auto ePos = sci.find('e');
    std::string digits;
    for (size_t i = 0; i < ePos; ++i)
        if (sci[i] != '.')
            digits += sci[i];
    const int exponent = std::stoi(sci.substr(ePos + 1));

    // The value is 0.<digits> x 10^(exponent + 1); keep the digits in front
    // of the cut, which lies `decimals` places after the decimal point.
    const int keep = exponent + 1 + decimals;
    std::string integer; // |value| x 10^decimals, rounded, as decimal digits
    if (keep < 0) {
        integer = "0";
    } else if (keep >= static_cast<int>(digits.size())) {
        integer = digits + std::string(keep - digits.size(), '0');
    } else {
        integer = digits.substr(0, keep);
        if (digits[keep] >= '5') {
            int i = static_cast<int>(integer.size()) - 1;
            for (; i >= 0; --i) {
                if (integer[i] == '9') {
                    integer[i] = '0';
                } else {
                    ++integer[i];
                    break;
                }
            }
            if (i < 0)
                integer.insert(integer.begin(), '1');
        }
        if (integer.empty())
            integer = "0";
    }
    // Strip leading zeros, then place the decimal point.
    const auto first = integer.find_first_not_of('0');
    integer = first == std::string::npos ? std::string("0") : integer.substr(first);
    if (decimals == 0)
        return integer;
    if (static_cast<int>(integer.size()) <= decimals)
        integer.insert(0, decimals + 1 - integer.size(), '0');
    integer.insert(integer.size() - decimals, 1, '.');
    return integer;
}

bool isZeroText(const std::string &text)
{
    return text.find_first_not_of("0.") == std::string::npos;
}

} // namespace

int patternDecimals(const QString &pattern)
{
    static const QRegularExpression re(QStringLiteral("^%-?0*(\\d*)(?:\\.(\\d+))?f$"));
    const auto m = re.match(pattern.trimmed());
    if (!m.hasMatch())
        return -1;
    if (m.captured(2).isEmpty())
        return 6;
    const int decimals = m.captured(2).toInt();
    return decimals > 15 ? 15 : decimals;
}

QString fmtText(const QString &pattern, double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    const int decimals = patternDecimals(pattern);
    if (decimals < 0) {
        char buf[64];
        auto res = std::to_chars(buf, buf + sizeof buf, value);
        return QString::fromLatin1(buf, static_cast<int>(res.ptr - buf));
    }
    std::string text = fixedMagnitude(std::fabs(value), decimals);
    if (value < 0 && !isZeroText(text))
        text.insert(text.begin(), '-');
    return QString::fromStdString(text);
}

const QString &NumberTexts::text(double value)
{
    if (!std::isfinite(value)) {
        m_notFinite = fmtText(m_pattern, value);
        return m_notFinite;
    }
    const auto bits = std::bit_cast<quint64>(value);
    auto at = m_texts.find(bits);
    if (at == m_texts.end())
        at = m_texts.insert(bits, fmtText(m_pattern, value));
    return *at;
}

double significantDigits(double value)
{
    // The text form's digits, without making a text: this runs for every
    // amount of every transferred record.
    char buf[32];
    const auto written = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, kSignificant);
    double result = value;
    std::from_chars(buf, written.ptr, result);
    return result;
}

double roundDecimals(double value, int decimals)
{
    if (!std::isfinite(value))
        return 0;
    if (decimals < 0)
        return value;
    if (decimals > 15)
        decimals = 15;
    std::string text = fixedMagnitude(std::fabs(value), decimals);
    double result = 0;
    std::from_chars(text.data(), text.data() + text.size(), result);
    return value < 0 && result != 0 ? -result : result;
}

double roundFmt(const QString &pattern, double value)
{
    if (!std::isfinite(value))
        return 0;
    const int decimals = patternDecimals(pattern);
    return decimals < 0 ? value : roundDecimals(value, decimals);
}

double roundHalfEven(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double r = std::nearbyint(value); // default mode: to nearest, ties to even
    return r == 0 ? 0.0 : r;
}

double typedNumber(const QString &text, bool *ok, bool stripCommas)
{
    // A view: a long text is neither copied nor converted.
    QStringView t = QStringView(text).trimmed();
    QString stripped;
    if (stripCommas && t.contains(u',') && t.size() <= 2 * kLongestNumberText) {
        stripped = t.toString().remove(u',');
        t = stripped;
    }
    bool good = false;
    double v = t.isEmpty() || t.size() > kLongestNumberText ? 0 : t.toDouble(&good);
    if (!good || !std::isfinite(v)) {
        v = 0;
        good = false;
    }
    if (ok)
        *ok = good;
    return v;
}

DecimalsRule decimalsRule(int decimals, bool thousands)
{
    if (decimals < 1 || decimals > 4)
        return {thousands ? QStringLiteral("#,##0") : QStringLiteral("0"), QStringLiteral("%.0f")};
    const QString zeros(decimals, QLatin1Char('0'));
    return {(thousands ? QStringLiteral("#,##0.") : QStringLiteral("0.")) + zeros,
            QStringLiteral("%.") + QString::number(decimals) + QStringLiteral("f")};
}

} // namespace quelt
