/*
 * Tests number formatting helpers. fmtText renders a value by a printf-style "%.Nf" pattern, but
 * rounds halves away from zero, including decimal halves that binary stores a hair below. roundFmt
 * returns the same rounded value as a double, and patternDecimals reads N from the pattern.
 * Further tests check significantDigits, which keeps the value of a number's 15-significant-digit
 * text, roundHalfEven, typedNumber's parsing of typed text with its length limit, decimalsRule's
 * mask and pattern for a count of decimals, and NumberTexts, which must give exactly what fmtText
 * gives for each value.
 */
#include <QString>

#include <gtest/gtest.h>

#include "common/numfmt.h"

#include <cmath>
#include <cstdio>
#include <limits>

using namespace quelt;

namespace {

// One case: the pattern, the input value and the exact text expected. The same text parsed as a
// double is what roundFmt must return.
struct FmtCase {
    const char *pattern;
    double value;
    const char *text;
};

} // namespace

TEST(RoundFmt, HalvesGoAwayFromZero)
{
    // For example, 1.005 is stored slightly below 1.005, and printf rounds it to 1.00, but it
    // counts as a half here and gives 1.01. Values clearly off a half, such as 1.00499 or
    // 2.4999999, still round down.
    const FmtCase cases[] = {
        // exact binary halves: printf would give 0, 2, -2, 0.12
        {"%.0f", 0.5, "1"},
        {"%.0f", 1.5, "2"},
        {"%.0f", 2.5, "3"},
        {"%.0f", -2.5, "-3"},
        {"%.0f", -0.5, "-1"},
        {"%.2f", 0.125, "0.13"},
        {"%.2f", -0.125, "-0.13"},
        {"%.1f", 0.25, "0.3"},
        // decimal halves stored a hair below in binary
        {"%.2f", 1.005, "1.01"},
        {"%.2f", 2.675, "2.68"},
        {"%.2f", 1.015, "1.02"},
        {"%.3f", 1.0005, "1.001"},
        {"%.4f", 1.00005, "1.0001"},
        {"%.1f", 0.05, "0.1"},
        {"%.0f", 3254.5, "3255"},
        // results of arithmetic that read as halves
        {"%.2f", 3 * 0.335, "1.01"},
        {"%.0f", 10 * 0.05, "1"},
        {"%.2f", 100.126, "100.13"},
        {"%.0f", 3254.225, "3254"},
        // just below and above a half
        {"%.0f", 0.49999, "0"},
        {"%.0f", 2.4999999, "2"},
        {"%.2f", 1.00499, "1.00"},
        {"%.0f", 2.5000001, "3"},
        // zero and signs
        {"%.0f", -0.4, "0"},
        {"%.2f", -0.001, "0.00"},
        {"%.0f", 0, "0"},
        {"%.2f", 0, "0.00"},
        // carries
        {"%.2f", 9.995, "10.00"},
        {"%.0f", 999.5, "1000"},
        {"%.2f", 0.005, "0.01"},
        {"%.4f", 0.00004, "0.0000"},
        // other spellings of the patterns
        {"%0.2f", 31.456, "31.46"},
        {"%8.3f", 1.23456, "1.235"},
        {"%f", 1.5, "1.500000"},
        // large amounts keep their units
        {"%.0f", 16777217.0, "16777217"},
        {"%.0f", 123456789012.5, "123456789013"},
        {"%.2f", 21474836.475, "21474836.48"},
        {"%.0f", 999999999999999.0, "999999999999999"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + std::to_string(c.value));
        EXPECT_EQ(fmtText(QString::fromLatin1(c.pattern), c.value).toStdString(), c.text);
        // Both functions are checked on every case, so the text and the value can never disagree.
        EXPECT_DOUBLE_EQ(roundFmt(QString::fromLatin1(c.pattern), c.value), QString::fromLatin1(c.text).toDouble());
    }
}

TEST(RoundFmt, DiffersFromPrintfAtExactHalves)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", 2.5);
    // Asserted first so the comparison below rests on the C library really rounding this tie to
    // even.
    ASSERT_STREQ(buf, "2"); // the C library's tie rule
    EXPECT_EQ(fmtText(QStringLiteral("%.0f"), 2.5), QStringLiteral("3"));
}

TEST(RoundFmt, UnknownPatternsAndValues)
{
    // A pattern that is not a recognised "%...f" leaves the value unrounded, and fmtText then
    // prints its shortest text.
    EXPECT_DOUBLE_EQ(roundFmt(QString(), 1.23456), 1.23456);
    EXPECT_DOUBLE_EQ(roundFmt(QStringLiteral("0.00"), 1.23456), 1.23456);
    EXPECT_EQ(fmtText(QString(), 0.1), QStringLiteral("0.1"));
    // Infinity and NaN give 0 rather than a non-number.
    EXPECT_EQ(roundFmt(QStringLiteral("%.2f"), std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(roundFmt(QStringLiteral("%.2f"), std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(fmtText(QStringLiteral("%.0f"), std::numeric_limits<double>::quiet_NaN()), QStringLiteral("0"));
    // -0.4 rounds to positive zero, so no "-0" can be shown.
    EXPECT_FALSE(std::signbit(roundFmt(QStringLiteral("%.0f"), -0.4)));
}

TEST(RoundFmt, PatternDecimals)
{
    // "%f" means six decimals, as in printf. Anything else gives -1: no '%', another conversion,
    // or text after the 'f'.
    const std::pair<const char *, int> cases[] = {
        {"%.0f", 0}, {"%.1f", 1}, {"%.4f", 4},  {"%0.2f", 2}, {"%10.3f", 3},
        {"%f", 6},   {"", -1},    {"0.00", -1}, {"%.2d", -1}, {"%.2f%", -1},
    };
    for (const auto &[pattern, decimals] : cases) {
        SCOPED_TRACE(pattern);
        EXPECT_EQ(patternDecimals(QString::fromLatin1(pattern)), decimals);
    }
}

TEST(SignificantDigits, KeepsTheDigitsOfTheShownText)
{
    // The value of its 15-significant-digit text, as a transferred amount is stored.
    const double cases[] = {0.1 * 3, 1548 * 1.0,           1234.5 * 1.1, 100.0 / 3, -2.675 * 1.03,
                            1e-320,  123456789012345678.0, 0.0,          -0.0,      31.6 * 29.47};
    // e.g. 0.1 * 3 is 0.30000000000000004 in binary, and its 15-digit text "0.3" gives exactly
    // 0.3.
    for (const double value : cases)
        EXPECT_EQ(significantDigits(value), QString::number(value, 'g', 15).toDouble()) << value;
    EXPECT_EQ(significantDigits(0.1 * 3), 0.3);
    EXPECT_TRUE(std::isnan(significantDigits(std::numeric_limits<double>::quiet_NaN())));
}

TEST(RoundHalfEven, WholeNumbers)
{
    // Ties go to the even neighbour (84.5 to 84, 85.5 to 86, -0.5 to 0), while other values round
    // to the nearest (66.666 to 67).
    const std::pair<double, double> cases[] = {
        {84.5, 84}, {85.5, 86}, {0.5, 0}, {-0.5, 0},  {1.5, 2}, {2.5, 2},
        {12.5, 12}, {0.4, 0},   {0.6, 1}, {-1.5, -2}, {7.0, 7}, {66.666, 67},
    };
    for (const auto &[value, expected] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(roundHalfEven(value), expected);
        // A zero result must not carry a negative sign.
        EXPECT_FALSE(std::signbit(roundHalfEven(value)) && expected == 0);
    }
}

TEST(TypedNumber, TextAsTyped)
{
    bool ok = true;
    // Blanks around the number are ignored.
    EXPECT_EQ(typedNumber(QStringLiteral(" 12.5 "), &ok), 12.5);
    EXPECT_TRUE(ok);
    // On failure typedNumber returns 0 and sets ok to false.
    EXPECT_EQ(typedNumber(QStringLiteral("abc"), &ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(typedNumber(QString(), &ok), 0);
    EXPECT_FALSE(ok);
    // Commas are refused unless the third argument asks for them to be stripped.
    EXPECT_EQ(typedNumber(QStringLiteral("1,000.5"), &ok), 0);
    EXPECT_EQ(typedNumber(QStringLiteral("1,000.5"), &ok, true), 1000.5);
    EXPECT_TRUE(ok);
    // "inf" is not taken as a number.
    EXPECT_EQ(typedNumber(QStringLiteral("inf"), &ok), 0);
    EXPECT_FALSE(ok);
}

TEST(TypedNumber, ATextLongerThanANumberIsNone)
{
    // The longest number text read, blanks around it aside, and one more.
    const QString longest = QString(kLongestNumberText - 3, u'0') + QStringLiteral("1.5");
    const struct {
        const char *name;
        QString text;
        bool stripCommas;
        bool ok;
    } cases[] = {
        {"longest", longest, false, true},
        {"longest with blanks", QStringLiteral("  ") + longest + QStringLiteral("  "), false, true},
        {"longest once its commas go", QStringLiteral(",,,") + longest, true, true},
        {"one more", u'0' + longest, false, false},
        {"a million digits", QString(1000000, u'7'), false, false},
        {"a million letters", QString(1000000, u'x'), false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // ok starts as the opposite of the expected result, so each case proves that typedNumber
        // sets it.
        bool ok = !c.ok;
        EXPECT_EQ(typedNumber(c.text, &ok, c.stripCommas), c.ok ? 1.5 : 0.0);
        EXPECT_EQ(ok, c.ok);
    }
}

TEST(DecimalsRule, MasksAndPatterns)
{
    struct Case {
        int n;
        bool thousands;
        const char *mask;
        const char *pattern;
    };
    // Up to four decimals give a matching mask and pattern. Here 7 and -1 fall back to no
    // decimals.
    const Case cases[] = {
        {0, true, "#,##0", "%.0f"},    {0, false, "0", "%.0f"},    {1, true, "#,##0.0", "%.1f"},
        {2, true, "#,##0.00", "%.2f"}, {2, false, "0.00", "%.2f"}, {4, false, "0.0000", "%.4f"},
        {7, true, "#,##0", "%.0f"},    {-1, false, "0", "%.0f"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.n);
        const DecimalsRule r = decimalsRule(c.n, c.thousands);
        EXPECT_EQ(r.mask, QString::fromLatin1(c.mask));
        EXPECT_EQ(r.pattern, QString::fromLatin1(c.pattern));
    }
}

TEST(RoundFmt, NumberTextsGiveWhatFmtTextGivesEachTime)
{
    // Values met again, zero of either sign, a small negative that reads
    // as zero, and values that are no number.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinite = std::numeric_limits<double>::infinity();
    const double values[] = {7, -2, 0, -0.0, -0.001, 2.675, 7, -2, 0.004, -0.0, 0, nan, infinite, 7};
    for (const char *pattern : {"%.0f", "%.2f", ""}) {
        SCOPED_TRACE(pattern);
        // One NumberTexts per pattern serves every value in turn, so repeated values meet whatever
        // it kept from earlier calls, and each text must still equal fmtText's.
        NumberTexts texts(QString::fromLatin1(pattern));
        for (const double value : values) {
            SCOPED_TRACE(value);
            EXPECT_EQ(texts.text(value), fmtText(QString::fromLatin1(pattern), value));
        }
    }
}
