// What messages quote of a value from outside, and the widths of the text
// columns such values go to.

#include <gtest/gtest.h>

#include "common/columnwidths.h"
#include "common/valuehead.h"

using namespace quelt;

namespace {

// Turns a UTF-8 literal into a QString, since the expected texts hold CJK characters.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// "𠀀" (U+20000) is two units of a QString and one character.
const QString kPair = S("𠀀");

} // namespace

// The head is 30 characters. Longer values get "…(共 N 字)" with N grouped by thousands, counting
// characters rather than UTF-16 units. A surrogate pair is never split, and CR, LF and tab each
// become one blank.
TEST(ValueHead, ALongValueShowsItsHeadAndLength)
{
    const struct {
        const char *name;
        QString value;
        QString shown;
    } cases[] = {
        {"short", S("台北市四維路1號"), S("台北市四維路1號")},
        {"as long as a head", QString(30, u'字'), QString(30, u'字')},
        {"one more", QString(31, u'字'), QString(30, u'字') + S("…(共 31 字)")},
        {"a megabyte", QString(1048576, u'x'), QString(30, u'x') + S("…(共 1,048,576 字)")},
        {"pairs are not cut", QString(29, u'a') + kPair + kPair, QString(29, u'a') + kPair + S("…(共 31 字)")},
        {"pairs count once", kPair.repeated(30), kPair.repeated(30)},
        {"line breaks show as blanks", S("1\r\n2\t3"), S("1  2 3")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(valueHead(c.value), c.shown);
    }
}

// Table and column names match regardless of case, as STOCK_M.Stock_Add1 shows. A width of 0 means
// the column has no limit.
TEST(ColumnWidths, TheWidthsOfTheColumnsOutsideFilesFill)
{
    const struct {
        const char *table;
        const char *column;
        int width;
    } cases[] = {
        {"stock_m", "stock_add1", 50},   {"stock_m", "stock_no", 50},     {"STOCK_M", "Stock_Add1", 50},
        {"stock_m", "stock_memo1", 255}, {"stock_m", "stock_memo3", 255}, {"stock_item", "item_no", 50},
        {"stock_item", "item_memo", 50}, {"custom", "cus_no", 20},        {"custom", "cus_fname", 50},
        {"custom", "cus_att", 120},      {"custom", "cus_add", 255},      {"custom", "cus_add1", 255},
        {"custom", "cus_memo", 0},       {"custom", "cus_acct", 0},       {"report1", "P01", 50},
        {"report1", "P15", 50},          {"item", "item_web", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        EXPECT_EQ(columnWidth(QString::fromLatin1(c.table), QString::fromLatin1(c.column)), c.width);
    }
}

TEST(ColumnWidths, AValueFitsByItsCharacters)
{
    // fitsWidth counts characters, so 50 pairs (100 units) fit a width of 50 and any length fits
    // width 0.
    EXPECT_TRUE(fitsWidth(QString(50, u'址'), 50));
    EXPECT_FALSE(fitsWidth(QString(51, u'址'), 50));
    EXPECT_TRUE(fitsWidth(kPair.repeated(50), 50)); // 100 units, 50 characters
    EXPECT_FALSE(fitsWidth(kPair.repeated(51), 50));
    EXPECT_TRUE(fitsWidth(QString(1000, u'x'), 0)); // no width
    // The message quotes the value through valueHead, so 52 characters show as 30 plus the count.
    EXPECT_EQ(tooLongMessage(S("第 3 行第 8 欄的地址"), QString(52, u'x'), 50),
              S("第 3 行第 8 欄的地址「") + QString(30, u'x') + S("…(共 52 字)」超過 50 個字!"));
    // A "%1" in the value stays as it was read.
    EXPECT_EQ(tooLongMessage(S("第 1 行的名稱"), S("%1%2%3"), 2, S("沒有轉入任何單據")),
              S("第 1 行的名稱「%1%2%3」超過 2 個字，沒有轉入任何單據!"));
}
