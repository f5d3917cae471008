// The production receipt without a window.
//   ProductionReceiptSave: a new 50-line production receipt citing a
//   production order whose lines have 20 components each, saved through
//   the session under the moving average (unit costs from the components,
//   product costs, lines and header in one transaction) against 100,000
//   stock lines, then deleted.
// SQLite always; PostgreSQL too when QUELT_BENCH_PG names a scratch
// database of the server kind; its tables are replaced.

#include <benchmark/benchmark.h>

#include "common/dockind.h"
#include "common/globals.h"
#include "documents/documentsession.h"
#include "../support/benchdatabase.h"
#include "../support/benchlogin.h"

namespace {

// The company key written into every seeded row and passed to each statement as its first
// parameter.
const QString kComp = QStringLiteral("公司");
const QString kStore = QStringLiteral("總倉");
const QString kOrder = QStringLiteral("M1130501001");
// With 100,000 stock lines spread over 2,000 products, each product gets 50 receipt lines. The
// receipt products (P00000 to P00049) and all their components (up to P01049) fall inside this
// range, so every item the save costs already has stock history.
constexpr int kProducts = 2000;
constexpr int kLines = 100000;
constexpr int kReceiptLines = 50;
constexpr int kComponents = 20;

QString product(int i)
{
    // Pads to five digits, so 7 gives P00007 and text order matches numeric order.
    return QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0'));
}

bool seed(qdb::Connection &conn)
{
    // Company, store and currency rows go in outside the transaction, and their results are not
    // checked.
    conn.exec(QStringLiteral("insert into company (comp_name, comp_cur, comp_K) values (?, 'NT$', 1)"), {kComp});
    conn.exec(QStringLiteral("insert into store (comp, store_no) values (?, ?)"), {kComp, kStore});
    conn.exec(QStringLiteral("insert into cuery (comp, cuery_no, cuery_num) values (?, 'NT$', 1)"), {kComp});
    if (!conn.begin())
        return false;
    for (int i = 0; i < kProducts; ++i)
        conn.exec(QStringLiteral("insert into item (comp, item_no, item_name, item_cost) values (?, ?, '品', 10)"),
                  {kComp, product(i)});
    // Stock line i is a receipt of 2 at cost 10 for product i % 2000. Its document number is H
    // plus i / 50 padded to seven digits, and its line number runs 001 to 050, so each document
    // holds 50 lines.
    for (int i = 0; i < kLines; ++i)
        conn.exec(QStringLiteral("insert into stock_item (comp, stock_type, stock_no, stock_sn, stock_date, item_no, "
                                 "item_q, stock_num, item_cost, stock_store, rec_type) "
                                 "values (?, '進貨', ?, ?, '2024/01/01', ?, 2, 2, 10, ?, 'S')"),
                  {kComp, QStringLiteral("H%1").arg(i / 50, 7, 10, QLatin1Char('0')),
                   QStringLiteral("%1").arg(i % 50 + 1, 3, 10, QLatin1Char('0')), product(i % kProducts), kStore});
    conn.exec(QStringLiteral("insert into indus_m (comp, stock_type, stock_no, stock_date, rec_type) "
                             "values (?, '製令', ?, '2024/05/01', 'O')"),
              {kComp, kOrder});
    // Order line l makes product(l) in a quantity of 10, which is the line a receipt line of the
    // same product cites.
    for (int l = 0; l < kReceiptLines; ++l) {
        conn.exec(QStringLiteral("insert into indus_item (comp, stock_type, stock_no, stock_sn, item_no, item_q, "
                                 "rec_type) values (?, '製令', ?, ?, ?, 10, 'O')"),
                  {kComp, kOrder, QStringLiteral("%1").arg(l + 1, 3, 10, QLatin1Char('0')), product(l)});
        // Component c of line l is product(50 + l * 20 + c), for example l = 1, c = 0 gives
        // P00070. No component is a receipt product or is shared with another line.
        for (int c = 0; c < kComponents; ++c)
            conn.exec(QStringLiteral("insert into stock_itembom (comp, stock_type, stock_no, item_no, sn, item_ano, "
                                     "item_q, item_cost) values (?, '製令', ?, ?, ?, ?, 20, 3)"),
                      {kComp, kOrder, product(l), QStringLiteral("%1").arg(c + 1, 2, 10, QLatin1Char('0')),
                       product(kReceiptLines + l * kComponents + c)});
    }
    // Only the commit decides success; a failed insert before it does not fail the seed.
    if (!conn.commit())
        return false;
    // Refreshes the planner statistics after the bulk load, so the timed queries plan against the
    // full tables.
    conn.exec(QStringLiteral("analyze"));
    return true;
}

void ProductionReceiptSave(benchmark::State &state, bool pg)
{
    // With no target for this engine the case returns before any work.
    qbench::BenchTarget *t = qbench::benchTarget(state, pg, seed);
    if (!t)
        return;
    qbench::logIn(kComp, kStore);
    // Set once before the loop, so every timed save uses the same cost method.
    main_cost_method = QStringLiteral("2");
    qdb::Connection conn;
    conn.open(t->connectionString);
    const quelt::DocKind &kind = *quelt::findDocKind(quelt::kind::productionReceipt);
    for (auto _ : state) {
        // The session is built while the clock runs, so its construction counts toward each
        // figure.
        quelt::DocumentSession receipt(conn, kind);
        // Starting the document and filling its 50 lines are left out of the timing, so only the
        // save is measured.
        state.PauseTiming();
        if (const quelt::Result started = receipt.addNew(); !started.ok()) {
            state.SkipWithError(started.message().toStdString().c_str());
            return;
        }
        qdb::Dataset &lines = receipt.lines();
        for (int i = 0; i < kReceiptLines; ++i) {
            lines.append();
            // Line i receives 5 of product(i) at 10 and cites the production order through
            // srec_type and srec_no. This matches order line i.
            lines.fieldByName(QStringLiteral("item_no")).setValue(product(i));
            lines.fieldByName(QStringLiteral("item_q")).setValue(5.0);
            lines.fieldByName(QStringLiteral("item_p")).setValue(10.0);
            lines.fieldByName(QStringLiteral("srec_type")).setValue(QStringLiteral("製令"));
            lines.fieldByName(QStringLiteral("srec_no")).setValue(kOrder);
            lines.post();
        }
        state.ResumeTiming();
        // The only timed work besides building the session: the save that costs the components and
        // writes everything.
        const quelt::DocumentSession::Saved saved = receipt.save();
        if (!saved.result.ok()) {
            state.SkipWithError(saved.result.message().toStdString().c_str());
            return;
        }
        // The delete and the cost reset run untimed.
        state.PauseTiming();
        if (const quelt::Result removed = receipt.remove(); !removed.ok()) {
            state.SkipWithError(removed.message().toStdString().c_str());
            return;
        }
        // Resets every product's cost to the seeded 10, so each run starts from the same costs its
        // predecessor's save changed.
        conn.exec(QStringLiteral("update item set item_cost = 10 where comp = ?"), {kComp});
        state.ResumeTiming();
    }
}

} // namespace

// One case per engine; the PostgreSQL case ends early when there is no server target.
BENCHMARK_CAPTURE(ProductionReceiptSave, SQLite, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ProductionReceiptSave, PostgreSQL, true)->Unit(benchmark::kMillisecond);
