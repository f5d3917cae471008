/*
 * Checks the test database support. Two qtest::TestDatabase objects for one engine are separate,
 * and connectAgain reaches the same database as its source. A database made with the default
 * second argument has the schema tables, and each tempDir call gives a new empty folder.
 */
#include <QDir>

#include <gtest/gtest.h>

#include "support/testdb.h"

namespace {

class TestDatabaseTest : public ::testing::TestWithParam<qdb::Engine> {};

TEST_P(TestDatabaseTest, EachTestGetsItsOwnDatabase)
{
    qtest::TestDatabase a(GetParam(), false);
    qtest::TestDatabase b(GetParam(), false);
    ASSERT_TRUE(a.connection().exec(QStringLiteral("create table t (x integer)")));
    EXPECT_TRUE(a.connection().hasTable(QStringLiteral("t")));
    // A table made through a is not seen through b, so the two are distinct databases.
    EXPECT_FALSE(b.connection().hasTable(QStringLiteral("t")));
    auto again = a.connectAgain();
    // The second connection sees a's table, so it opened the same database rather than a new one.
    EXPECT_TRUE(again->hasTable(QStringLiteral("t")));
}

TEST_P(TestDatabaseTest, WithSchemaHasTheTables)
{
    qtest::TestDatabase db(GetParam());
    ASSERT_TRUE(db.connection().isOpen());
    EXPECT_TRUE(db.connection().hasTable(QStringLiteral("stock_item")));
    EXPECT_TRUE(db.connection().hasTable(QStringLiteral("company")));
}

QUELT_INSTANTIATE_ENGINES(TestDatabaseTest);

TEST(TempDir, IsAFreshFolder)
{
    const QString dir = qtest::tempDir();
    EXPECT_TRUE(QDir(dir).exists());
    EXPECT_TRUE(QDir(dir).isEmpty());
    // Two calls must differ, so each call makes its own folder rather than returning a shared one.
    EXPECT_NE(dir, qtest::tempDir());
}

} // namespace
