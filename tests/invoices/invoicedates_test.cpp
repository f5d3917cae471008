// Taiwanese years and two-month periods: the rolls take the year without
// zero fill and the period by its first month, the register writes
// "yyy/mm/dd" and reads it back.

#include <gtest/gtest.h>

#include "invoices/invoicedates.h"
#include "invoices/invoicerolls.h"

TEST(InvoiceDates, YearAndPeriodOfADocumentDate)
{
    // Each case pairs a document date with the roll year, the month, the period's first month and
    // the period's name; the roll year is the Gregorian year less 1911, without zero fill, so 2008
    // gives 97 and 2011 gives 100.
    struct Case {
        const char *date, *year, *month, *period, *periodName;
    } cases[] = {
        {"2008/02/15", "97", "02", "01", "01-02"}, // even month: the month before
        {"2008/01/31", "97", "01", "01", "01-02"}, // odd month: itself
        {"2008/04/15", "97", "04", "03", "03-04"},  {"2008/11/01", "97", "11", "11", "11-12"},
        {"2008/12/01", "97", "12", "11", "11-12"},  {"2011/07/09", "100", "07", "07", "07-08"},
        {"2024/05/17", "113", "05", "05", "05-06"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date);
        QString year, month;
        // invoiceYearMonth reports success as a bool and writes both parts through the pointers,
        // so the assertion stops the case before the outputs are compared.
        ASSERT_TRUE(quelt::invoiceYearMonth(QString::fromUtf8(c.date), &year, &month));
        EXPECT_EQ(year, QString::fromUtf8(c.year));
        EXPECT_EQ(month, QString::fromUtf8(c.month));
        // invoicePeriod takes the month as a number, so "02" becomes 2 and maps to the odd month
        // before it, "01".
        EXPECT_EQ(quelt::invoicePeriod(month.toInt()), QString::fromUtf8(c.period));
        EXPECT_EQ(quelt::invoicePeriodName(month.toInt()), QString::fromUtf8(c.periodName));
    }
    // Both outputs start non-empty, so the check below proves that a failed parse clears them
    // rather than leaving them as they were.
    QString year = QStringLiteral("x"), month = QStringLiteral("y");
    EXPECT_FALSE(quelt::invoiceYearMonth(QStringLiteral("2008/13/01"), &year, &month));
    EXPECT_TRUE(year.isEmpty() && month.isEmpty());
    // Months outside 1 to 12 give an empty period, not an error.
    EXPECT_TRUE(quelt::invoicePeriod(0).isEmpty());
    EXPECT_TRUE(quelt::invoicePeriod(13).isEmpty());
}

TEST(InvoiceDates, RegisterDatesBothWays)
{
    // The register form zero-fills the year to three digits, unlike the rolls: 2008 less 1911
    // gives 97, written "097".
    EXPECT_EQ(quelt::registerDate(QStringLiteral("2008/07/15")), QStringLiteral("097/07/15"));
    EXPECT_EQ(quelt::registerDate(QStringLiteral("2024/05/17")), QStringLiteral("113/05/17"));
    // A month without its leading zero is refused with an empty result.
    EXPECT_EQ(quelt::registerDate(QStringLiteral("2008/7/15")), QString());
    EXPECT_EQ(quelt::dateFromRegister(QStringLiteral("097/07/01")), QStringLiteral("2008/07/01"));
    EXPECT_EQ(quelt::dateFromRegister(QStringLiteral("113/05/17")), QStringLiteral("2024/05/17"));
    // A space-padded year such as "97 " passes; a day past the month's end, a month of 13, a blank
    // masked text, a letter in the year, a one-digit day and an empty text all fail.
    struct Case {
        const char *text;
        bool valid;
    } cases[] = {
        {"097/07/31", true},  {"97 /07/31", true},  {"097/02/30", false}, {"097/13/01", false},
        {"   /  /  ", false}, {"0a7/07/01", false}, {"097/07/1", false},  {"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(quelt::isRegisterDate(QString::fromUtf8(c.text)), c.valid);
    }
}

TEST(InvoiceDates, CapitalDigitsOfTheTotal)
{
    const QString digits[] = {QStringLiteral("壹"), QStringLiteral("貳"), QStringLiteral("參"), QStringLiteral("肆"),
                              QStringLiteral("伍"), QStringLiteral("陸"), QStringLiteral("柒"), QStringLiteral("捌")};
    // Totals of one to eight digits: 1, 21, 321, ... 87654321.
    double total = 0;
    // place is the power of ten for digit n, so after n = 3 the total is 1 + 20 + 300 = 321.
    double place = 1;
    for (int n = 1; n <= 8; ++n) {
        total += n * place;
        place *= 10;
        SCOPED_TRACE(n);
        // Index 0 holds the units, so digit n lands at index n - 1 and digits[k] is checked as the
        // capital for k + 1.
        const std::array<QString, 8> m = quelt::invoiceAmountDigits(total);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(m[i], i < n ? digits[i] : QString()) << "m" << i + 1;
    }
    const std::array<QString, 8> example = quelt::invoiceAmountDigits(12345);
    EXPECT_EQ(example[0], QStringLiteral("伍"));
    EXPECT_EQ(example[4], QStringLiteral("壹"));
    EXPECT_TRUE(example[5].isEmpty());
    // Inner places of 1000000 are filled with the zero capital, while the place above the millions
    // stays empty.
    EXPECT_EQ(quelt::invoiceAmountDigits(1000000)[6], QStringLiteral("壹"));
    EXPECT_EQ(quelt::invoiceAmountDigits(1000000)[0], QStringLiteral("零"));
    // Above eight digits only the lowest eight are handed on.
    EXPECT_EQ(quelt::invoiceAmountDigits(123456789)[7], QStringLiteral("貳"));
    // The sign is dropped: -950 is written as 950, nine at the hundreds.
    EXPECT_EQ(quelt::invoiceAmountDigits(-950)[2], QStringLiteral("玖"));
}

TEST(InvoiceDates, RunNumbers)
{
    // A number is a prefix plus eight digits; the run counts up from the given number.
    EXPECT_EQ(*quelt::invoiceRunNumbers(QStringLiteral("XY12345678"), 3),
              (QStringList{QStringLiteral("XY12345678"), QStringLiteral("XY12345679"), QStringLiteral("XY12345680")}));
    // The eight digits wrap from 99999999 to 00000000 and the prefix is kept.
    EXPECT_EQ(*quelt::invoiceRunNumbers(QStringLiteral("XY99999999"), 2),
              (QStringList{QStringLiteral("XY99999999"), QStringLiteral("XY00000000")}));
    // Fewer digits are zero-filled to eight and a lowercase prefix is kept as typed.
    EXPECT_EQ(*quelt::invoiceRunNumbers(QStringLiteral("xy123"), 1), QStringList{QStringLiteral("xy00000123")});
    // More than eight digits keeps the first eight: 1234567890 gives 12345678.
    EXPECT_EQ(*quelt::invoiceRunNumbers(QStringLiteral("XY1234567890"), 1), QStringList{QStringLiteral("XY12345678")});
    // A letter or sign among the digits, or no digits at all, gives nullopt rather than a list.
    EXPECT_TRUE(quelt::invoiceRunNumbers(QStringLiteral("XY12A45678"), 1) == std::nullopt);
    EXPECT_TRUE(quelt::invoiceRunNumbers(QStringLiteral("XY-1"), 1) == std::nullopt);
    EXPECT_TRUE(quelt::invoiceRunNumbers(QStringLiteral("XY"), 1) == std::nullopt);
    // A count of zero is not an error: the result is an empty list.
    EXPECT_TRUE(quelt::invoiceRunNumbers(QStringLiteral("XY12345678"), 0)->isEmpty());
}
