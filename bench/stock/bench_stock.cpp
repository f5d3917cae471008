// Stock counts and transfers without a window.
//   CountLoadAll: a count's "載入全部產品" - the book stock of 5,000
//   products summed over 500,000 movement lines and a count line appended
//   per product in the session.
//   TransferSave: a new 500-line transfer saved through the session (lines,
//   mirror rows and serial twins in one transaction), then deleted.
//   BulkUpdate/Quantities: one statement changing the quantity of 5,000
//   lines (100 documents of 50 lines over 5,000 products and both
//   warehouses), the running balance kept by the triggers; time per line.
//   BulkUpdate/OtherColumn: the same lines' sold quantity, which moves no
//   stock.
// SQLite always; PostgreSQL too when QUELT_BENCH_PG names a scratch
// database of the server kind; its tables are replaced.

#include <benchmark/benchmark.h>

#include "common/dockind.h"
#include "common/globals.h"
#include "documents/documentsession.h"
#include "stock/stockbook.h"
#include "../support/benchdatabase.h"
#include "../support/benchlogin.h"

namespace {

const QString kComp = QStringLiteral("公司");
const QString kStore = QStringLiteral("總倉");
const QString kShop = QStringLiteral("門市");
constexpr int kProducts = 5000;
constexpr int kLines = 500000;

// Gives product code i padded to five digits, so 7 becomes P00007. The seed's SQL builds the same
// codes from 100000 + i, so items and lines match.
QString product(int i)
{
    return QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0'));
}

// Seeds a company, two warehouses, a currency and 5,000 items, then 500,000 purchase lines in one
// transaction. Line i falls in document H plus i / 50 padded to seven digits, with serial i % 50 +
// 1 and product i % 5,000. For example, i = 5123 gives H0000102, serial 024, P00123, stock_num 2
// (every fourth line is -1) and the main warehouse. Each block of 5,000 lines whose block number
// is 0 mod 10 goes to the shop, so every product has lines in both warehouses.
bool seed(qdb::Connection &conn)
{
    conn.exec(QStringLiteral("insert into company (comp_name, comp_cur, comp_K) values (?, 'NT$', 1)"), {kComp});
    for (const QString &store : {kStore, kShop})
        conn.exec(QStringLiteral("insert into store (comp, store_no) values (?, ?)"), {kComp, store});
    conn.exec(QStringLiteral("insert into cuery (comp, cuery_no, cuery_num) values (?, 'NT$', 1)"), {kComp});
    if (!conn.begin())
        return false;
    for (int i = 0; i < kProducts; ++i)
        conn.exec(QStringLiteral("insert into item (comp, item_no, item_name, item_cost) values (?, ?, '品', 10)"),
                  {kComp, product(i)});
    // One statement, so that seeding costs seconds, not minutes, on the server.
    conn.exec(QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < ?) "
                             "insert into stock_item (comp, stock_type, stock_no, stock_sn, stock_date, item_no, "
                             "item_q, stock_num, stock_store, rec_type) "
                             "select ?, '進貨', 'H' || substr(cast(10000000 + i / 50 as text), 2), "
                             "substr(cast(1000 + i % 50 + 1 as text), 2), '2024/01/01', "
                             "'P' || substr(cast(100000 + i % ? as text), 2), 1, "
                             "case when i % 4 = 0 then -1.0 else 2.0 end, "
                             "case when (i / ?) % 10 = 0 then ? else ? end, 'S' from n"),
              {kLines - 1, kComp, kProducts, kProducts, kShop, kStore});
    if (!conn.commit())
        return false;
    // Runs after the commit so that the timed statements are planned with the seeded row counts.
    conn.exec(QStringLiteral("analyze"));
    return true;
}

// Sets the login to the company and main warehouse for the session-based benchmarks. BulkUpdate
// skips it because it runs plain SQL.
void login()
{
    qbench::logIn(kComp, kStore);
}

void CountLoadAll(benchmark::State &state, bool pg)
{
    qbench::BenchTarget *t = qbench::benchTarget(state, pg, seed);
    if (!t)
        return;
    login();
    qdb::Connection conn;
    conn.open(t->connectionString);
    for (auto _ : state) {
        // Makes a fresh count each iteration. cancel() ends it without save(), so every round
        // starts from the same seeded lines.
        quelt::DocumentSession count(conn, *quelt::findDocKind(quelt::kind::stockCount));
        if (!count.addNew().ok()) {
            state.SkipWithError("no count");
            return;
        }
        quelt::stock::StockScope scope;
        scope.comp = kComp;
        scope.store = kStore;
        scope.date = QStringLiteral("2024/05/17");
        // Nine blocks in ten put all 5,000 products in the main warehouse, so exactly 5,000 groups
        // are expected for it.
        const auto groups = quelt::stock::bookStock(conn, scope);
        if (!groups || groups->size() != size_t(kProducts)) {
            state.SkipWithError("book stock");
            return;
        }
        qdb::Dataset &lines = count.lines();
        // The 5,000 appends run between disableControls and enableControls, and the two calls must
        // stay paired.
        lines.disableControls();
        for (const quelt::stock::StockGroup &g : *groups) {
            lines.append();
            lines.fieldByName(QStringLiteral("item_no")).setValue(g.itemNo);
            lines.fieldByName(QStringLiteral("item_q")).setValue(g.quantity);
            lines.fieldByName(QStringLiteral("item_q2")).setValue(0.0);
            lines.fieldByName(QStringLiteral("stock_num")).setValue(-g.quantity);
            lines.post();
        }
        lines.enableControls();
        count.cancel();
    }
}

void TransferSave(benchmark::State &state, bool pg)
{
    qbench::BenchTarget *t = qbench::benchTarget(state, pg, seed);
    if (!t)
        return;
    login();
    qdb::Connection conn;
    conn.open(t->connectionString);
    for (auto _ : state) {
        quelt::DocumentSession transfer(conn, *quelt::findDocKind(quelt::kind::stockTransfer));
        // addNew and line entry run with timing paused, so only save() is measured.
        state.PauseTiming();
        if (const quelt::Result started = transfer.addNew(); !started.ok()) {
            state.SkipWithError(started.message().toStdString().c_str());
            return;
        }
        transfer.header().fieldByName(QStringLiteral("stock_store")).setValue(kShop);
        transfer.header().fieldByName(QStringLiteral("stock_store1")).setValue(kStore);
        qdb::Dataset &lines = transfer.lines();
        // Enters products P00000 to P00499, each of which has seeded stock.
        for (int i = 0; i < 500; ++i) {
            lines.append();
            lines.fieldByName(QStringLiteral("item_no")).setValue(product(i));
            lines.fieldByName(QStringLiteral("item_q")).setValue(3.0);
            lines.post();
        }
        state.ResumeTiming();
        const quelt::DocumentSession::Saved saved = transfer.save();
        if (!saved.result.ok()) {
            state.SkipWithError(saved.result.message().toStdString().c_str());
            return;
        }
        state.PauseTiming();
        // The delete is also untimed, and it keeps the database from growing by a transfer each
        // round.
        if (const quelt::Result removed = transfer.remove(); !removed.ok()) {
            state.SkipWithError(removed.message().toStdString().c_str());
            return;
        }
        state.ResumeTiming();
    }
}

enum class BulkChange { Quantities, OtherColumn };

void BulkUpdate(benchmark::State &state, bool pg, BulkChange change)
{
    qbench::BenchTarget *t = qbench::benchTarget(state, pg, seed);
    if (!t)
        return;
    qdb::Connection conn;
    conn.open(t->connectionString);
    constexpr int kDocuments = 100;
    // Quantities negates stock_num, so a range updated twice is back at its seeded values.
    // OtherColumn changes item_q2 alone.
    const QString sql =
        change == BulkChange::Quantities
            ? QStringLiteral("update stock_item set stock_num = -stock_num where comp = ? "
                             "and stock_type = '進貨' "
                             "and stock_no between ? and ?")
            : QStringLiteral(
                "update stock_item set item_q2 = coalesce(item_q2, 0) + 1 where comp = ? and stock_type = '進貨' "
                "and stock_no between ? and ?");
    int round = 0;
    for (auto _ : state) {
        // Another hundred documents each round, so no round finds its pages warm from the last.
        const int first = round++ * kDocuments % (kLines / 50 - kDocuments);
        // The fixed seven-digit padding makes the text range between select exactly those 100
        // documents, which is 5,000 lines, the count checked below.
        if (!conn.exec(sql, {kComp, QStringLiteral("H%1").arg(first, 7, 10, QLatin1Char('0')),
                             QStringLiteral("H%1").arg(first + kDocuments - 1, 7, 10, QLatin1Char('0'))})
            || conn.affectedRows() != kDocuments * 50) {
            state.SkipWithError(conn.lastError().toStdString().c_str());
            return;
        }
    }
    // Counts 5,000 lines per iteration as a rate and inverts it, so the counter reads time per
    // line.
    state.counters["per_line"] = benchmark::Counter(kDocuments * 50, benchmark::Counter::kIsIterationInvariantRate
                                                                         | benchmark::Counter::kInvert);
}

} // namespace

// Real time is used because on PostgreSQL the work runs in the server process, outside this
// process's CPU time.
BENCHMARK_CAPTURE(BulkUpdate, SQLite_Quantities, false, BulkChange::Quantities)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BulkUpdate, PostgreSQL_Quantities, true, BulkChange::Quantities)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BulkUpdate, SQLite_OtherColumn, false, BulkChange::OtherColumn)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BulkUpdate, PostgreSQL_OtherColumn, true, BulkChange::OtherColumn)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(CountLoadAll, SQLite, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CountLoadAll, PostgreSQL, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TransferSave, SQLite, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TransferSave, PostgreSQL, true)->Unit(benchmark::kMillisecond);
