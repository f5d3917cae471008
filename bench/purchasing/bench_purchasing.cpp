// Turning lists into purchase orders.
//   Convert: 5,000 customer-order lines from 50 suppliers turned into 50
//   purchase orders (lines, headers, stamps on the order lines, list
//   updates), one transaction per purchase order.
//   Suggest: the suggested-purchasing query over 500,000 stock lines of
//   10,000 products (half of them short), with the supplier proposal of
//   each listed product and the list written.
// SQLite always; PostgreSQL too when QUELT_BENCH_PG names a scratch
// database of the server kind ("Provider=SQLOLEDB.1;Password=..;User ID=..;
// Initial Catalog=..;Data Source=host,port;"); its tables are replaced.

#include <benchmark/benchmark.h>

#include <chrono>

#include "common/globals.h"
#include "orders/purchaseconversion.h"
#include "orders/suggestedpurchasewindow.h"
#include "platform/db/connection.h"
#include "../support/benchdatabase.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"

namespace {

const QString kComp = QStringLiteral("公司");
constexpr int kProducts = 10000;
constexpr int kSuppliers = 50;
constexpr int kOrderLines = 5000;
// Each product gets 500,000 / 10,000 = 50 stock lines.
constexpr int kStockLines = 500000;

QString product(int i)
{
    // product(7) gives "P00007".
    return QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0'));
}
QString supplier(int i)
{
    // Wraps by kSuppliers: supplier(57) gives "S07". This makes product i's only supplier S(i %
    // 50).
    return QStringLiteral("S%1").arg(i % kSuppliers, 2, 10, QLatin1Char('0'));
}

bool seed(qdb::Connection &conn)
{
    // The company, store and currency rows go in outside the transaction. Everything else shares
    // one transaction, and analyze runs after the commit.
    conn.exec(QStringLiteral("insert into company (comp_name, comp_cur, comp_K) values (?, 'NT$', 1)"), {kComp});
    conn.exec(QStringLiteral("insert into store (comp, store_no) values (?, '總倉')"), {kComp});
    conn.exec(QStringLiteral("insert into cuery (comp, cuery_no, cuery_num) values (?, 'NT$', 1)"), {kComp});
    if (!conn.begin())
        return false;
    for (int s = 0; s < kSuppliers; ++s)
        conn.exec(QStringLiteral("insert into custom (comp, cus_type, cus_no, cus_name, cus_fname, cus_text) "
                                 "values (?, 'S', ?, '商', '廠商', '外加')"),
                  {kComp, supplier(s)}, qdb::Prepare::Reuse);
    for (int i = 0; i < kProducts; ++i) {
        conn.exec(QStringLiteral("insert into item (comp, item_no, item_name, item_ps, item_p0, item_open) "
                                 "values (?, ?, '品', '個', 100, 'Y')"),
                  {kComp, product(i)}, qdb::Prepare::Reuse);
        // One main supplier row per product. fillList joins on this table, so each order line
        // yields exactly one list row.
        conn.exec(QStringLiteral("insert into item_sup (comp, item_no, item_ps, cus_no, cus_name, cus_main, "
                                 "cus_date, item_p, item_cash) values (?, ?, '個', ?, '商', 'Y', '2024/01/01', 80, "
                                 "'NT$')"),
                  {kComp, product(i), supplier(i)}, qdb::Prepare::Reuse);
    }
    // Stock lines: each product's lines sum to -1 (odd products) or +1.
    for (int i = 0; i < kStockLines; ++i) {
        const int item = i % kProducts;
        // Only the last lap of 10,000 lines, i >= 490,000, carries a quantity; the first 49 lines
        // of each product are zero. For example, i = 490,003 is item 3, odd, so -1; i = 490,004 is
        // +1. That leaves 5,000 short products, which suggest checks for.
        const bool last = i + kProducts >= kStockLines;
        const double quantity = last ? (item % 2 ? -1.0 : 1.0) : 0.0;
        conn.exec(QStringLiteral("insert into stock_item (comp, stock_type, stock_no, stock_sn, stock_date, item_no, "
                                 "stock_num, stock_store, rec_type) values (?, '進貨', ?, '001', '2020/01/01', ?, ?, "
                                 "'總倉', 'S')"),
                  {kComp, QStringLiteral("H%1").arg(i / 50), product(item), quantity}, qdb::Prepare::Reuse);
    }
    // Products P00000 to P04999 get one order line each. Stock numbers O0 to O249 have 20 lines
    // apiece, with stock_sn "001" to "020". Through supplier(i), each of the 50 suppliers gets 100
    // lines, hence 50 purchase orders.
    for (int i = 0; i < kOrderLines; ++i)
        conn.exec(QStringLiteral("insert into stock_item (comp, stock_type, stock_no, stock_sn, stock_date, item_no, "
                                 "item_ps, item_q, item_p0, rec_type) values (?, '訂購', ?, ?, '2024/05/01', ?, '個', "
                                 "2, 100, 'O')"),
                  {kComp, QStringLiteral("O%1").arg(i / 20),
                   QStringLiteral("%1").arg(i % 20 + 1, 3, 10, QLatin1Char('0')), product(i)},
                  qdb::Prepare::Reuse);
    if (!conn.commit())
        return false;
    // Runs after the commit so the query planner sees the loaded tables.
    conn.exec(QStringLiteral("analyze"));
    return true;
}

void login()
{
    main_comp = kComp;
    main_user_no = QStringLiteral("bench");
    // user_no "bench" and computer "PC" are the same values fillList writes into trantmp.
    main_user_computer = QStringLiteral("PC");
    main_user_name = QStringLiteral("測");
    main_no_prefix = QStringLiteral("R");
    main_qty_fmt = main_price_fmt = main_amt_fmt = QStringLiteral("%.2f");
}

// The list of every open order line, as the customer-order query leaves it.
bool fillList(qdb::Connection &conn)
{
    // This undoes the previous round: purchase orders and their lines go, order-line stamps in
    // srec_no2 are cleared, and trantmp is refilled with 5,000 rows. The && chain stops at the
    // first failing step and returns false without reaching commit.
    return conn.begin() && conn.exec(QStringLiteral("delete from stock_m where stock_type = '採購'"))
           && conn.exec(QStringLiteral("delete from stock_item where stock_type = '採購'"))
           && conn.exec(QStringLiteral("update stock_item set srec_no2 = '' where stock_type = '訂購'"))
           && conn.exec(QStringLiteral("delete from trantmp"))
           && conn.exec(QStringLiteral(
               "insert into trantmp (comp, user_no, login_host, stock_no, stock_type, stock_sn, item_no, item_ps, "
               "item_q, item_q2, item_p0, item_sup, item_cash, item_p) select s.comp, 'bench', 'PC', s.stock_no, "
               "s.stock_type, s.stock_sn, s.item_no, s.item_ps, s.item_q, s.item_q, s.item_p0, q.cus_no, "
               "q.item_cash, q.item_p from stock_item s join item_sup q on q.comp = s.comp and q.item_no = s.item_no "
               "where s.stock_type = '訂購' order by s.stock_no, s.stock_sn"))
           && conn.commit();
}

void convert(benchmark::State &state, bool pg)
{
    const qbench::BenchTarget *t = qbench::benchTarget(state, pg, seed);
    // With no target the case returns before its loop runs.
    if (!t)
        return;
    login();
    qdb::Connection conn;
    conn.open(t->connectionString);
    for (auto _ : state) {
        if (!fillList(conn)) {
            state.SkipWithError("list not filled");
            return;
        }
        // Only the conversion is timed; refilling the list is left out, which is why the
        // registrations use manual time.
        const auto start = std::chrono::steady_clock::now();
        const quelt::ConversionOutcome outcome =
            quelt::convertPurchaseList(conn, quelt::PurchaseListOwner::current(), QStringLiteral("2024/05/17"), true);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // Expects one purchase number per supplier, 50 in all; anything else ends the case.
        if (!outcome.ok || outcome.numbers.size() != kSuppliers) {
            state.SkipWithError("conversion failed");
            return;
        }
    }
    state.counters["lines"] = kOrderLines;
}

void suggest(benchmark::State &state, bool pg)
{
    const qbench::BenchTarget *t = qbench::benchTarget(state, pg, seed);
    if (!t)
        return;
    login();
    Connections dm;
    dm.connectMain(t->connectionString);
    qui::MessageScript script;
    SuggestedPurchaseWindow w;
    for (auto _ : state) {
        // Each query is timed in full by the automatic clock. The list must hold exactly the 5,000
        // short products.
        w.query();
        if (w.list().recordCount() != kProducts / 2) {
            state.SkipWithError("unexpected list");
            return;
        }
    }
}

} // namespace

// Manual time: each iteration reports only the conversion's seconds.
BENCHMARK_CAPTURE(convert, SQLite_5000Lines50Suppliers, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(convert, PostgreSQL_5000Lines50Suppliers, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
// The suggest cases use the automatic clock over the whole loop body.
BENCHMARK_CAPTURE(suggest, SQLite_500000StockLines, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(suggest, PostgreSQL_500000StockLines, true)->Unit(benchmark::kMillisecond)->Iterations(3);
