#include "platform/db/connection.h"
#include "platform/db/dataset.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dbtest.h"
#include "support/testdb.h"
#include "support/twoclerks.h"

namespace {

class ConnectionTest : public ::testing::TestWithParam<qdb::Engine> {
protected:
    void SetUp() override
    {
        db = std::make_unique<qtest::TestDatabase>(GetParam(), false);
        ASSERT_TRUE(conn().isOpen());
        ASSERT_TRUE(conn().exec(QStringLiteral("create table note (note_no varchar(10) primary key, "
                                               "remark varchar(200), amt numeric(18,4))")))
            << conn().lastError().toStdString();
    }
    qdb::Connection &conn() { return db->connection(); }
    int count() { return conn().scalar(QStringLiteral("select count(*) from note")).toInt(); }
    std::unique_ptr<qtest::TestDatabase> db;
};

TEST_P(ConnectionTest, NestedTransactionsCommitOnlyAtTheOuterLevel)
{
    struct Case {
        const char *name;
        bool innerCommits;
        bool outerCommits;
        int expectedRows;
    };
    const Case cases[] = {
        {"both commit", true, true, 1},
        {"inner rolls back", false, true, 0},
        {"outer rolls back", true, false, 0},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        conn().exec(QStringLiteral("delete from note"));
        bool accepted = false;
        ASSERT_TRUE(conn().begin());
        ASSERT_TRUE(conn().begin());
        ASSERT_TRUE(
            conn().exec(QStringLiteral("insert into note (note_no) values (?)"), {QStringLiteral("N%1").arg(++n)}));
        conn().afterCommit([&] { accepted = true; });
        if (c.innerCommits)
            EXPECT_TRUE(conn().commit());
        else
            conn().rollback();
        EXPECT_TRUE(conn().inTransaction());
        EXPECT_FALSE(accepted);
        if (c.outerCommits)
            EXPECT_EQ(conn().commit(), c.innerCommits);
        else
            conn().rollback();
        EXPECT_FALSE(conn().inTransaction());
        EXPECT_EQ(count(), c.expectedRows);
        EXPECT_EQ(accepted, c.expectedRows == 1);
    }
}

TEST_P(ConnectionTest, AFailedStatementMakesTheCommitFail)
{
    // PostgreSQL aborts the transaction at the error; SQLite must not keep
    // the half that worked either.
    ASSERT_TRUE(conn().begin());
    ASSERT_TRUE(conn().exec(QStringLiteral("insert into note (note_no) values (?)"), {QStringLiteral("A")}));
    EXPECT_FALSE(conn().exec(QStringLiteral("insert into note (note_no) values (?)"), {QStringLiteral("A")}));
    EXPECT_FALSE(conn().commit());
    EXPECT_FALSE(conn().lastError().isEmpty());
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(count(), 0);
    // the next transaction starts clean
    ASSERT_TRUE(conn().begin());
    ASSERT_TRUE(conn().exec(QStringLiteral("insert into note (note_no) values (?)"), {QStringLiteral("B")}));
    EXPECT_TRUE(conn().commit());
    EXPECT_EQ(count(), 1);
}

TEST_P(ConnectionTest, KeptStatementsServeManyTransactionsAndSurviveAFailure)
{
    auto &c = db->connection();
    ASSERT_TRUE(c.exec(QStringLiteral("create table tally (k varchar(10) primary key, n integer)")));
    const QString insert = QStringLiteral("insert into tally (k, n) values (?, ?)");
    // outside a transaction the request is harmless
    ASSERT_TRUE(c.exec(insert, {QStringLiteral("a"), 1}, qdb::Prepare::Reuse));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(c.begin());
        for (int i = 0; i < 3; ++i) {
            const QString key = QStringLiteral("r%1_%2").arg(round).arg(i);
            ASSERT_TRUE(c.exec(insert, {key, i}, qdb::Prepare::Reuse)) << c.lastError().toStdString();
            EXPECT_EQ(c.affectedRows(), 1);
        }
        if (round == 1) {
            // a repeated key on the reused statement: the transaction fails whole
            EXPECT_FALSE(c.exec(insert, {QStringLiteral("a"), 9}, qdb::Prepare::Reuse));
            EXPECT_FALSE(c.commit());
        } else {
            ASSERT_TRUE(c.commit()) << c.lastError().toStdString();
        }
    }
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from tally")).toInt(), 7);
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from tally where k like 'r1%'")).toInt(), 0);
    ASSERT_TRUE(c.begin());
    ASSERT_TRUE(
        c.exec(QStringLiteral("update tally set n = ? where k = ?"), {5, QStringLiteral("a")}, qdb::Prepare::Reuse));
    EXPECT_EQ(c.affectedRows(), 1);
    ASSERT_TRUE(
        c.exec(QStringLiteral("update tally set n = ? where k = ?"), {5, QStringLiteral("none")}, qdb::Prepare::Reuse));
    EXPECT_EQ(c.affectedRows(), 0);
    ASSERT_TRUE(c.commit());
}

// Whether the server still holds a prepared statement of that text (the
// embedded file has no such list: true there).
bool preparedOnServer(qdb::Connection &c, const QString &fragment)
{
    if (c.engine() != qdb::Engine::PostgreSQL)
        return true;
    return c.scalar(QStringLiteral("select count(*) from pg_prepared_statements where statement like ?"),
                    {QString(QLatin1Char('%') + fragment + QLatin1Char('%'))}, qdb::Prepare::Once)
               .toInt()
           > 0;
}

TEST_P(ConnectionTest, KeptStatementsOutliveCommitsRollbacksAndFailures)
{
    auto &c = conn();
    const QString insert = QStringLiteral("insert into note (note_no, amt) values (?, ?)");
    const QString amount = QStringLiteral("select amt from note where note_no = ?");
    ASSERT_TRUE(c.exec(insert, {QStringLiteral("A"), 1}));
    EXPECT_EQ(c.scalar(amount, {QStringLiteral("A")}).toDouble(), 1.0);
    struct Case {
        const char *name;
        bool fails; // a statement of the transaction fails
        bool commits;
        bool written;
    };
    const Case cases[] = {
        {"committed", false, true, true},
        {"rolled back", false, false, false},
        {"failed", true, true, false},
    };
    int n = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const QString key = QStringLiteral("K%1").arg(++n);
        ASSERT_TRUE(c.begin());
        ASSERT_TRUE(c.exec(insert, {key, n})) << c.lastError().toStdString();
        EXPECT_EQ(c.scalar(amount, {key}).toDouble(), double(n));
        if (k.fails) {
            EXPECT_FALSE(c.exec(insert, {QStringLiteral("A"), 9}));
        }
        if (k.commits)
            EXPECT_EQ(c.commit(), !k.fails);
        else
            c.rollback();
        EXPECT_EQ(c.scalar(amount, {key}).isValid(), k.written);
        EXPECT_TRUE(preparedOnServer(c, QStringLiteral("select amt from note")));
        EXPECT_TRUE(preparedOnServer(c, QStringLiteral("insert into note")));
    }
    // the statements go on working after all of it
    ASSERT_TRUE(c.exec(insert, {QStringLiteral("Z"), 26})) << c.lastError().toStdString();
    EXPECT_EQ(c.rows(amount, {QStringLiteral("Z")}).size(), 1u);
}

TEST_P(ConnectionTest, AKeptReadLeavesTheFileToOtherWritersAndSeesTheirRows)
{
    auto &c = conn();
    for (const char *no : {"A", "B"})
        ASSERT_TRUE(c.exec(QStringLiteral("insert into note (note_no) values (?)"), {QString::fromLatin1(no)}));
    const QString first = QStringLiteral("select note_no from note where note_no >= ? order by note_no");
    EXPECT_EQ(c.scalar(first, {QStringLiteral("A")}).toString(), QStringLiteral("A")); // one of two rows read
    auto other = db->connectAgain();
    ASSERT_TRUE(other->begin());
    ASSERT_TRUE(other->exec(QStringLiteral("insert into note (note_no) values ('0')")));
    ASSERT_TRUE(other->commit()) << other->lastError().toStdString();
    EXPECT_EQ(c.scalar(first, {QStringLiteral("")}).toString(), QStringLiteral("0"));
}

TEST_P(ConnectionTest, ASchemaChangeLetsKeptStatementsGo)
{
    auto &c = conn();
    ASSERT_TRUE(c.exec(QStringLiteral("insert into note (note_no, remark) values ('A', 'a')")));
    const QString all = QStringLiteral("select * from note where note_no = ?");
    ASSERT_EQ(c.rows(all, {QStringLiteral("A")}).front().size(), 3);
    ASSERT_TRUE(c.exec(QStringLiteral("alter table note add column extra varchar(10)")));
    bool ok = false;
    const auto rows = c.rows(all, {QStringLiteral("A")}, &ok);
    ASSERT_TRUE(ok) << c.lastError().toStdString();
    EXPECT_EQ(rows.front().size(), 4);
}

TEST_P(ConnectionTest, MoreStatementsThanAreKeptStillRunInAFailedTransaction)
{
    auto &c = conn();
    ASSERT_TRUE(c.exec(QStringLiteral("insert into note (note_no, amt) values ('A', 1)")));
    auto each = [&c](const char *sign, bool expectOk) {
        for (int i = 0; i < 300; ++i) {
            const QVariant v =
                c.scalar(QStringLiteral("select amt %1 %2 from note where note_no = ?").arg(QLatin1String(sign)).arg(i),
                         {QStringLiteral("A")});
            if (expectOk) {
                ASSERT_EQ(v.toInt(), sign[0] == '+' ? 1 + i : 1 - i) << i;
            }
        }
    };
    each("+", true);
    ASSERT_TRUE(c.begin());
    EXPECT_FALSE(c.exec(QStringLiteral("insert into note (note_no) values (?)"), {QStringLiteral("A")}));
    // PostgreSQL refuses them all now, and the kept ones they push out wait
    // for the transaction's end to be freed
    each("-", c.engine() == qdb::Engine::SQLite);
    EXPECT_FALSE(c.commit());
    each("-", true);
    each("+", true);
}

TEST_P(ConnectionTest, KeptStatementsFollowANewServerSession)
{
    if (GetParam() != qdb::Engine::PostgreSQL)
        GTEST_SKIP() << "the embedded file has no session to lose";
    auto &c = conn();
    auto other = db->connectAgain();
    auto kill = [&]() {
        const QVariant pid = c.scalar(QStringLiteral("select pg_backend_pid()"));
        ASSERT_TRUE(other->exec(QStringLiteral("select pg_terminate_backend(?)"), {pid}))
            << other->lastError().toStdString();
    };
    const QString insert = QStringLiteral("insert into note (note_no, amt) values (?, ?)");
    const QString amount = QStringLiteral("select amt from note where note_no = ?");
    ASSERT_TRUE(c.exec(insert, {QStringLiteral("A"), 1}));
    ASSERT_EQ(c.scalar(amount, {QStringLiteral("A")}).toInt(), 1);
    kill();
    EXPECT_EQ(c.scalar(amount, {QStringLiteral("A")}).toInt(), 1) << c.lastError().toStdString();
    kill();
    // a write is not sent twice: it fails with the reason, then works
    EXPECT_FALSE(c.exec(insert, {QStringLiteral("B"), 2}));
    EXPECT_TRUE(c.lastError().startsWith(QStringLiteral("與資料庫伺服器的連線中斷"))) << c.lastError().toStdString();
    ASSERT_TRUE(c.exec(insert, {QStringLiteral("B"), 2})) << c.lastError().toStdString();
    EXPECT_EQ(c.scalar(amount, {QStringLiteral("B")}).toInt(), 2);
}

// Statements that fail after rows of theirs have come: a value that cannot
// be computed part way, a server session ended part way. (The server
// computes a statement prepared by the Qt driver whole before its first
// row, so such a one fails at once, in the engine's words.)
struct CutOffRead {
    const char *name;
    QString sql;
    QVariantList values;
    QString error; // a pattern of lastError()
};

std::vector<CutOffRead> cutOffReads(qdb::Engine engine)
{
    if (engine == qdb::Engine::SQLite) {
        const QString overflow = QStringLiteral("with recursive n(x) as (select 1 union all select x + 1 from n where "
                                                "x < 10000) select abs(case when x = %1 then -9223372036854775808 "
                                                "else x end) from n");
        const QString error = QStringLiteral("^資料沒有讀完: integer overflow");
        return {{"an overflow at row 5,000 of 10,000", overflow.arg(5000), {}, error},
                {"the same, kept prepared with its value", overflow.arg(QLatin1Char('?')), {5000}, error}};
    }
    const QString division = QStringLiteral("select 1 / (x - %1) from generate_series(1, 10000) x");
    return {{"a division by zero at row 5,000 of 10,000",
             division.arg(5000),
             {},
             QStringLiteral("^資料沒有讀完: ERROR: +division by zero")},
            {"the same, kept prepared with its value",
             division.arg(QLatin1Char('?')),
             {5000},
             QStringLiteral("^ERROR: +division by zero")},
            {"the session ended at row 30,000 of 60,000",
             QStringLiteral("select x, case when x = 30000 then pg_terminate_backend(pg_backend_pid()) end from "
                            "generate_series(1, 60000) x"),
             {},
             QStringLiteral("^與資料庫伺服器的連線中斷, 資料沒有讀完, 請再查詢一次$")}};
}

// A read that fails after its first rows fails as a whole: no rows are
// handed over, and inside a transaction it fails the transaction, so that
// the row written before it is not stored. The server runs a statement to
// its end whatever is read of it, so there a first value read alone fails
// too. The same reads then go through once they can.
TEST_P(ConnectionTest, AReadFailingPartWayHandsOverNoRowsAndFailsItsTransaction)
{
    auto &c = conn();
    const auto other = db->connectAgain();
    const bool server = GetParam() == qdb::Engine::PostgreSQL;
    for (const CutOffRead &read : cutOffReads(GetParam())) {
        SCOPED_TRACE(read.name);
        bool ok = true;
        std::vector<QVariantList> rows = c.rows(read.sql, read.values, &ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(rows.size(), 0u);
        EXPECT_TRUE(c.lastError().contains(QRegularExpression(read.error))) << c.lastError().toStdString();
        EXPECT_EQ(c.scalar(read.sql, read.values).isValid(), !server) << c.lastError().toStdString();

        ASSERT_TRUE(c.begin()) << c.lastError().toStdString();
        ASSERT_TRUE(c.exec(QStringLiteral("insert into note (note_no) values (?)"), {QStringLiteral("A")}))
            << c.lastError().toStdString();
        rows = c.rows(read.sql, read.values, &ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(rows.size(), 0u);
        EXPECT_FALSE(c.commit());
        EXPECT_TRUE(c.lastError().startsWith(QStringLiteral("交易已取消, 資料未寫入"))) << c.lastError().toStdString();
        EXPECT_EQ(other->scalar(QStringLiteral("select count(*) from note")).toInt(), 0);

        // what stopped it gone, the same statement reads every row
        const QVariantList harmless = read.values.isEmpty() ? QVariantList() : QVariantList{-1};
        if (!harmless.isEmpty()) {
            rows = c.rows(read.sql, harmless, &ok);
            EXPECT_TRUE(ok) << c.lastError().toStdString();
            EXPECT_EQ(rows.size(), 10000u);
        }
        rows = c.rows(QStringLiteral("select count(*) from note"), {}, &ok);
        ASSERT_TRUE(ok) << c.lastError().toStdString();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows.front().value(0).toInt(), 0);
    }
}

// The same through select(), whose caller takes the rows itself (reports
// that show rows as they come): told in the same words, and failing the
// transaction it runs in.
TEST_P(ConnectionTest, ASelectedReadFailingPartWayIsToldAsAnyReadAndFailsItsTransaction)
{
    auto &c = conn();
    const auto other = db->connectAgain();
    for (const CutOffRead &read : cutOffReads(GetParam())) {
        SCOPED_TRACE(read.name);
        auto readAll = [&] {
            QSqlQuery query(c.database());
            query.setForwardOnly(true);
            return c.select(query, read.sql, read.values, [&] {
                while (query.next()) {
                }
            });
        };
        EXPECT_FALSE(readAll());
        EXPECT_TRUE(c.lastError().contains(QRegularExpression(read.error))) << c.lastError().toStdString();

        ASSERT_TRUE(c.begin()) << c.lastError().toStdString();
        ASSERT_TRUE(c.exec(QStringLiteral("insert into note (note_no) values (?)"), {QStringLiteral("A")}))
            << c.lastError().toStdString();
        EXPECT_FALSE(readAll());
        EXPECT_FALSE(c.commit());
        EXPECT_TRUE(c.lastError().startsWith(QStringLiteral("交易已取消, 資料未寫入"))) << c.lastError().toStdString();
        EXPECT_EQ(other->scalar(QStringLiteral("select count(*) from note")).toInt(), 0);
    }
}

// PostgreSQL answers the COMMIT of a transaction it has aborted with a
// rollback, not an error: a read the caller took through select() and left
// part way failed on the server. The commit fails whichever way it is sent
// (straight to the server once the caller's query is gone, through the Qt
// driver while that query still reads), and nothing of the transaction is
// stored.
TEST_P(ConnectionTest, ACommitTheServerAnswersWithARollbackFails)
{
    if (GetParam() != qdb::Engine::PostgreSQL)
        GTEST_SKIP() << "the embedded file keeps its transaction when a read fails";
    auto &c = conn();
    const auto other = db->connectAgain();
    const struct {
        const char *name;
        bool stillReading;
    } cases[] = {{"the read given up before the commit", false}, {"the read still under way", true}};
    for (const auto &cs : cases) {
        SCOPED_TRACE(cs.name);
        ASSERT_TRUE(c.begin());
        ASSERT_TRUE(c.exec(QStringLiteral("insert into note (note_no) values (?)"), {QStringLiteral("A")}));
        auto query = std::make_unique<QSqlQuery>(c.database());
        query->setForwardOnly(true);
        bool firstRow = false;
        ASSERT_TRUE(c.select(*query, QStringLiteral("select 1 / (x - 5000) from generate_series(1, 10000) x"), {}, [&] {
            firstRow = query->next();
        })) << c.lastError().toStdString();
        ASSERT_TRUE(firstRow);
        if (!cs.stillReading)
            query.reset();
        EXPECT_FALSE(c.commit());
        EXPECT_EQ(c.lastError(), QStringLiteral("交易已取消, 資料未寫入"));
        EXPECT_FALSE(c.inTransaction());
        EXPECT_EQ(other->scalar(QStringLiteral("select count(*) from note")).toInt(), 0);
    }
    ASSERT_TRUE(c.begin());
    ASSERT_TRUE(c.exec(QStringLiteral("insert into note (note_no) values (?)"), {QStringLiteral("B")}));
    EXPECT_TRUE(c.commit()) << c.lastError().toStdString();
    EXPECT_EQ(other->scalar(QStringLiteral("select count(*) from note")).toInt(), 1);
}

TEST_P(ConnectionTest, TransactionObjectRollsBackWhenLeftUncommitted)
{
    {
        qdb::Transaction t(conn());
        ASSERT_TRUE(conn().exec(QStringLiteral("insert into note (note_no) values ('A')")));
    }
    EXPECT_EQ(count(), 0);
    {
        qdb::Transaction t(conn());
        ASSERT_TRUE(conn().exec(QStringLiteral("insert into note (note_no) values ('A')")));
        EXPECT_TRUE(t.commit());
    }
    EXPECT_EQ(count(), 1);
}

// A clerk who waits for another clerk's transaction only a moment (the
// system itself waits ten seconds on the file; on the server till it ends).
void waitOnlyAMoment(qdb::Connection &clerk)
{
    const QString shortWait = clerk.engine() == qdb::Engine::SQLite ? QStringLiteral("PRAGMA busy_timeout = 100")
                                                                    : QStringLiteral("SET lock_timeout = '100ms'");
    ASSERT_TRUE(clerk.exec(shortWait, {}, qdb::Prepare::Once)) << clerk.lastError().toStdString();
}

const QString kHeldMessage = QString::fromUtf8(qdb::kHeldByAnotherClerk);

// The first clerk holds the write; the second's save waits in vain, is told
// so in the system's words and leaves nothing.
TEST_P(ConnectionTest, ASaveWaitingInVainForAnotherClerkIsRefusedInTheSystemsWordsAndWritesNothing)
{
    ASSERT_TRUE(conn().exec(QStringLiteral("insert into note (note_no, remark) values ('A', 'before')")));
    qdb::Transaction held(conn());
    ASSERT_TRUE(conn().exec(QStringLiteral("update note set remark = 'first' where note_no = 'A'")));
    auto second = db->connectAgain();
    ASSERT_NO_FATAL_FAILURE(waitOnlyAMoment(*second));
    {
        qdb::Transaction save(*second);
        second->exec(QStringLiteral("insert into note (note_no) values ('B')"));
        EXPECT_FALSE(second->exec(QStringLiteral("update note set remark = 'second' where note_no = 'A'")));
        EXPECT_EQ(second->lastError(), kHeldMessage);
        EXPECT_FALSE(save.commit());
        EXPECT_TRUE(second->lastError().endsWith(kHeldMessage)) << second->lastError().toStdString();
    }
    ASSERT_TRUE(held.commit()) << conn().lastError().toStdString();
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(conn().scalar(QStringLiteral("select remark from note where note_no = 'A'")).toString(),
              QStringLiteral("first"));
}

// Two clerks, each holding what the other needs next (the file's write lock;
// on the server a row each, a deadlock): one saves, the other is refused in
// the system's words with nothing of its save written.
TEST_P(ConnectionTest, OfTwoClerksHoldingWhatTheOtherNeedsOneIsRefusedInTheSystemsWords)
{
    ASSERT_TRUE(conn().exec(QStringLiteral("insert into note (note_no, remark) values ('A', ''), ('B', '')")));
    const QString rows[] = {QStringLiteral("A"), QStringLiteral("B")};
    bool saved[2] = {false, false};
    QString errors[2];
    qtest::twoClerksAtOnce(*db, [&](qdb::Connection &mine, int clerk, const std::function<void()> &bothLoaded) {
        if (mine.engine() == qdb::Engine::SQLite) {
            ASSERT_NO_FATAL_FAILURE(waitOnlyAMoment(mine));
        }
        const QString name = QStringLiteral("clerk %1").arg(clerk);
        const QString update = QStringLiteral("update note set remark = ? where note_no = ?");
        qdb::Transaction save(mine);
        mine.exec(QStringLiteral("insert into note (note_no) values (?)"), {QStringLiteral("N%1").arg(clerk)});
        mine.exec(update, {name, rows[clerk]});
        bothLoaded();
        mine.exec(update, {name, rows[1 - clerk]});
        saved[clerk] = save.commit();
        errors[clerk] = mine.lastError();
    });
    ASSERT_NE(saved[0], saved[1]) << errors[0].toStdString() << " / " << errors[1].toStdString();
    const int winner = saved[0] ? 0 : 1;
    EXPECT_TRUE(errors[1 - winner].endsWith(kHeldMessage)) << errors[1 - winner].toStdString();
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(conn()
                  .scalar(QStringLiteral("select count(*) from note where remark = ?"),
                          {QStringLiteral("clerk %1").arg(winner)})
                  .toInt(),
              2);
}

// A save whose transaction could not begin (the file was held) writes
// nothing, not even once the file is free again: its statements are refused
// instead of being written one by one outside a transaction.
TEST_P(ConnectionTest, ASaveThatCouldNotBeginWritesNothingWhenTheFileIsFreedMeanwhile)
{
    if (GetParam() != qdb::Engine::SQLite)
        GTEST_SKIP() << "the server begins a transaction without waiting";
    auto second = db->connectAgain();
    ASSERT_NO_FATAL_FAILURE(waitOnlyAMoment(*second));
    auto held = std::make_unique<qdb::Transaction>(conn());
    ASSERT_TRUE(conn().exec(QStringLiteral("insert into note (note_no) values ('A')")));
    qdb::Transaction save(*second);
    ASSERT_TRUE(held->commit()) << conn().lastError().toStdString();
    held.reset();
    EXPECT_FALSE(second->exec(QStringLiteral("insert into note (note_no) values ('B')")));
    EXPECT_EQ(second->lastError(), kHeldMessage);
    EXPECT_FALSE(save.commit());
    EXPECT_EQ(count(), 1);
    // the connection works again once that save has ended
    EXPECT_TRUE(second->exec(QStringLiteral("insert into note (note_no) values ('C')")))
        << second->lastError().toStdString();
}

TEST_P(ConnectionTest, TextIsStoredAndFoundVerbatim)
{
    const QString texts[] = {
        QStringLiteral("O'Brien \"quoted\""),     QStringLiteral("100% off_sale"),
        QStringLiteral("C:\\temp\\new"),          QStringLiteral("中文客戶 '台北' 50%"),
        QStringLiteral("'; drop table note; --"), QStringLiteral("\\"),
    };
    int n = 0;
    for (const QString &t : texts)
        ASSERT_TRUE(
            conn().exec(QStringLiteral("insert into note (note_no, remark) values (?, ?)"), {QString::number(++n), t}))
            << conn().lastError().toStdString();
    n = 0;
    for (const QString &t : texts) {
        SCOPED_TRACE(t.toStdString());
        const QString no = QString::number(++n);
        EXPECT_EQ(conn().scalar(QStringLiteral("select remark from note where note_no = ?"), {no}).toString(), t);
        EXPECT_EQ(conn().scalar(QStringLiteral("select note_no from note where remark = ?"), {t}).toString(), no);
        // a LIKE pattern of the whole text finds it (and '%' '_' in it act as wildcards)
        EXPECT_GE(conn()
                      .scalar(QStringLiteral("select count(*) from note where remark like ?"),
                              {QString(QStringLiteral("%") + t + QStringLiteral("%"))})
                      .toInt(),
                  1);
        EXPECT_EQ(conn()
                      .scalar(QStringLiteral("select count(*) from note where remark like ? and note_no = ?"), {t, no})
                      .toInt(),
                  1);
    }
    EXPECT_EQ(count(), 6); // the injection attempt stayed a text
}

TEST_P(ConnectionTest, LikeIgnoresCase)
{
    conn().exec(QStringLiteral("insert into note (note_no, remark) values ('1', 'Apple Pie')"));
    EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from note where remark like 'apple%'")).toInt(), 1);
    EXPECT_EQ(conn()
                  .scalar(QStringLiteral("select count(*) from note where remark like ?"), {QStringLiteral("%PIE")})
                  .toInt(),
              1);
    EXPECT_EQ(conn()
                  .scalar(QStringLiteral("select count(*) from note where remark not like ?"), {QStringLiteral("%PIE")})
                  .toInt(),
              0);
}

TEST_P(ConnectionTest, TextsSortInByteOrderOnTheEngineAndInMemory)
{
    const QString texts[] = {QStringLiteral("中"), QStringLiteral("a"),  QStringLiteral("é"),
                             QStringLiteral("B"),  QStringLiteral("Ab"), QStringLiteral("A")};
    int n = 0;
    for (const QString &t : texts)
        conn().exec(QStringLiteral("insert into note (note_no, remark) values (?, ?)"), {QString::number(++n), t});
    const QStringList expected = {QStringLiteral("A"), QStringLiteral("Ab"), QStringLiteral("B"),
                                  QStringLiteral("a"), QStringLiteral("é"),  QStringLiteral("中")};
    QStringList engine;
    for (const auto &row : conn().rows(QStringLiteral("select remark from note order by remark")))
        engine << row.at(0).toString();
    EXPECT_EQ(engine, expected);

    qdb::Dataset ds(&conn());
    ds.setSql(QStringLiteral("select * from note"));
    ASSERT_TRUE(ds.open());
    ds.setSort(QStringLiteral("remark"));
    QStringList memory;
    for (ds.first(); !ds.eof(); ds.next())
        memory << ds.fieldByName(QStringLiteral("remark")).asString();
    EXPECT_EQ(memory, expected);
}

TEST_P(ConnectionTest, TopNBecomesALimit)
{
    for (int i = 1; i <= 5; ++i)
        conn().exec(QStringLiteral("insert into note (note_no, amt) values (?, ?)"), {QString::number(i), i * 10});
    EXPECT_EQ(conn().rows(QStringLiteral("select top 2 note_no from note order by note_no desc")).size(), 2u);
    EXPECT_EQ(conn().scalar(QStringLiteral("select top 1 note_no from note order by note_no desc")).toString(),
              QStringLiteral("5"));
    EXPECT_EQ(conn()
                  .scalar(QStringLiteral("select isnull(max(amt), 0) from note where note_no = "
                                         "(select top 1 note_no from note order by amt)"))
                  .toDouble(),
              10.0);
    EXPECT_EQ(conn().scalar(QStringLiteral("select isnull(max(amt), 0) from note where note_no = 'x'")).toDouble(),
              0.0);
}

TEST_P(ConnectionTest, DescribesTables)
{
    EXPECT_TRUE(conn().hasTable(QStringLiteral("NOTE")));
    EXPECT_FALSE(conn().hasTable(QStringLiteral("nothing")));
    EXPECT_EQ(conn().columns(QStringLiteral("note")),
              (QStringList{QStringLiteral("note_no"), QStringLiteral("remark"), QStringLiteral("amt")}));
    EXPECT_EQ(conn().primaryKey(QStringLiteral("note")), QStringList{QStringLiteral("note_no")});
}

TEST_P(ConnectionTest, FailuresReportTheEnginesError)
{
    EXPECT_FALSE(conn().exec(QStringLiteral("insert into nothing values (1)")));
    EXPECT_FALSE(conn().lastError().isEmpty());
    EXPECT_FALSE(conn().scalar(QStringLiteral("select nonsense from note")).isValid());
}

TEST_P(ConnectionTest, OpensFromTheSystemsConnectionString)
{
    conn().exec(QStringLiteral("insert into note (note_no) values ('X')"));
    auto again = db->connectAgain();
    ASSERT_TRUE(again->isOpen()) << again->lastError().toStdString();
    EXPECT_EQ(again->engine(), GetParam());
    EXPECT_EQ(again->scalar(QStringLiteral("select note_no from note")).toString(), QStringLiteral("X"));
}

// A transaction begun with a statement (a lock its work waits for) runs it
// first, on PostgreSQL in the round trip of the begin; when that statement
// fails nothing stays open: the transaction refuses its statements and the
// connection goes on afterwards.
TEST_P(ConnectionTest, ATransactionBegunWithAStatementRunsItFirst)
{
    {
        qdb::Transaction transaction(conn(), QStringLiteral("insert into note (note_no) values ('first')"));
        EXPECT_TRUE(conn().inTransaction());
        ASSERT_TRUE(conn().exec(QStringLiteral("insert into note (note_no) values ('second')")));
        ASSERT_TRUE(transaction.commit()) << conn().lastError().toStdString();
    }
    EXPECT_EQ(count(), 2);
    {
        // the same key again: the first statement fails
        qdb::Transaction transaction(conn(), QStringLiteral("insert into note (note_no) values ('first')"));
        EXPECT_FALSE(conn().inTransaction());
        EXPECT_FALSE(conn().exec(QStringLiteral("insert into note (note_no) values ('third')")));
        EXPECT_FALSE(transaction.commit());
    }
    EXPECT_FALSE(conn().inTransaction());
    ASSERT_TRUE(conn().exec(QStringLiteral("insert into note (note_no) values ('fourth')")))
        << conn().lastError().toStdString();
    EXPECT_EQ(count(), 3);
}

// A transaction begun with a statement and a read runs the read after the
// statement (on PostgreSQL in the begin's round trip): its rows are at hand.
// A failed statement leaves nothing open; a failed read leaves the
// transaction open but failed, so that nothing of it is written.
TEST_P(ConnectionTest, ATransactionBegunWithARead)
{
    const QString insertFirst = QStringLiteral("insert into note (note_no, amt) values ('first', 2.5)");
    const QString read = QStringLiteral("select note_no, amt from note where note_no = ?");
    {
        qdb::Transaction transaction(conn(), insertFirst, read, {QStringLiteral("first")});
        ASSERT_TRUE(transaction.firstRead().has_value()) << conn().lastError().toStdString();
        ASSERT_EQ(transaction.firstRead()->size(), 1U);
        EXPECT_EQ(transaction.firstRead()->front().value(0).toString(), QStringLiteral("first"));
        EXPECT_DOUBLE_EQ(transaction.firstRead()->front().value(1).toDouble(), 2.5);
        ASSERT_TRUE(transaction.commit()) << conn().lastError().toStdString();
    }
    EXPECT_EQ(count(), 1);
    {
        // the same key again: the statement fails, nothing stays open
        qdb::Transaction transaction(conn(), insertFirst, read, {QStringLiteral("first")});
        EXPECT_FALSE(conn().inTransaction());
        EXPECT_FALSE(transaction.firstRead().has_value());
        EXPECT_FALSE(transaction.commit());
    }
    {
        qdb::Transaction transaction(conn(), QStringLiteral("insert into note (note_no) values ('second')"),
                                     QStringLiteral("select * from no_such_table where note_no = ?"),
                                     {QStringLiteral("second")});
        EXPECT_TRUE(conn().inTransaction());
        EXPECT_FALSE(transaction.firstRead().has_value());
        EXPECT_FALSE(conn().lastError().isEmpty());
        EXPECT_FALSE(transaction.commit());
    }
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(count(), 1);
    ASSERT_TRUE(conn().exec(QStringLiteral("insert into note (note_no) values ('third')")))
        << conn().lastError().toStdString();
    EXPECT_EQ(count(), 2);
}

// A read asked for at the commit runs as the transaction's last statement
// (on PostgreSQL with the COMMIT): it sees the transaction's own writes and
// its rows are handed over once committed; a failed read fails the commit
// and writes nothing; a rollback, or a transaction inside another, drops it.
TEST_P(ConnectionTest, AReadAtTheCommitSeesTheTransactionsWritesAndFailsItWhenItFails)
{
    const QString read = QStringLiteral("select count(*) from note where note_no like ?");
    std::optional<std::vector<QVariantList>> taken;
    const auto take = [&taken](const std::vector<QVariantList> &rows) { taken = rows; };
    {
        qdb::Transaction transaction(conn());
        ASSERT_TRUE(conn().exec(QStringLiteral("insert into note (note_no) values ('N1')")));
        ASSERT_TRUE(conn().readAtCommit(read, {QStringLiteral("N%")}, take));
        EXPECT_FALSE(taken.has_value());
        ASSERT_TRUE(transaction.commit()) << conn().lastError().toStdString();
    }
    ASSERT_TRUE(taken.has_value());
    ASSERT_EQ(taken->size(), 1U);
    EXPECT_EQ(taken->front().value(0).toInt(), 1);
    EXPECT_EQ(count(), 1);

    taken.reset();
    {
        qdb::Transaction transaction(conn());
        ASSERT_TRUE(conn().exec(QStringLiteral("insert into note (note_no) values ('N2')")));
        ASSERT_TRUE(conn().readAtCommit(QStringLiteral("select * from no_such_table where note_no = ?"),
                                        {QStringLiteral("N2")}, take));
        EXPECT_FALSE(transaction.commit());
    }
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_FALSE(taken.has_value());
    EXPECT_EQ(count(), 1);

    {
        qdb::Transaction transaction(conn());
        ASSERT_TRUE(conn().readAtCommit(read, {QStringLiteral("N%")}, take));
        EXPECT_FALSE(conn().readAtCommit(read, {QStringLiteral("N%")}, take)); // one a transaction
        ASSERT_TRUE(conn().exec(QStringLiteral("insert into note (note_no) values ('N3')")));
        transaction.rollback();
    }
    {
        qdb::Transaction outer(conn());
        qdb::Transaction inner(conn());
        EXPECT_FALSE(conn().readAtCommit(read, {QStringLiteral("N%")}, take));
        ASSERT_TRUE(inner.commit());
        ASSERT_TRUE(outer.commit());
    }
    EXPECT_FALSE(taken.has_value());
    EXPECT_EQ(count(), 1);
}

QUELT_INSTANTIATE_ENGINES(ConnectionTest);

TEST(Connection, MissingFileAndBadServerAreReported)
{
    qdb::Connection c;
    EXPECT_FALSE(c.open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=.\\nowhere\\basedb.mdb"),
                        qtest::tempDir()));
    EXPECT_TRUE(c.lastError().contains(QStringLiteral("basedb.db")));
    EXPECT_FALSE(c.isOpen());
    EXPECT_FALSE(c.open(QString()));
    EXPECT_FALSE(c.lastError().isEmpty());
    EXPECT_FALSE(c.exec(QStringLiteral("select 1")));
}

} // namespace
