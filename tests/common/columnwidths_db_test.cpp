// The columns given a width of their own are columns of the schema, on
// every engine.

#include <gtest/gtest.h>

#include "common/columnwidths.h"
#include "support/testdb.h"

class ColumnWidthsSchema : public ::testing::TestWithParam<qdb::Engine> {};
QUELT_INSTANTIATE_ENGINES(ColumnWidthsSchema);

// Each listed column is selected under a condition no row meets. That returns nothing but fails if
// the table or column is missing, so ok proves the column exists on this engine.
TEST_P(ColumnWidthsSchema, EveryColumnGivenAWidthApartIsInItsTable)
{
    qtest::TestDatabase db(GetParam());
    const struct {
        const char *table;
        const char *column;
    } columns[] = {
        {"stock_m", "stock_memo1"}, {"stock_m", "stock_memo2"}, {"stock_m", "stock_memo3"}, {"custom", "comp"},
        {"custom", "cus_no"},       {"custom", "cus_att"},      {"custom", "cus_add"},      {"custom", "cus_add1"},
        {"custom", "cus_acct"},     {"custom", "cus_memo"},
    };
    for (const auto &c : columns) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        bool ok = false;
        db.connection().rows(
            QStringLiteral("select %1 from %2 where 1 = 0").arg(QLatin1String(c.column), QLatin1String(c.table)), {},
            &ok);
        EXPECT_TRUE(ok);
        // 50 is the width a column without one of its own gets, so each listed column must come
        // out different from it.
        EXPECT_NE(quelt::columnWidth(QString::fromLatin1(c.table), QString::fromLatin1(c.column)), 50)
            << "given no width apart";
    }
}
