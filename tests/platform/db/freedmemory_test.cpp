#include "platform/db/freedmemory.h"

#include <QCoreApplication>
#include <QProcess>

#include "platform/db/connection.h"
#include "platform/db/dataset.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>

#include "support/testdb.h"

namespace {

constexpr std::size_t kMegabyte = std::size_t(1) << 20, kGigabyte = kMegabyte << 10;

TEST(FreedMemory, TheBoundIsAShareOfTheMachineWithinLimits)
{
    struct Case {
        std::size_t physical, bound;
    };
    const Case cases[] = {
        {0, 64 * kMegabyte},
        {512 * kMegabyte, 64 * kMegabyte},
        {2 * kGigabyte, 128 * kMegabyte},
        {8 * kGigabyte, 512 * kMegabyte},
        {16 * kGigabyte, kGigabyte},
        {24 * kGigabyte, kGigabyte},
        {256 * kGigabyte, kGigabyte},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qdb::freedMemoryBound(c.physical), c.bound) << c.physical / kMegabyte << " MB";
}

/// What malloc holds from the system: its heaps and its own blocks.
std::size_t heldFromTheSystem()
{
    const struct mallinfo2 info = mallinfo2();
    return info.arena + info.hblkhd;
}

constexpr char kFreshProcess[] = "QUELT_TEST_FRESH_PROCESS";

/// True in a process of this program started by freshProcessPassed().
bool inTheFreshProcess()
{
    return qEnvironmentVariableIsSet(kFreshProcess);
}

/// Runs the current test again alone, in a new process of this program, so
/// that no connection made by another test before it has set malloc
/// already; whether it passed there (its output in the failure otherwise).
bool freshProcessPassed()
{
    const ::testing::TestInfo &test = *::testing::UnitTest::GetInstance()->current_test_info();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kFreshProcess), QStringLiteral("1"));
    environment.remove(QStringLiteral("GTEST_OUTPUT"));
    QProcess fresh;
    fresh.setProcessEnvironment(environment);
    fresh.setProcessChannelMode(QProcess::MergedChannels);
    fresh.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2")
                     .arg(QString::fromUtf8(test.test_suite_name()), QString::fromUtf8(test.name()))});
    const bool finished = fresh.waitForFinished(-1);
    const QByteArray output = fresh.readAll();
    const bool passed = finished && fresh.exitStatus() == QProcess::NormalExit && fresh.exitCode() == 0
                        && output.contains("[  PASSED  ] 1 test.");
    EXPECT_TRUE(passed) << output.toStdString();
    return passed;
}

// In a process where nothing was made before, a connection alone sets
// malloc: a block under 32 MB comes from the heap and, freed, stays there
// (glibc's own thresholds would give it its own block and return it).
TEST(FreedMemory, AConnectionSetsItOnceForTheProcessWithThisMachinesBound)
{
    if (!inTheFreshProcess()) {
        if (!qdb::keepFreedMemory().applied)
            GTEST_SKIP() << "malloc is not glibc's own in this build";
        freshProcessPassed();
        return;
    }
    const qdb::Connection connection;
    const std::size_t before = heldFromTheSystem();
    const std::size_t size = 24 * kMegabyte;
    char *volatile block = static_cast<char *>(std::malloc(size));
    ASSERT_NE(block, nullptr);
    for (std::size_t at = 0; at < size; at += 4096)
        block[at] = 1;
    const std::size_t holding = heldFromTheSystem();
    std::free(block);
    EXPECT_GE(heldFromTheSystem(), before + size) << "held " << before << ", with the block " << holding;

    const qdb::FreedMemorySetting &set = qdb::keepFreedMemory();
    EXPECT_TRUE(set.applied);
    EXPECT_EQ(&qdb::keepFreedMemory(), &set);
    EXPECT_EQ(set.bound, qdb::freedMemoryBound(std::size_t(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE)));
    EXPECT_LE(set.bound, kGigabyte);
    EXPECT_EQ(set.ownBlocksFrom, 32 * kMegabyte);
}

/// The pages the process has had to be given so far (minor faults).
long pagesFaultedIn()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

class FreedMemoryTest : public ::testing::TestWithParam<qdb::Engine> {};

// A read larger than glibc's own sliding keeps (64 MB at most): freed, its
// memory stays in the process, and the same read again finds its pages
// there instead of having them faulted in anew. Run alone in a process of
// its own: there the connection alone has set malloc.
TEST_P(FreedMemoryTest, TheRowsOfAFreedReadStayForTheNextRead)
{
    if (!inTheFreshProcess()) {
        if (!qdb::keepFreedMemory().applied)
            GTEST_SKIP() << "malloc is not glibc's own in this build";
        if (qdb::keepFreedMemory().bound < 256 * kMegabyte)
            GTEST_SKIP() << "this machine keeps less than the read";
        freshProcessPassed();
        return;
    }
    qtest::TestDatabase db(GetParam(), false);
    qdb::Connection &conn = db.connection();
    ASSERT_TRUE(conn.exec(QStringLiteral("create table wide (k integer primary key, txt varchar(700))")));
    ASSERT_TRUE(conn.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n "
                                         "where i < 120000) insert into wide (k, txt) "
                                         "select i, cast(? as varchar(700)) || cast(i as varchar(10)) from n"),
                          {QString(600, QLatin1Char('x'))}))
        << conn.lastError().toStdString();
    const auto read = [&conn] {
        qdb::Dataset rows(&conn);
        rows.setSql(QStringLiteral("select k, txt from wide order by k"));
        EXPECT_TRUE(rows.open() && rows.fetchAll()) << rows.lastError().toStdString();
        EXPECT_EQ(rows.recordCount(), 120000);
        return heldFromTheSystem();
    };
    const auto faultsOf = [](const auto &action) {
        const long before = pagesFaultedIn();
        action();
        return pagesFaultedIn() - before;
    };
    malloc_trim(0); // nothing freed before is left to serve the read
    const std::size_t before = heldFromTheSystem();
    std::size_t reading = 0;
    const long faultedFirst = faultsOf([&] { reading = read(); });
    const std::size_t freed = heldFromTheSystem();
    const long faultedAgain = faultsOf(read);
    // Asked only now: the connection alone has set what is tried here.
    if (!qdb::keepFreedMemory().applied)
        GTEST_SKIP() << "malloc is not glibc's own in this build";
    if (qdb::keepFreedMemory().bound < 256 * kMegabyte)
        GTEST_SKIP() << "this machine keeps less than the read";
    ASSERT_GT(reading, before + 96 * kMegabyte) << "the read is smaller than what glibc keeps of itself";
    EXPECT_GE(freed, reading - (reading - before) / 10) << "the freed rows went back to the system";
    EXPECT_LT(faultedAgain, faultedFirst / 4) << "the read again had its pages faulted in anew";
}

QUELT_INSTANTIATE_ENGINES(FreedMemoryTest);

} // namespace
