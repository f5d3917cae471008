// Numbered saves per second with 1, 4 and 8 writers, each on a connection of
// its own, all numbering documents of one kind and day through
// quelt::saveNumbered (the numbering lock, the free-number test, the write);
// and the next number of a day holding 10, 500 or 5000 documents among a
// year of history (quelt::nextNumber alone, nothing written), beside its
// floor (floor:1), the day's highest number read bare from the index.
// SQLite always; PostgreSQL too when QUELT_BENCH_PG holds a connection string
// of the server kind ("Provider=SQLOLEDB.1;Password=..;User ID=..;
// Initial Catalog=..;Data Source=host,port;") naming a scratch database.

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "common/numbering.h"
#include "platform/db/connection.h"

namespace {

// Each writer saves 40 documents a run, so 8 writers count 320 items a run.
constexpr int kSavesPerWriter = 40;
const QString kComp = QStringLiteral("公司");
const QString kKind = QStringLiteral("銷貨");
// Every writer numbers under this one stem, so all of them compete for the same next number.
const QString kStem = QStringLiteral("R1150310");

// Keeps the temporary directory alive as long as the connection string that points into it.
struct Target {
    QTemporaryDir dir;
    QString connectionString;
};

Target &sqliteTarget()
{
    // Built once per process on first use. The single SQLite file and its empty stock_m table are
    // shared by every SQLite case.
    static Target t = [] {
        Target target;
        const QString path = target.dir.filePath(QStringLiteral("basedb.db"));
        qdb::Connection conn;
        conn.openSqlite(path, true);
        conn.exec(QStringLiteral("create table stock_m (comp text default '' not null, stock_type text "
                                 "default '' not null, stock_no text default '' not null, stock_name text "
                                 "default '', primary key (comp, stock_type, stock_no))"));
        // The connection string names the file, and qdb::Connection::open accepts it alongside
        // server strings.
        target.connectionString = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path;
        return target;
    }();
    return t;
}

// A year of sales (kHistoryDays days of 100) and three days of 10, 500 and
// 5000 in `stock_hist`, keyed as stock_m is.
constexpr int kHistoryDays = 360;
const QString kHistoryTable = QStringLiteral("stock_hist");

// Uses 28-day months, so day 30 gives R1140203 and all 360 days get distinct stems. Their R114
// prefix never meets the R115 stems of countStem.
QString dayStem(int day)
{
    return QStringLiteral("R114%1%2")
        .arg(1 + day / 28, 2, 10, QLatin1Char('0'))
        .arg(1 + day % 28, 2, 10, QLatin1Char('0'));
}

// Gives each measured day size its own stem. Counts between bands fall to the next larger one.
QString countStem(int count)
{
    return count <= 10    ? QStringLiteral("R1151229")
           : count <= 500 ? QStringLiteral("R1151230")
                          : QStringLiteral("R1151231");
}

// Drops the table first, so a rerun against a server database starts from exactly 36,000 history
// rows plus 5,510 rows for the measured days.
bool seedHistory(qdb::Connection &conn)
{
    conn.exec(QStringLiteral("drop table if exists stock_hist"));
    if (!conn.exec(QStringLiteral("create table stock_hist (comp varchar(40) default '' not null, stock_type "
                                  "varchar(20) default '' not null, stock_no varchar(20) default '' not null, "
                                  "primary key (comp, stock_type, stock_no))")))
        return false;
    qdb::Transaction transaction(conn);
    const QString insert = QStringLiteral("insert into stock_hist (comp, stock_type, stock_no) values (?, ?, ?)");
    auto add = [&](const QString &stem, int count) {
        for (int i = 1; i <= count; ++i)
            conn.exec(insert, {kComp, kKind, quelt::composeNumber(stem, i)}, qdb::Prepare::Reuse);
    };
    for (int day = 0; day < kHistoryDays; ++day)
        add(dayStem(day), 100);
    for (const int count : {10, 500, 5000})
        add(countStem(count), count);
    if (!transaction.commit())
        return false;
    // On PostgreSQL only the new table is analysed; SQLite analyses the whole file.
    return conn.exec(conn.engine() == qdb::Engine::PostgreSQL ? QStringLiteral("analyze stock_hist")
                                                              : QStringLiteral("analyze"));
}

void nextNumbers(benchmark::State &state, const QString &cs)
{
    // Keyed by connection string, so the six argument combinations of an engine share one seeding.
    static QStringList seeded; // each engine's history once a run
    qdb::Connection conn;
    if (!conn.open(cs) || (!seeded.contains(cs) && !seedHistory(conn))) {
        state.SkipWithError("history not written");
        return;
    }
    seeded << cs;
    quelt::NumberSource source = quelt::NumberSource::document(kKind, kComp);
    // Takes the document kind's numbering but points it at the history table, so lookups read the
    // seeded days.
    source.table = kHistoryTable;
    const int count = int(state.range(0));
    const QString stem = countStem(count);
    // The day holds numbers 1 to count, so count 500 expects composeNumber(R1151230, 501).
    const QString expected = quelt::composeNumber(stem, count + 1);
    const bool floor = state.range(1) != 0;
    for (auto _ : state) {
        // The ':' bound sorts right after '9', so the range takes the stem followed by any
        // character from '0' to '9' and upward to ':'.
        if (floor) {
            // the floor: the day's highest number as one bare indexed read
            benchmark::DoNotOptimize(
                conn.scalar(QStringLiteral("select max(stock_no) from stock_hist where comp = ? and stock_type = ? and "
                                           "stock_no >= ? and stock_no < ?"),
                            {kComp, kKind, stem, QString(stem + QLatin1Char(':'))}));
            continue;
        }
        // A missing result or any other number ends the case, so a figure only stands for correct
        // answers.
        const auto next = quelt::nextNumber(conn, source, stem);
        if (!next || *next != expected) {
            state.SkipWithError("wrong next number");
            return;
        }
    }
}

bool preparePg(const QString &cs)
{
    qdb::Connection conn;
    if (!conn.open(cs))
        return false;
    conn.exec(QStringLiteral("drop table if exists stock_m"));
    return conn.exec(QStringLiteral("create table stock_m (comp text default '' not null, stock_type text "
                                    "default '' not null, stock_no text default '' not null, stock_name text "
                                    "default '', primary key (comp, stock_type, stock_no))"));
}

void runWriters(benchmark::State &state, const QString &cs)
{
    const int writers = int(state.range(0));
    std::atomic<int> failed{0};
    for (auto _ : state) {
        {
            // Empties stock_m before each run, so every run numbers from an empty day and runs are
            // comparable.
            qdb::Connection conn;
            conn.open(cs);
            conn.exec(QStringLiteral("delete from stock_m"));
        }
        // Each writer opens its connection on its own thread; the clock runs
        // from the moment all are open until the last save is written.
        std::atomic<int> ready{0};
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int w = 0; w < writers; ++w) {
            threads.emplace_back([&, w] {
                qdb::Connection conn;
                conn.open(cs);
                // Counts the writer as ready only after its connection is open, so opening stays
                // off the clock.
                ++ready;
                while (!go.load())
                    std::this_thread::yield();
                const quelt::NumberSource source = quelt::NumberSource::document(kKind, kComp);
                for (int i = 0; i < kSavesPerWriter; ++i) {
                    // The proposal may already be taken by another writer. saveNumbered receives
                    // it along with the stem and hands the callback the number actually used.
                    const auto proposed = quelt::nextNumber(conn, source, kStem);
                    const auto saved = quelt::saveNumbered(
                        conn, source, proposed ? *proposed : QString(), kStem, [&](const QString &n) {
                            const bool ok =
                                conn.exec(QStringLiteral("insert into stock_m (comp, stock_type, stock_no, stock_name) "
                                                         "values (?, ?, ?, ?)"),
                                          {kComp, kKind, n, QStringLiteral("%1-%2").arg(w).arg(i)});
                            // A failed insert returns refused with the connection's error, so
                            // saveNumbered sees the failure.
                            return ok ? quelt::Result() : quelt::Result::refused(conn.lastError());
                        });
                    // Failures accumulate over all runs and writers and are reported once as the
                    // failed counter.
                    if (!saved)
                        ++failed;
                }
            });
        }
        while (ready.load() < writers)
            std::this_thread::yield();
        // Starts the clock only after every writer is connected, then releases all of them at
        // once.
        const auto start = std::chrono::steady_clock::now();
        go = true;
        for (std::thread &t : threads)
            t.join();
        // Manual time replaces the library's own timing, which would also include the unmeasured
        // setup.
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * writers * kSavesPerWriter);
    state.counters["failed"] = failed.load();
}

void BM_SavesWithNumbers_SQLite(benchmark::State &state)
{
    runWriters(state, sqliteTarget().connectionString);
}
BENCHMARK(BM_SavesWithNumbers_SQLite)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_SavesWithNumbers_PostgreSQL(benchmark::State &state)
{
    const QString cs = qEnvironmentVariable("QUELT_BENCH_PG");
    // An empty variable or an unreachable server skips the case instead of failing it.
    if (cs.isEmpty() || !preparePg(cs)) {
        state.SkipWithError("QUELT_BENCH_PG names no reachable server database");
        return;
    }
    runWriters(state, cs);
}
BENCHMARK(BM_SavesWithNumbers_PostgreSQL)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_NextNumber_SQLite(benchmark::State &state)
{
    nextNumbers(state, sqliteTarget().connectionString);
}
// Three day sizes times floor on or off give six cases.
BENCHMARK(BM_NextNumber_SQLite)
    ->ArgsProduct({{10, 500, 5000}, {0, 1}})
    ->ArgNames({"day", "floor"})
    ->Unit(benchmark::kMicrosecond);

void BM_NextNumber_PostgreSQL(benchmark::State &state)
{
    const QString cs = qEnvironmentVariable("QUELT_BENCH_PG");
    // Only an empty variable is caught here; nextNumbers reports a failed connection itself.
    if (cs.isEmpty()) {
        state.SkipWithError("QUELT_BENCH_PG names no reachable server database");
        return;
    }
    nextNumbers(state, cs);
}
BENCHMARK(BM_NextNumber_PostgreSQL)
    ->ArgsProduct({{10, 500, 5000}, {0, 1}})
    ->ArgNames({"day", "floor"})
    ->Unit(benchmark::kMicrosecond);

} // namespace
