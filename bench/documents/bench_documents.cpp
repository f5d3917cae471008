// The sale and purchase editor's save and delete, and stock on hand.
//   Save/Delete: a 50-line purchase receipt under the moving-average cost
//   rule (each line reads the stock sums and writes the product cost) and a
//   50-line sale, saved and then deleted through the editor, against a
//   database already holding 100,000 lines.
//   Receipt: a 50-line new-goods receipt of which 10 lines name products
//   the company lacks (the save adds them), under the moving average, saved
//   and deleted against the same 100,000 lines.
//   OnHand: the stock on hand of one product and of all products over
//   1,000,000 movement lines.
// SQLite always; PostgreSQL too when QUELT_BENCH_PG names a scratch
// database of the server kind ("Provider=SQLOLEDB.1;Password=..;User ID=..;
// Initial Catalog=..;Data Source=host,port;"); its tables are replaced.

#include <benchmark/benchmark.h>

#include <chrono>

#include "common/globals.h"
#include "documents/newgoodsreceiptwindow.h"
#include "documents/tradedocumentwindow.h"
#include "platform/db/connection.h"
#include "../support/benchdatabase.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/recordtoolbar.h"

namespace {

const QString kComp = QStringLiteral("公司");
constexpr int kProducts = 1000;

QString product(int i)
{
    return QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0'));
}

// Movement lines spread over the products, one document per 50 lines.
bool seedLines(qdb::Connection &conn, int from, int count)
{
    if (!conn.begin())
        return false;
    for (int i = from; i < from + count; ++i) {
        const QString kind = i % 3 ? QStringLiteral("銷貨") : QStringLiteral("進貨");
        conn.exec(QStringLiteral("insert into stock_item (comp, stock_type, stock_no, stock_sn, stock_date, item_no, "
                                 "item_q, item_p, item_cost, stock_num, stock_store, rec_type) "
                                 "values (?, ?, ?, ?, '2020/01/01', ?, 1, 10, 10, ?, '總倉', 'S')"),
                  {kComp, kind, QStringLiteral("H%1").arg(i / 50, 7, 10, QLatin1Char('0')),
                   QStringLiteral("%1").arg(i % 50 + 1, 3, 10, QLatin1Char('0')), product(i % kProducts),
                   i % 3 ? -1.0 : 2.0});
    }
    return conn.commit();
}

bool seed(qdb::Connection &conn)
{
    conn.exec(QStringLiteral("insert into company (comp_name, comp_cur, comp_K) values (?, 'NT$', 1)"), {kComp});
    conn.exec(QStringLiteral("insert into store (comp, store_no) values (?, '總倉')"), {kComp});
    conn.exec(QStringLiteral("insert into cuery (comp, cuery_no, cuery_num) values (?, 'NT$', 1)"), {kComp});
    conn.exec(QStringLiteral("insert into custom (comp, cus_type, cus_no, cus_name) values (?, 'C', 'C001', '客')"), {kComp});
    conn.exec(QStringLiteral("insert into custom (comp, cus_type, cus_no, cus_name) values (?, 'S', 'S001', '商')"), {kComp});
    conn.begin();
    for (int i = 0; i < kProducts; ++i)
        conn.exec(QStringLiteral("insert into item (comp, item_no, item_name, item_p0, item_cost, item_open) "
                                 "values (?, ?, '品', 100, 10, 'Y')"),
                  {kComp, product(i)});
    conn.commit();
    return true;
}

// The run's database on that engine, grown to at least `lines` movement
// lines; nullptr (the benchmark skipped) when it cannot be.
qbench::BenchTarget *target(benchmark::State &state, bool pg, int lines)
{
    static int seeded[2] = {0, 0};
    qbench::BenchTarget *t = qbench::benchTarget(state, pg, seed);
    if (!t)
        return nullptr;
    qdb::Connection conn;
    bool ok = conn.open(t->connectionString);
    for (int &n = seeded[pg]; ok && n < lines;) {
        ok = seedLines(conn, n, 50000);
        if (ok)
            n += 50000;
    }
    if (!ok) {
        state.SkipWithError("no database");
        return nullptr;
    }
    conn.exec(QStringLiteral("analyze"));
    return t;
}

void login()
{
    main_comp = kComp;
    main_user_name = QStringLiteral("測");
    main_user_store = QStringLiteral("總倉");
    main_no_prefix = QStringLiteral("R");
    main_qty_fmt = main_price_fmt = main_amt_fmt = QStringLiteral("%.2f");
    main_tax_rate = QStringLiteral("0.05");
    main_cost_method = QStringLiteral("2");
    main_price_order = QStringLiteral("2");
    main_below_cost = main_below_stock = QStringLiteral("Y");
    main_u_add = main_u_save = main_u_delete = main_u_lock = main_u_cost = true;
}

struct Timings {
    double saveSeconds = 0;
    double deleteSeconds = 0;
    int rounds = 0;
};

// Each round: a new document for `party` with the lines `fill` adds, saved
// and deleted again through the editor; the round's time is both.
template <class Fill>
Timings timeSaveAndDelete(benchmark::State &state, TradeDocumentWindow &w, qui::MessageScript &script,
                          const QString &party, Fill fill)
{
    Timings t;
    for (auto _ : state) {
        if (w.mode() != TradeDocumentWindow::Mode::Add)
            w.addRecord();
        w.header().fieldByName(QStringLiteral("stock_ip")).setText(party);
        fill();
        const auto start = std::chrono::steady_clock::now();
        w.save();
        const auto saved = std::chrono::steady_clock::now();
        script.answer(QMessageBox::Yes);
        w.deleteRecord();
        const auto deleted = std::chrono::steady_clock::now();
        t.saveSeconds += std::chrono::duration<double>(saved - start).count();
        t.deleteSeconds += std::chrono::duration<double>(deleted - saved).count();
        state.SetIterationTime(std::chrono::duration<double>(deleted - start).count());
        ++t.rounds;
    }
    state.counters["save_ms"] = t.saveSeconds * 1000 / t.rounds;
    state.counters["delete_ms"] = t.deleteSeconds * 1000 / t.rounds;
    return t;
}

void saveAndDelete(benchmark::State &state, bool pg, const QString &kind, const QString &name, int lineCount)
{
    qbench::BenchTarget *t = target(state, pg, 100000);
    if (!t)
        return;
    login();
    Connections dm;
    dm.connectMain(t->connectionString);
    qui::MessageScript script;
    main_stock_type = kind;
    TradeDocumentWindow w(nullptr, name);
    w.setUp();
    const QString party = kind == QStringLiteral("進貨") ? QStringLiteral("S001") : QStringLiteral("C001");
    const Timings timings = timeSaveAndDelete(state, w, script, party, [&] {
        for (int i = 0; i < lineCount; ++i)
            w.addLine(product(i * 7 % kProducts));
    });
    state.counters["save_ms_per_line"] = timings.saveSeconds * 1000 / timings.rounds / lineCount;
}

void receipt(benchmark::State &state, bool pg)
{
    qbench::BenchTarget *t = target(state, pg, 100000);
    if (!t)
        return;
    login();
    Connections dm;
    dm.connectMain(t->connectionString);
    qui::MessageScript script;
    main_stock_type = QStringLiteral("進貨");
    NewGoodsReceiptWindow w(nullptr);
    w.setUp();
    constexpr int kLines = 50, kNew = 10;
    static int round = 0;
    timeSaveAndDelete(state, w, script, QStringLiteral("S001"), [&] {
        ++round;
        for (int i = 0; i < kLines; ++i) {
            // Products the company lacks get numbers no earlier round used.
            w.addLine(i < kNew ? QStringLiteral("N%1-%2").arg(round).arg(i) : product(i * 7 % kProducts));
        }
    });
}

void onHand(benchmark::State &state, bool pg, bool all)
{
    qbench::BenchTarget *t = target(state, pg, 1000000);
    if (!t)
        return;
    qdb::Connection conn;
    conn.open(t->connectionString);
    int i = 0;
    for (auto _ : state) {
        if (all) {
            benchmark::DoNotOptimize(conn.rows(
                QStringLiteral("select item_no, sum(stock_num) from stock_item where comp = ? group by item_no"),
                {kComp}));
        } else {
            benchmark::DoNotOptimize(conn.scalar(
                QStringLiteral("select sum(stock_num) from stock_item where comp = ? and item_no = ?"),
                {kComp, product(i++ % kProducts)}));
        }
    }
}

} // namespace

BENCHMARK_CAPTURE(saveAndDelete, SQLite_Purchase50, false, QStringLiteral("進貨"), QStringLiteral("stock_3"), 50)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(saveAndDelete, SQLite_Sale50, false, QStringLiteral("銷貨"), QStringLiteral("stock"), 50)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(saveAndDelete, SQLite_Sale5, false, QStringLiteral("銷貨"), QStringLiteral("stock"), 5)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK_CAPTURE(receipt, SQLite_NewGoods50, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(receipt, PostgreSQL_NewGoods50, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(saveAndDelete, PostgreSQL_Purchase50, true, QStringLiteral("進貨"), QStringLiteral("stock_3"), 50)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(saveAndDelete, PostgreSQL_Sale50, true, QStringLiteral("銷貨"), QStringLiteral("stock"), 50)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(saveAndDelete, PostgreSQL_Sale5, true, QStringLiteral("銷貨"), QStringLiteral("stock"), 5)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK_CAPTURE(onHand, SQLite_OneProduct, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(onHand, SQLite_AllProducts, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(onHand, PostgreSQL_OneProduct, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(onHand, PostgreSQL_AllProducts, true, true)->Unit(benchmark::kMillisecond);
