/*
 * Tests document numbering: a stem is a prefix, the year minus 1911 and the month and day of a
 * date, and a number is that stem followed by a sequence of at least three digits. The next number
 * is one past the greatest sequence already stored for the same kind, company and stem. The pure
 * helpers numberStem, taiwanYear, numberSequence and composeNumber are checked first. A fixture
 * run once per database engine then stores documents and asks nextDocumentNumber,
 * ensureFreeNumber, claimNumbers and saveNumbered for numbers, covering clashes at save time,
 * claims that need the save's transaction, and several threads saving at once on connections of
 * their own.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "common/globals.h"
#include "common/numbering.h"
#include "support/builders.h"
#include "support/testdb.h"

using namespace quelt;

namespace {

// The company that every fixture document is stored under, and asked about, unless a test passes
// another one.
const QString comp = QStringLiteral("範例公司");

} // namespace

TEST(Numbering, TaiwanYearAndStem)
{
    struct Case {
        const char *prefix, *date, *stem;
    };
    // Worked example: 2006/03/10 gives 2006 - 1911 = 95, so the stem is "R" + "95" + "0310" =
    // R950310. From 2011 the year takes three digits (100). Any date that is not a real,
    // zero-padded yyyy/mm/dd after 1911 gives an empty stem rather than a failure: Feb 29 of a
    // non-leap year, an unpadded month, dashes, year 1911 (which would be year 0), month 13,
    // blanks, or nothing.
    const Case cases[] = {
        {"R", "2006/03/10", "R950310"},
        {"R", "2010/12/31", "R991231"},
        {"R", "2011/01/05", "R1000105"},
        {"R", "2026/12/10", "R1151210"},
        {"", "2006/03/10", "950310"},
        {"AB", "1912/01/01", "AB10101"},
        {"R", "2024/02/29", "R1130229"},
        // not a document date
        {"R", "2023/02/29", ""},
        {"R", "2006/3/10", ""},
        {"R", "2006-03-10", ""},
        {"R", "1911/12/31", ""},
        {"R", "2006/13/01", ""},
        {"R", "    /  /  ", ""},
        {"R", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(numberStem(QString::fromLatin1(c.prefix), QString::fromLatin1(c.date)), QString::fromLatin1(c.stem));
    }
    EXPECT_EQ(taiwanYear(2006), QStringLiteral("95"));
    EXPECT_EQ(taiwanYear(2011), QStringLiteral("100"));
    EXPECT_EQ(taiwanYear(2026), QStringLiteral("115"));
    // 1911 would be year 0, so taiwanYear gives an empty string for it instead of "0".
    EXPECT_EQ(taiwanYear(1911), QString());
}

TEST(Numbering, Sequences)
{
    const QString stem = QStringLiteral("R950310");
    struct Case {
        const char *number;
        qint64 sequence;
    };
    // The sequence is every digit after the stem, so 1000 reads as 1000 and not as 100. The stem
    // may also follow other characters, so XR950310005 gives 5. No digits, a letter or dash after
    // the stem, or a different day's stem gives -1.
    const Case cases[] = {
        {"R950310001", 1},  {"R950310999", 999}, {"R9503101000", 1000}, {"R950310", -1},     {"XR950310005", 5},
        {"R950310-AB", -1}, {"R950311001", -1},  {"R95031000A", -1},    {"R950310012x", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(numberSequence(QString::fromLatin1(c.number), stem), c.sequence);
    }
    // composeNumber pads the sequence to three digits and widens past 999 instead of cutting it: 1
    // gives 001, 1000 gives 1000.
    EXPECT_EQ(composeNumber(stem, 1), QStringLiteral("R950310001"));
    EXPECT_EQ(composeNumber(stem, 1000), QStringLiteral("R9503101000"));
}

// Each test gets a fresh database for the engine given by GetParam. conn only borrows the
// connection that db owns, so it is valid only while db lives.
class NumberingDb : public ::testing::TestWithParam<qdb::Engine> {
protected:
    void SetUp() override
    {
        db = std::make_unique<qtest::TestDatabase>(GetParam());
        conn = &db->connection();
    }
    void store(const QString &kind, const QString &number, const QString &company = comp)
    {
        qtest::Document(kind, number).store(*conn, company);
    }
    // A failed lookup is reported without stopping the test and returns an empty string, so it
    // also shows up as a mismatch in the caller's EXPECT_EQ.
    QString next(const QString &kind, const QString &date, const QString &prefix = QStringLiteral("R"))
    {
        const Expected<QString> r = nextDocumentNumber(*conn, kind, date, prefix, comp);
        EXPECT_TRUE(r) << r.message().toStdString();
        return r ? *r : QString();
    }

    std::unique_ptr<qtest::TestDatabase> db;
    qdb::Connection *conn = nullptr;
};
QUELT_INSTANTIATE_ENGINES(NumberingDb);

TEST_P(NumberingDb, DailySequencePerKindAndCompany)
{
    const QString sale = QStringLiteral("銷貨"), purchase = QStringLiteral("進貨");
    // With nothing stored, the day starts at sequence 001.
    EXPECT_EQ(next(sale, QStringLiteral("2006/03/10")), QStringLiteral("R950310001"));
    store(sale, QStringLiteral("R950310001"));
    store(purchase, QStringLiteral("R950310001"));
    store(purchase, QStringLiteral("R950310007"));
    store(sale, QStringLiteral("R950310005"), QStringLiteral("別家公司"));
    // Only sale documents of the test company count. Purchase's 007 and the other company's 005
    // are ignored, so sale goes from 001 to 002, while purchase goes from its own 007 to 008.
    EXPECT_EQ(next(sale, QStringLiteral("2006/03/10")), QStringLiteral("R950310002"));
    EXPECT_EQ(next(purchase, QStringLiteral("2006/03/10")), QStringLiteral("R950310008"));
    // the next day starts again
    EXPECT_EQ(next(sale, QStringLiteral("2006/03/11")), QStringLiteral("R950311001"));

    // Gaps are not filled: with 001 and 009 stored, the next number is 010, not 003.
    store(sale, QStringLiteral("R950310009"));
    EXPECT_EQ(next(sale, QStringLiteral("2006/03/10")), QStringLiteral("R950310010"));
}

TEST_P(NumberingDb, DatesAcrossYears)
{
    const QString sale = QStringLiteral("銷貨");
    struct Case {
        const char *date, *prefix, *first;
    };
    const Case cases[] = {
        {"2010/12/31", "R", "R991231001"}, {"2011/01/05", "R", "R1000105001"}, {"2026/12/10", "R", "R1151210001"},
        {"2026/01/01", "", "1150101001"},  {"2006/03/10", "", "950310001"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.date);
        const QString first = next(sale, QString::fromLatin1(c.date), QString::fromLatin1(c.prefix));
        EXPECT_EQ(first, QString::fromLatin1(c.first));
        store(sale, first);
        // Every expected first number ends in 001, so replacing its last character with '2' gives
        // the second one, e.g. R991231001 becomes R991231002.
        QString second = QString::fromLatin1(c.first);
        second.replace(second.size() - 1, 1, QLatin1Char('2'));
        EXPECT_EQ(next(sale, QString::fromLatin1(c.date), QString::fromLatin1(c.prefix)), second);
    }
}

TEST_P(NumberingDb, SequenceWidensPastNineHundredNinetyNine)
{
    const QString sale = QStringLiteral("銷貨");
    store(sale, QStringLiteral("R950310998"));
    store(sale, QStringLiteral("R950310999"));
    const QString n = next(sale, QStringLiteral("2006/03/10"));
    EXPECT_EQ(n, QStringLiteral("R9503101000"));
    // Once stored, 1000 must be recognised as the greatest sequence. A maximum taken on text would
    // still find 999 and hand out 1000 again.
    store(sale, n);
    // text order puts R9503101000 before R950310999: the sequence still counts on
    EXPECT_EQ(next(sale, QStringLiteral("2006/03/10")), QStringLiteral("R9503101001"));
    // never back to a number in use
    EXPECT_NE(next(sale, QStringLiteral("2006/03/10")), QStringLiteral("R950310000"));
}

TEST_P(NumberingDb, NumbersTypedByHand)
{
    const QString sale = QStringLiteral("銷貨");
    // The stem may occur after other characters, and then the digits after it count, so this entry
    // raises the day's greatest sequence to 5.
    store(sale, QStringLiteral("XR950310005")); // contains the stem: counts by its last digits
    store(sale, QStringLiteral("R950310-A"));   // no sequence: ignored
    store(sale, QStringLiteral("r950310040"));  // another prefix, only by case
    store(sale, QStringLiteral("RX950310050")); // matches "R_950310" as a LIKE pattern only
    // Only XR950310005 counts, so the next number is 006. The lower-case entry shows that the
    // prefix is matched with case. The RX entry would count only if an underscore in the prefix
    // acted as a wildcard.
    EXPECT_EQ(next(sale, QStringLiteral("2006/03/10")), QStringLiteral("R950310006"));
    // The prefix "R_" is matched literally: RX950310050 does not count for it, so its first number
    // is 001 and not 051.
    EXPECT_EQ(next(sale, QStringLiteral("2006/03/10"), QStringLiteral("R_")), QStringLiteral("R_950310001"));
}

TEST_P(NumberingDb, NumberTypedByHandAmongTheDaysNumbers)
{
    // Stem + three characters that are not all digits sorts among the day's
    // numbers: the next number still follows the greatest real one.
    const QString sale = QStringLiteral("銷貨");
    store(sale, QStringLiteral("R950310004"));
    store(sale, QStringLiteral("R95031050A"));
    // R95031050A sorts after R950310004 as text but has no sequence, so the next number still
    // follows 004.
    EXPECT_EQ(next(sale, QStringLiteral("2006/03/10")), QStringLiteral("R950310005"));
    store(sale, QStringLiteral("R950310999"));
    store(sale, QStringLiteral("R950310A01"));
    // R950310A01 likewise sorts after R950310999 and is skipped, so the sequence widens to 1000.
    EXPECT_EQ(next(sale, QStringLiteral("2006/03/10")), QStringLiteral("R9503101000"));
}

TEST_P(NumberingDb, ClashAtSaveRenumbersUntilFree)
{
    const QString sale = QStringLiteral("銷貨");
    // The source names the table and column to search and limits the search to sale documents of
    // the test company.
    const NumberSource src = NumberSource::document(sale, comp);
    const QString stem = numberStem(QStringLiteral("R"), QStringLiteral("2006/03/10"));

    // nobody took it: kept
    Expected<NumberClaim> r = ensureFreeNumber(*conn, src, QStringLiteral("R950310001"), stem);
    ASSERT_TRUE(r);
    // A free number is returned unchanged, with renumbered false.
    EXPECT_EQ(r->number, QStringLiteral("R950310001"));
    EXPECT_FALSE(r->renumbered);

    // another user saved it, and the one after it, in the meantime
    store(sale, QStringLiteral("R950310001"));
    store(sale, QStringLiteral("R950310002"));
    r = ensureFreeNumber(*conn, src, QStringLiteral("R950310001"), stem);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->renumbered);
    // 001 and 002 are both taken, so the next sequence after the greatest stored one (002) is 003,
    // and renumbered is true.
    EXPECT_EQ(r->number, QStringLiteral("R950310003"));
    const Expected<bool> taken = numberTaken(*conn, src, r->number);
    ASSERT_TRUE(taken);
    // Checks that the number handed back is really free.
    EXPECT_FALSE(*taken);

    // a number typed by hand that is taken gets the day's next number
    store(sale, QStringLiteral("手key001"));
    r = ensureFreeNumber(*conn, src, QStringLiteral("手key001"), stem);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->renumbered);
    // A taken number without the stem falls back to the stem's next number. Nothing was stored
    // since the last claim, so it is again 003.
    EXPECT_EQ(r->number, QStringLiteral("R950310003"));

    const Notice n = clashNotice();
    EXPECT_EQ(n.text, QStringLiteral("單號重複自動續編!"));
    EXPECT_EQ(n.caption, QStringLiteral("警告"));
    EXPECT_EQ(n.icon, Notice::Icon::Question);
    // The clash notice is a question to the user and not a refusal, so the save goes on under the
    // new number.
    EXPECT_FALSE(n.refused());
}

TEST_P(NumberingDb, Failures)
{
    const Expected<QString> bad =
        nextDocumentNumber(*conn, QStringLiteral("銷貨"), QStringLiteral("2006/02/30"), QStringLiteral("R"), comp);
    // An impossible date makes nextDocumentNumber fail with a message, whereas numberStem alone
    // only returns an empty stem.
    EXPECT_FALSE(bad);
    EXPECT_EQ(bad.message(), QStringLiteral("日期格式錯誤"));

    NumberSource missing = NumberSource::document(QStringLiteral("銷貨"), comp);
    missing.table = QStringLiteral("no_such_table");
    const Expected<QString> failed = nextNumber(*conn, missing, QStringLiteral("R950310"));
    EXPECT_FALSE(failed);
    EXPECT_TRUE(failed.message().startsWith(QStringLiteral("單號讀取失敗!")));
    // The table does not exist, so the read fails with a message that starts with a fixed text.
    // numberTaken also fails rather than answering false.
    EXPECT_FALSE(numberTaken(*conn, missing, QStringLiteral("R950310001")));
}

TEST_P(NumberingDb, OtherFamiliesAndLoginState)
{
    // Vouchers: "F" + yymmdd, counted only from the start of the number, no kinds.
    if (!conn->hasTable(QStringLiteral("fincm"))) {
        // The test schema may lack the voucher table, so it is created when absent.
        ASSERT_TRUE(conn->exec(QStringLiteral("create table fincm (comp text, finm_no text)")));
    }
    ASSERT_TRUE(conn->exec(QStringLiteral("insert into fincm (comp, finm_no) values (?, ?)"),
                           {comp, QStringLiteral("XF261210009")}));
    ASSERT_TRUE(conn->exec(QStringLiteral("insert into fincm (comp, finm_no) values (?, ?)"),
                           {comp, QStringLiteral("F261210004")}))
        << conn->lastError().toStdString();
    NumberSource vouchers;
    vouchers.table = QStringLiteral("fincm");
    vouchers.numberColumn = QStringLiteral("finm_no");
    // Clearing the kind column drops the kind filter, so every voucher of the company counts.
    vouchers.kindColumn.clear();
    vouchers.comp = comp;
    // Only numbers that start with the stem count, so XF261210009 is ignored and the number after
    // F261210004 is 005.
    vouchers.stemAnywhere = false;
    const Expected<QString> v = nextNumber(*conn, vouchers, QStringLiteral("F261210"));
    ASSERT_TRUE(v) << v.message().toStdString();
    EXPECT_EQ(*v, QStringLiteral("F261210005"));

    // the login state's prefix and company
    resetGlobals();
    main_comp = comp;
    main_no_prefix = QStringLiteral("Q");
    // Without prefix and company arguments, nextDocumentNumber takes main_no_prefix and main_comp:
    // "Q" + 115 + "1212" + "001".
    const Expected<QString> r = nextDocumentNumber(*conn, QStringLiteral("訂購"), QStringLiteral("2026/12/12"));
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, QStringLiteral("Q1151212001"));
    resetGlobals();
}

// Several users save documents of one kind and day at once, each on a
// connection of its own, all starting from the number proposed when their
// document was begun: none is refused, none is lost, none shares a number.
TEST_P(NumberingDb, ConcurrentSavesGetDistinctNumbers)
{
    // 6 writers each save 12 documents: 72 saves in all, every one of which must end up as a
    // distinct stored row.
    constexpr int kWriters = 6;
    constexpr int kSaves = 12;
    const QString kind = QStringLiteral("銷貨");
    const QString stem = numberStem(QStringLiteral("R"), QStringLiteral("2006/03/10"));
    std::atomic<int> refused{0};
    std::atomic<int> renumbered{0};
    std::atomic<int> writes{0};
    std::vector<std::string> errors(kWriters);
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            // Each thread writes through a connection of its own. If it cannot open one, its saves
            // count as refused so that the test fails instead of passing quietly.
            std::unique_ptr<qdb::Connection> mine = db->connectAgain();
            if (!mine || !mine->isOpen()) {
                refused += kSaves;
                return;
            }
            const NumberSource source = NumberSource::document(kind, comp);
            for (int i = 0; i < kSaves; ++i) {
                // Proposals are read without a lock, so threads propose the same numbers and
                // saveNumbered has to settle the clashes.
                const Expected<QString> proposed = nextNumber(*mine, source, stem);
                const auto saved =
                    saveNumbered(*mine, source, proposed ? *proposed : QString(), stem, [&](const QString &n) {
                        // Counts every call of the write callback. Equality with 72 below shows
                        // that no write was made twice for one save.
                        ++writes;
                        const bool ok = mine->exec(QStringLiteral("insert into stock_m (comp, stock_type, stock_no, "
                                                                  "stock_name) values (?, ?, ?, ?)"),
                                                   {comp, kind, n, QStringLiteral("%1-%2").arg(w).arg(i)});
                        return ok ? Result() : Result::refused(mine->lastError());
                    });
                if (!saved) {
                    ++refused;
                    // Only thread w writes errors[w], so the vector needs no lock. The counters
                    // are shared and therefore atomic.
                    errors[w] = saved.message().toStdString();
                } else if (saved->renumbered) {
                    ++renumbered;
                }
            }
        });
    }
    // All threads are joined before any result is read.
    for (std::thread &t : writers)
        t.join();
    for (int w = 0; w < kWriters; ++w)
        EXPECT_TRUE(errors[w].empty()) << errors[w];
    EXPECT_EQ(refused.load(), 0);
    // under the lock no write meets a number stored meanwhile: none is tried twice
    EXPECT_EQ(writes.load(), kWriters * kSaves);
    EXPECT_EQ(
        conn->scalar(QStringLiteral("select count(*) from stock_m where comp = ? and stock_type = ?"), {comp, kind})
            .toInt(),
        kWriters * kSaves);
    EXPECT_EQ(
        conn->scalar(QStringLiteral("select count(distinct stock_name) from stock_m where comp = ?"), {comp}).toInt(),
        kWriters * kSaves);
    // the lock hands the numbers out in turn: one run without a gap
    EXPECT_EQ(next(kind, QStringLiteral("2006/03/10")), composeNumber(stem, kWriters * kSaves + 1));
}

// The lock is taken inside the save's transaction only.
TEST_P(NumberingDb, ClaimsNeedTheSaveTransaction)
{
    std::vector<NumberClaim> claims{{QStringLiteral("R950310001"), QStringLiteral("R950310")}};
    // Called without an open transaction, so the claim is refused with a non-empty message.
    const Result claimed = claimNumbers(*conn, NumberSource::document(QStringLiteral("銷貨"), comp), claims);
    EXPECT_FALSE(claimed);
    EXPECT_FALSE(claimed.message().isEmpty());
}

// Numbers of one save that are taken, or repeat each other, are renumbered
// within their stem; the first free number of the save keeps its place.
TEST_P(NumberingDb, ClaimsOfOneSave)
{
    const QString kind = QStringLiteral("銷貨");
    const NumberSource source = NumberSource::document(kind, comp);
    store(kind, QStringLiteral("R950310001"));
    std::vector<NumberClaim> claims{{QStringLiteral("R950310001"), QStringLiteral("R950310")},
                                    {QStringLiteral("R950310002"), QStringLiteral("R950310")},
                                    {QStringLiteral("R950310002"), QStringLiteral("R950310")},
                                    {QStringLiteral("X-1"), QStringLiteral("R950311")}};
    // claimNumbers runs inside the transaction it requires.
    qdb::Transaction transaction(*conn);
    const Result claimed = claimNumbers(*conn, source, claims);
    ASSERT_TRUE(claimed) << claimed.message().toStdString();
    // 001 is stored and 002 is kept by the next claim, so the first clash moves past both, to 003.
    EXPECT_EQ(claims[0].number, QStringLiteral("R950310003"));
    EXPECT_TRUE(claims[0].renumbered);
    EXPECT_EQ(claims[1].number, QStringLiteral("R950310002"));
    EXPECT_FALSE(claims[1].renumbered);
    // The repeated 002 is renumbered past 003, which the first claim now holds.
    EXPECT_EQ(claims[2].number, QStringLiteral("R950310004"));
    EXPECT_TRUE(claims[2].renumbered);
    // X-1 belongs to another stem and is not taken, so it is kept as typed.
    EXPECT_EQ(claims[3].number, QStringLiteral("X-1"));
    EXPECT_FALSE(claims[3].renumbered);
}

// A writer that takes no lock stores the number between the claim and the
// write: the save is tried again under the next number and reports it. (On
// SQLite no other writer can write while the save holds the write lock.)
TEST_P(NumberingDb, SaveIsTriedAgainAfterAWriterWithoutTheLock)
{
    // On SQLite the other connection could not write while the save holds the write lock, so the
    // clash cannot be staged there.
    if (GetParam() == qdb::Engine::SQLite)
        GTEST_SKIP() << "the save's write lock keeps every other writer out";
    const QString kind = QStringLiteral("銷貨");
    const NumberSource source = NumberSource::document(kind, comp);
    // A second connection that writes without taking the numbering lock.
    std::unique_ptr<qdb::Connection> other = db->connectAgain();
    const QString insert = QStringLiteral("insert into stock_m (comp, stock_type, stock_no) values (?, ?, ?)");
    int calls = 0;
    const Expected<NumberClaim> saved =
        saveNumbered(*conn, source, QStringLiteral("R950310001"), QStringLiteral("R950310"), [&](const QString &n) {
            if (++calls == 1) {
                // On the first call only, the other connection stores n just before this save
                // writes it. saveNumbered is then expected to call the write again under the next
                // number.
                EXPECT_TRUE(other->exec(insert, {comp, kind, n})) << other->lastError().toStdString();
            }
            return conn->exec(insert, {comp, kind, n}) ? Result() : Result::refused(conn->lastError());
        });
    ASSERT_TRUE(saved) << saved.message().toStdString();
    EXPECT_TRUE(saved->renumbered);
    EXPECT_EQ(saved->number, QStringLiteral("R950310002"));
    // Exactly two write calls: one clash followed by one success.
    EXPECT_EQ(calls, 2);
}
