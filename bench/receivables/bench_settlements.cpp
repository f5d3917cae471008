// One customer's settlement among 200,000 open sales: loading its 2,000
// open documents, allocating the money over them, saving (header, 2,000
// settlement rows, each document's paid and open amounts) and deleting
// it again, each through the settlement session as the window runs it.
// SQLite always; PostgreSQL too when QUELT_BENCH_PG names a scratch
// database of the server kind; its tables are replaced.

#include <benchmark/benchmark.h>

#include <chrono>

#include "common/globals.h"
#include "platform/db/connection.h"
#include "platform/sys/clock.h"
#include "receivables/settlementsession.h"
#include "../support/benchdatabase.h"

namespace {

const QString kComp = QStringLiteral("公司");
constexpr int kDocuments = 200000;
constexpr int kCustomers = 100; // C000 holds every 100th sale: 2,000
constexpr int kOpen = 100;      // each sale owes 100

// All the rows go in one transaction. Prepare::Reuse lets each loop run one prepared insert many
// times.
bool seed(qdb::Connection &conn)
{
    if (!conn.begin())
        return false;
    // The one currency row, 'NT$' at rate 1, which every sale names in stock_cash.
    conn.exec(QStringLiteral("insert into cuery (comp, cuery_no, cuery_num) values (?, 'NT$', 1)"), {kComp});
    for (int c = 0; c < kCustomers; ++c)
        conn.exec(
            QStringLiteral("insert into custom (comp, cus_no, cus_type, cus_name, cus_fname) values (?, ?, 'C', ?, ?)"),
            {kComp, QStringLiteral("C%1").arg(c, 3, 10, QLatin1Char('0')), QStringLiteral("客"),
             QStringLiteral("客戶")},
            qdb::Prepare::Reuse);
    // Numbers run S0000000 to S0199999, and dates cycle 2024/03/01 to 2024/03/28 in account month
    // 2024/03.
    for (int i = 0; i < kDocuments; ++i)
        conn.exec(
            QStringLiteral("insert into stock_m (comp, stock_type, stock_no, stock_date, stock_acctmon, stock_ip, "
                           "stock_cash, stock_cash1, stock_acct, stock_ar, stock_re, acct_type) "
                           "values (?, '銷貨', ?, ?, '2024/03', ?, 'NT$', 1, ?, ?, 0, 'ar')"),
            {kComp, QStringLiteral("S%1").arg(i, 7, 10, QLatin1Char('0')),
             QStringLiteral("2024/03/%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
             QStringLiteral("C%1").arg(i % kCustomers, 3, 10, QLatin1Char('0')), kOpen, kOpen},
            qdb::Prepare::Reuse);
    if (!conn.commit())
        return false;
    // Run after the commit, so the planner has statistics before any timed query.
    conn.exec(QStringLiteral("analyze"));
    return true;
}

void settle(benchmark::State &state, bool pg)
{
    // A null target means there is nothing to run on, and the benchmark ends without iterations.
    const qbench::BenchTarget *t = qbench::benchTarget(state, pg, seed);
    if (!t)
        return;
    // Globals the session reads: the company, the prefix for new settlement numbers, the amount
    // format and the user.
    main_comp = kComp;
    main_no_prefix = QStringLiteral("R");
    main_amt_fmt = QStringLiteral("%.0f");
    main_user_no = QStringLiteral("bench");
    main_user_name = QStringLiteral("測試");
    qsys::setFixedNow(QDateTime(QDate(2024, 3, 31), QTime(9, 0)));
    qdb::Connection conn;
    if (!conn.open(t->connectionString)) {
        state.SkipWithError("no connection");
        return;
    }
    const int documents = kDocuments / kCustomers;
    double loadMs = 0, allocateMs = 0, saveMs = 0, deleteMs = 0;
    int rounds = 0;
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    // Each round builds a fresh session. Opening the list, adding the settlement, choosing the
    // party and entering the cash all happen before `start`, so they are not timed.
    for (auto _ : state) {
        quelt::SettlementSession session(conn, QStringLiteral("應收"));
        session.openList();
        if (!session.addNew() || !session.setParty(QStringLiteral("C000"))) {
            state.SkipWithError("no new settlement");
            break;
        }
        // Enough for all but the last document, which keeps 50 open.
        session.header().fieldByName(QStringLiteral("acct_cash")).setText(QString::number(documents * kOpen - 50));
        const auto start = Clock::now();
        const quelt::Result loaded = session.load({});
        const auto afterLoad = Clock::now();
        const quelt::Result allocated = session.allocate();
        const auto afterAllocate = Clock::now();
        const quelt::SettlementSession::Saved saved = session.save();
        const auto afterSave = Clock::now();
        const quelt::Result removed = session.remove();
        const auto afterDelete = Clock::now();
        // Any failed step, or documents still held after remove, stops the run. Otherwise a round
        // could time a partial settlement.
        if (!loaded || !allocated || !saved.result || !removed || session.documents().recordCount() != 0) {
            state.SkipWithError("settlement failed");
            break;
        }
        loadMs += ms(start, afterLoad);
        allocateMs += ms(afterLoad, afterAllocate);
        saveMs += ms(afterAllocate, afterSave);
        deleteMs += ms(afterSave, afterDelete);
        state.SetIterationTime(std::chrono::duration<double>(afterDelete - start).count());
        ++rounds;
    }
    // The per-phase counters are averages over finished rounds. The guard avoids dividing by zero
    // when the first round failed.
    if (rounds > 0) {
        state.counters["load_ms"] = loadMs / rounds;
        state.counters["allocate_ms"] = allocateMs / rounds;
        state.counters["save_ms"] = saveMs / rounds;
        state.counters["delete_ms"] = deleteMs / rounds;
    }
    qsys::clearFixedNow();
}

} // namespace

// Three rounds per database. The PostgreSQL case only has a target when one is configured.
BENCHMARK_CAPTURE(settle, SQLite, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(settle, PostgreSQL, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
