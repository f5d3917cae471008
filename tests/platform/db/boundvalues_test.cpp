// Values bound into writes come back as they went in, whichever way the
// engine takes them (on PostgreSQL the statements with values go through
// libpq, prepared once; the reads here go through the Qt driver).

#include "platform/db/connection.h"
#include "platform/db/dialect.h"

#include <QDate>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <limits>
#include <memory>

#include "support/testdb.h"

namespace {

// Each test gets a new fixture and so a new TestDatabase object. QUELT_INSTANTIATE_ENGINES at the
// end runs every TEST_P once per engine it lists, and GetParam() names the engine.
class BoundValuesTest : public ::testing::TestWithParam<qdb::Engine> {
protected:
    void SetUp() override
    {
        db = std::make_unique<qtest::TestDatabase>(GetParam(), false);
        // PostgreSQL gets bytea and date columns, the embedded engine blob and text. The date case
        // therefore reads back as text there, and the check compares it through toDate().
        const bool pg = GetParam() == qdb::Engine::PostgreSQL;
        ASSERT_TRUE(conn().exec(QStringLiteral("create table kinds (k integer primary key, i bigint, "
                                               "d double precision, n numeric(18,4), t text, b %1, dt %2)")
                                    .arg(pg ? QStringLiteral("bytea") : QStringLiteral("blob"),
                                         pg ? QStringLiteral("date") : QStringLiteral("text"))))
            << conn().lastError().toStdString();
    }
    // The reference is owned by db, so it is valid only while the fixture holds its TestDatabase.
    qdb::Connection &conn() { return db->connection(); }
    bool pg() const { return GetParam() == qdb::Engine::PostgreSQL; }
    // The value of `column` in row `k`, read by the Qt driver.
    QVariant stored(int k, const char *column)
    {
        // A column name cannot be bound, so it is spliced in with arg(); only the fixed column
        // names of the tests reach it. The key is bound and read with Prepare::Once.
        return conn().scalar(QStringLiteral("select %1 from kinds where k = ?").arg(QLatin1String(column)), {k},
                             qdb::Prepare::Once);
    }
    std::unique_ptr<qtest::TestDatabase> db;
};

TEST_P(BoundValuesTest, EveryKindOfValueReadsBackAsWritten)
{
    // The explicit length of 7 keeps the leading NUL byte, at which a C-string constructor would
    // stop.
    const QByteArray bytes("\0\x01'\\\xff\"?", 7);
    struct Case {
        const char *name;
        const char *column;
        QVariant value;
        // Whether the value read back must be null; it is checked for every case, null or not.
        bool null;
    };
    // A QString() is expected back as null, but an empty QString is expected back as an empty,
    // non-null text, so the engine must keep the two apart.
    const Case cases[] = {
        {"none", "t", QVariant(), true},
        {"a null text", "t", QVariant(QString()), true},
        {"an empty text", "t", QVariant(QStringLiteral("")), false},
        {"quotes", "t", QStringLiteral("It's \"quoted\""), false},
        {"backslashes", "t", QStringLiteral("C:\\temp\\ and \\x41"), false},
        {"non-ASCII", "t", QStringLiteral("範例公司 轉入 ✓"), false},
        {"placeholder signs in a value", "t", QStringLiteral("? $1 :name ::"), false},
        {"an integer", "i", 42, false},
        {"a negative integer", "i", -7, false},
        {"a 64-bit integer", "i", qlonglong(1) << 40, false},
        {"the largest integer", "i", std::numeric_limits<qlonglong>::max(), false},
        {"an unsigned integer", "i", 4000000000U, false},
        {"a fraction", "d", 0.1, false},
        {"a large amount", "d", 123456789012345.6, false},
        {"a tiny number", "d", 1e-300, false},
        {"an amount into a decimal column", "n", 1050.25, false},
        {"a negative amount into a decimal column", "n", -0.0001, false},
        {"a typed null amount", "d", QVariant(QMetaType::fromType<double>()), true},
        {"bytes", "b", bytes, false},
        {"a date", "dt", QDate(2024, 5, 10), false},
    };
    // Each case is written twice, once per Prepare mode. The 20 cases take keys 1..20 in the Reuse
    // pass and 101..120 in the Once pass, so the two passes never clash on the primary key.
    for (const qdb::Prepare prepare : {qdb::Prepare::Reuse, qdb::Prepare::Once}) {
        int k = prepare == qdb::Prepare::Reuse ? 0 : 100;
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (prepare == qdb::Prepare::Reuse ? " (kept)" : " (once)"));
            // Incremented before the insert, so the first row of a pass is 1 or 101.
            ++k;
            ASSERT_TRUE(conn().exec(QStringLiteral("insert into kinds (k, %1) values (?, ?)").arg(c.column),
                                    {k, c.value}, prepare))
                << conn().lastError().toStdString();
            const QVariant back = stored(k, c.column);
            EXPECT_EQ(back.isNull(), c.null);
            if (c.null)
                continue;
            // The check is chosen by the type of the written value. The two decimal-column cases
            // are doubles, so they take EXPECT_DOUBLE_EQ; -0.0001 fits the four decimals of
            // numeric(18,4). Integer and unsigned values fall to the default, e.g. 4000000000U
            // compares as 4000000000 through toLongLong().
            switch (c.value.typeId()) {
            case QMetaType::Double:
                EXPECT_DOUBLE_EQ(back.toDouble(), c.value.toDouble());
                break;
            case QMetaType::QByteArray:
                // Only the bytes case has a QByteArray value, so it is compared against bytes
                // directly.
                EXPECT_EQ(back.toByteArray(), bytes);
                break;
            case QMetaType::QDate:
                // On failure, the streamed text shows what the engine actually returned for the
                // date.
                EXPECT_EQ(back.toDate(), c.value.toDate()) << back.toString().toStdString();
                break;
            case QMetaType::QString:
                EXPECT_EQ(back.toString(), c.value.toString());
                break;
            default:
                EXPECT_EQ(back.toLongLong(), c.value.toLongLong());
            }
        }
    }
}

TEST_P(BoundValuesTest, PlaceholdersAreFoundOutsideQuotesOnly)
{
    // A '?' inside a quoted text is text; casts and named placeholders still
    // bind in order.
    ASSERT_TRUE(conn().exec(QStringLiteral("insert into kinds (k, t, n) values (?, 'what? ' || ?, ?)"),
                            {1, QStringLiteral("this"), 2.5}))
        << conn().lastError().toStdString();
    // The '?' inside the literal stays text, so only three placeholders bind: 1, "this" and 2.5.
    EXPECT_EQ(stored(1, "t").toString(), QStringLiteral("what? this"));
    EXPECT_DOUBLE_EQ(stored(1, "n").toDouble(), 2.5);
    // The '"?"' literal contains a question mark inside single quotes; only the placeholder in
    // cast(? as text) binds "x".
    ASSERT_TRUE(conn().exec(QStringLiteral("insert into kinds (k, t) values (?, cast(? as text) || '\"?\"')"),
                            {2, QStringLiteral("x")}))
        << conn().lastError().toStdString();
    EXPECT_EQ(stored(2, "t").toString(), QStringLiteral("x\"?\""));
    // The named placeholders :k and :t take the list's values in order.
    ASSERT_TRUE(conn().exec(QStringLiteral("insert into kinds (k, t) values (:k, :t)"), {3, QStringLiteral("named")}))
        << conn().lastError().toStdString();
    EXPECT_EQ(stored(3, "t").toString(), QStringLiteral("named"));
}

TEST_P(BoundValuesTest, AViolatedKeyIsRefusedInTheEnginesWordsAndTheTransactionRollsBack)
{
    const QString insert = QStringLiteral("insert into kinds (k, t) values (?, ?)");
    ASSERT_TRUE(conn().exec(insert, {1, QStringLiteral("kept")}));
    // outside a transaction: refused, the connection goes on
    EXPECT_FALSE(conn().exec(insert, {1, QStringLiteral("again")}));
    // The wording of the refusal differs per engine, and lastError() must carry the engine's own
    // text.
    const QString words = pg() ? QStringLiteral("duplicate key value violates unique constraint")
                               : QStringLiteral("UNIQUE constraint failed");
    EXPECT_TRUE(conn().lastError().contains(words)) << conn().lastError().toStdString();
    // A refused statement outside a transaction leaves the connection usable for the next write.
    ASSERT_TRUE(conn().exec(insert, {2, QStringLiteral("next")})) << conn().lastError().toStdString();
    // inside one: the commit fails with the reason and nothing of it stays
    ASSERT_TRUE(conn().begin());
    ASSERT_TRUE(conn().exec(insert, {3, QStringLiteral("three")}));
    EXPECT_FALSE(conn().exec(insert, {1, QStringLiteral("clash")}));
    EXPECT_TRUE(conn().lastError().contains(words)) << conn().lastError().toStdString();
    // The commit after a failed statement must fail and report the same constraint words as the
    // statement.
    EXPECT_FALSE(conn().commit());
    EXPECT_TRUE(conn().lastError().contains(words)) << conn().lastError().toStdString();
    EXPECT_FALSE(conn().inTransaction());
    // Only rows 1 and 2 remain; row 3 of the failed transaction was not stored.
    EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from kinds")).toInt(), 2);
    // the same statement serves the next transaction
    ASSERT_TRUE(conn().begin());
    // Inserting key 3 again succeeds only because the failed transaction left nothing behind.
    ASSERT_TRUE(conn().exec(insert, {3, QStringLiteral("three")})) << conn().lastError().toStdString();
    EXPECT_TRUE(conn().commit());
    EXPECT_EQ(stored(3, "t").toString(), QStringLiteral("three"));
}

TEST_P(BoundValuesTest, AWriteWhileAReadIsStillFetchingIsStored)
{
    const QString insert = QStringLiteral("insert into kinds (k, t) values (?, ?)");
    for (int k = 1; k <= 3; ++k)
        ASSERT_TRUE(conn().exec(insert, {k, QStringLiteral("row")}));
    // The read uses the connection's own Qt database in forward-only mode. The write in the
    // callback runs while this query has fetched only its first row.
    QSqlQuery read(conn().database());
    read.setForwardOnly(true);
    ASSERT_TRUE(conn().select(read, QStringLiteral("select k from kinds order by k"), {}, [&] {
        ASSERT_TRUE(read.next());
        EXPECT_EQ(read.value(0).toInt(), 1);
        ASSERT_TRUE(conn().exec(insert, {4, QStringLiteral("written meanwhile")})) << conn().lastError().toStdString();
        EXPECT_EQ(stored(4, "t").toString(), QStringLiteral("written meanwhile"));
    }));
}

TEST_P(BoundValuesTest, WritesAreKeptPreparedOnTheServerAndLetGoAfterASchemaChange)
{
    if (!pg())
        GTEST_SKIP() << "the embedded file keeps its statements in the program";
    // pg_prepared_statements lists the session's server-side prepared statements. It is itself
    // read with Prepare::Once.
    const QString kept = QStringLiteral("select count(*) from pg_prepared_statements where statement like ?");
    const QString insert = QStringLiteral("insert into kinds (k, t) values (?, ?)");
    // The server lists the '?' placeholders numbered as $1, $2. The pattern has no % or _, so LIKE
    // matches only this exact text.
    const QString pattern = QStringLiteral("insert into kinds (k, t) values ($1, $2)");
    for (int k = 1; k <= 3; ++k)
        ASSERT_TRUE(conn().exec(insert, {k, QStringLiteral("row")}));
    // Three inserts of the same text leave a single prepared statement.
    EXPECT_EQ(conn().scalar(kept, {pattern}, qdb::Prepare::Once).toInt(), 1);
    // affected rows are counted as before
    ASSERT_TRUE(conn().exec(QStringLiteral("update kinds set t = ? where k >= ?"), {QStringLiteral("x"), 2}));
    // The update matches keys 2 and 3, hence 2 affected rows.
    EXPECT_EQ(conn().affectedRows(), 2);
    // a schema change inside a transaction frees them after its end
    ASSERT_TRUE(conn().begin());
    ASSERT_TRUE(conn().exec(QStringLiteral("create table other (k integer)")));
    EXPECT_TRUE(conn().commit());
    ASSERT_TRUE(conn().exec(QStringLiteral("insert into other (k) values (?)"), {1}));
    // After the committed create table and a write of another text, the insert is no longer
    // listed.
    EXPECT_EQ(conn().scalar(kept, {pattern}, qdb::Prepare::Once).toInt(), 0);
    // reads of the Qt driver in between leave the session to the next write
    ASSERT_TRUE(conn().exec(insert, {4, QStringLiteral("row")})) << conn().lastError().toStdString();
    // The next write of the insert text prepares it again, and it is listed once.
    EXPECT_EQ(conn().scalar(kept, {pattern}, qdb::Prepare::Once).toInt(), 1);
    EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from kinds")).toInt(), 4);
}

// A statement prepared for its values reads and writes as a kept one does;
// on the server it is planned at each run and never kept on the session,
// whichever way it goes (the reads through the Qt driver, the writes
// through libpq), while the same text kept is listed once.
TEST_P(BoundValuesTest, StatementsForTheirValuesAreNeverKept)
{
    // The condition ? > 0 with k ≥ 1 always holds, so each pass inserts one row, (k, 10k).
    const QString insert = QStringLiteral("insert into kinds (k, i) select ?, ? where ? > 0");
    const QString below = QStringLiteral("select k from kinds where i < ? order by k");
    const QString sum = QStringLiteral("select sum(i) from kinds where k <= ?");
    for (int k = 1; k <= 7; ++k) {
        ASSERT_TRUE(conn().exec(insert, {k, k * 10, k}, qdb::Prepare::ForValues)) << conn().lastError().toStdString();
        bool ok = false;
        // i < 10k + 1 selects i = 10, 20 … 10k, that is k rows.
        EXPECT_EQ(int(conn().rows(below, {k * 10 + 1}, &ok, qdb::Prepare::ForValues).size()), k);
        ASSERT_TRUE(ok) << conn().lastError().toStdString();
        // The sum of 10j for j = 1..k is 5k(k+1); e.g. k = 3 gives 60.
        EXPECT_EQ(conn().scalar(sum, {k}, qdb::Prepare::ForValues).toInt(), 5 * k * (k + 1));
    }
    if (!pg())
        return; // the embedded file keeps its statements in the program
    // each as the server lists it, its placeholders numbered
    const auto kept = [this](const char *numbered) {
        return conn()
            .scalar(QStringLiteral("select count(*) from pg_prepared_statements where statement like ?"),
                    {QString(QStringLiteral("%") + QString::fromLatin1(numbered))}, qdb::Prepare::Once)
            .toInt();
    };
    EXPECT_EQ(kept("insert into kinds (k, i) select $1, $2 where $3 > 0"), 0);
    EXPECT_EQ(kept("select k from kinds where i < $1 order by k"), 0);
    EXPECT_EQ(kept("select sum(i) from kinds where k <= $1"), 0);
    // The default prepare mode keeps the statement; i < 100 covers all 7 rows, whose largest i is
    // 70.
    ASSERT_EQ(int(conn().rows(below, {100}).size()), 7);
    EXPECT_EQ(kept("select k from kinds where i < $1 order by k"), 1);
}

TEST_P(BoundValuesTest, NoMoreStatementsStayPreparedThanAreKept)
{
    if (!pg())
        GTEST_SKIP() << "the embedded file keeps its statements in the program";
    // The literal %1 makes each of the 300 texts distinct, so each would need its own prepared
    // statement.
    for (int k = 0; k < 300; ++k)
        ASSERT_TRUE(conn().exec(QStringLiteral("insert into kinds (k, i) values (?, %1)").arg(k), {k}))
            << conn().lastError().toStdString();
    // each text once, a few hundred at most; the oldest went
    const int prepared = conn()
                             .scalar(QStringLiteral("select count(*) from pg_prepared_statements "
                                                    "where statement like 'insert into kinds%'"))
                             .toInt();
    // After 300 distinct texts, the count is expected between 200 and 257 inclusive.
    EXPECT_LE(prepared, 257);
    EXPECT_GE(prepared, 200);
    // 0 + 1 + … + 299 = 44850: every insert was stored.
    EXPECT_EQ(conn().scalar(QStringLiteral("select sum(i) from kinds")).toLongLong(), 299 * 300 / 2);
}

TEST_P(BoundValuesTest, AListOfKeysFindsEachKeyAsWrittenInOneStatementText)
{
    // Keys that an array literal or a list must not split, join or unquote.
    const QStringList keys{QStringLiteral("P1"),        QStringLiteral("a,b"),   QStringLiteral("{c}"),
                           QStringLiteral("say \"x\""), QStringLiteral("C:\\d"), QStringLiteral("NULL"),
                           QStringLiteral("螺絲 01"),   QStringLiteral(" ")};
    for (int k = 0; k < keys.size(); ++k)
        ASSERT_TRUE(conn().exec(QStringLiteral("insert into kinds (k, t) values (?, ?)"), {k, keys[k]}));
    // The row "P" at key 100 must not be matched by any of the keys, so the counts stay at 8.
    ASSERT_TRUE(conn().exec(QStringLiteral("insert into kinds (k, t) values (?, ?)"), {100, QStringLiteral("P")}));
    const qdb::KeyList all = qdb::keysIn(GetParam(), QStringLiteral("t"), keys);
    const qdb::KeyList one = qdb::keysIn(GetParam(), QStringLiteral("t"), {keys[3]});
    // On the server the text is the same whatever the number of keys.
    EXPECT_EQ(all.sql == one.sql, pg());
    bool ok = false;
    const auto found =
        conn().rows(QStringLiteral("select count(*), sum(k) from kinds where ") + all.sql, all.values, &ok);
    ASSERT_TRUE(ok) << conn().lastError().toStdString();
    EXPECT_EQ(found.front().value(0).toInt(), keys.size());
    // The keys sit at k = 0..7, whose sum is 28.
    EXPECT_EQ(found.front().value(1).toInt(), 28);
    // keys[3] was written at k = 3.
    EXPECT_EQ(conn().scalar(QStringLiteral("select k from kinds where ") + one.sql, one.values).toInt(), 3);

    // keyRows yields a fragment that is placed inside in ( … ), with its own values.
    const qdb::KeyList rows = qdb::keyRows(GetParam(), keys);
    const auto listed = conn().rows(
        QStringLiteral("select count(*) from kinds where t in (") + rows.sql + QStringLiteral(")"), rows.values, &ok);
    ASSERT_TRUE(ok) << conn().lastError().toStdString();
    EXPECT_EQ(listed.front().value(0).toInt(), keys.size());
}

TEST(BoundValues, AnEmbeddedFileSessionLoadsNoServerLibrary)
{
    // libpq is taken only when a server session opens: a desktop user never
    // loads it.
    qtest::TestDatabase db(qdb::Engine::SQLite, false);
    ASSERT_TRUE(db.connection().exec(QStringLiteral("create table tally (k integer)")));
    ASSERT_TRUE(db.connection().exec(QStringLiteral("insert into tally (k) values (?)"), {1}));
    // With RTLD_NOLOAD, dlopen returns null unless the library is already loaded. A null here
    // means the session and its write did not bring libpq into the process.
    EXPECT_EQ(dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD), nullptr);
}

} // namespace

// Runs BoundValuesTest once per engine the macro lists.
QUELT_INSTANTIATE_ENGINES(BoundValuesTest);
