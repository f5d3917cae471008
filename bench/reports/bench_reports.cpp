// The stock reports' runs over a long history: the stock movement report
// over a year, the stock on hand, distribution and batch stock at a date
// and the purchase-sales-stock ledger for a month, against
// QUELT_BENCH_LINES movement lines (1,000,000 unless set) of 10,000
// products in 5 warehouses (one year, 100 lines a product at a million;
// every other line with one of ten batches). Each figure is one run as "查詢" makes it: the
// grid's rows read and this login's scratch rows replaced. The stock
// distribution runs beside its floor (the sums and the products, bare), the
// stock movement report too, its own statements run bare
// (qbench::measure), its first page alone, read to the end and with what
// its print reads. With QUELT_BENCH_KEEP naming a folder the seed of each
// line count is kept there (and on the server) for later runs.
// SQLite always; PostgreSQL too when QUELT_BENCH_PG names a scratch
// database of the server kind; its tables are replaced.

#include <benchmark/benchmark.h>

#include "common/globals.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "reports/batchstockreport.h"
#include "reports/stockledgerreport.h"
#include "reports/stockmovementreport.h"
#include "reports/stockonhandreport.h"
#include "../support/benchdatabase.h"
#include "../support/benchreport.h"

namespace {

const QString kComp = QStringLiteral("公司");

int lineCount()
{
    const int asked = qEnvironmentVariableIntValue("QUELT_BENCH_LINES");
    return asked > 0 ? asked : 1000000;
}

// Lines spread over 10,000 products ("P0" .. "P9999"), the five
// warehouses, seven locations and the days of 2023; every third line a
// receipt of 2, the others sales of 1.
const char *const kSeedLines =
    "with recursive n(i) as (select 0 union all select i + 1 from n where i < %1)"
    " insert into stock_item (comp, stock_type, stock_no, stock_sn, stock_date, item_no, item_name, item_q,"
    " stock_num, stock_store, stock_area, rec_type, item_part)"
    " select ?, case when i % 3 = 0 then '進貨' else '銷貨' end, 'H' || (i / 50), 'S' || (i % 50),"
    " '2023/' || case when (i / 7) % 12 < 9 then '0' else '' end || ((i / 7) % 12 + 1) || '/'"
    " || case when (i / 84) % 28 < 9 then '0' else '' end || ((i / 84) % 28 + 1),"
    " 'P' || (i % 10000), '品名' || (i % 10000), 1, case when i % 3 = 0 then 2 else -1 end,"
    " 'W' || ((i / 10000) % 5), 'A' || (i % 7), 'S',"
    " case when i % 2 = 0 then 'L' || ((i / 20000) % 10) else '' end from n";
const char *const kSeedProducts =
    "with recursive n(i) as (select 0 union all select i + 1 from n where i < 9999)"
    " insert into item (comp, item_no, item_name, item_cost) select ?, 'P' || i, '品名' || i, 10 from n";
const char *const kSeedSafety =
    "with recursive n(i) as (select 0 union all select i + 1 from n where i < 9999)"
    " insert into item_store (comp, item_no, store_no, item_stock) select ?, 'P' || i, 'W0', 5 from n";

bool seed(qdb::Connection &conn)
{
    if (!conn.begin())
        return false;
    bool ok = conn.exec(QString::fromUtf8(kSeedLines).arg(lineCount() - 1), {kComp})
              && conn.exec(QString::fromUtf8(kSeedProducts), {kComp})
              && conn.exec(QString::fromUtf8(kSeedSafety), {kComp});
    ok = conn.commit() && ok;
    conn.exec(QStringLiteral("analyze"));
    return ok && conn.scalar(QStringLiteral("select count(*) from stock_item")).toInt() == lineCount();
}

QString keptSeed()
{
    return QStringLiteral("reports_%1").arg(lineCount());
}

/// The stock movement report of 2023 and its floor: the lines of the year
/// in the grid's order, the products of the year and their openings.
void movements(benchmark::State &state, bool pg, qbench::Then then)
{
    qdb::Connection conn;
    if (!qbench::openSeededLogin(state, pg, seed, kComp, conn, keptSeed()))
        return;
    main_qty_fmt = QStringLiteral("%.0f");
    const QString from = QStringLiteral("2023/01/01"), to = QStringLiteral("2023/12/31");
    quelt::ReportInput in;
    in.filter.dateFrom = from;
    in.filter.dateTo = to;
    const QString year = QStringLiteral(" from stock_item where comp = ? and stock_date >= ? and stock_date <= ?");
    const std::vector<qbench::Statement> floor{
        {QStringLiteral("select stock_date, stock_store, stock_type, stock_no, item_no, item_name, stock_num, "
                        "stock_area, item_q")
             + year + QStringLiteral(" and rec_type = 'S' and stock_num <> 0 order by item_no, stock_date, stock_no"),
         {kComp, from, to}},
        {QStringLiteral("select item_no") + year + QStringLiteral(" group by item_no order by item_no"),
         {kComp, from, to}},
        {QStringLiteral("select item_no, sum(stock_num) from stock_item where comp = ? and stock_date < ? "
                        "group by item_no"),
         {kComp, from}},
    };
    qbench::measure(state, conn, quelt::stockMovementDefinition(), in, floor, then);
}

/// The stock distribution at the year's end and its floor: the sums per
/// product, warehouse and location in the grid's order, and the products.
void distribution(benchmark::State &state, bool pg)
{
    qdb::Connection conn;
    if (!qbench::openSeededLogin(state, pg, seed, kComp, conn, keptSeed()))
        return;
    main_qty_fmt = QStringLiteral("%.0f");
    const QString date = QStringLiteral("2023/12/31");
    quelt::ReportInput in;
    in.filter.dateTo = date;
    const std::vector<qbench::Statement> floor{
        {QStringLiteral("select item_no, stock_store, stock_area, sum(stock_num) from stock_item where comp = ? and "
                        "stock_date <= ? group by item_no, stock_store, stock_area "
                        "order by item_no, stock_store, stock_area"),
         {kComp, date}},
        {QStringLiteral("select item_no, item_cat, item_name, item_ps, item_cost from item where comp = ?"), {kComp}},
    };
    qbench::measure(state, conn, quelt::stockDistributionDefinition(), in, floor);
}

enum class Report { OnHandAtADate, BatchStockAtADate, LedgerForAMonth };

void run(benchmark::State &state, bool pg, Report which)
{
    qdb::Connection conn;
    if (!qbench::openSeededLogin(state, pg, seed, kComp, conn, keptSeed()))
        return;
    main_qty_fmt = QStringLiteral("%.0f");
    quelt::ReportInput in;
    quelt::ReportDefinition definition;
    switch (which) {
    case Report::OnHandAtADate:
        definition = quelt::stockOnHandDefinition();
        in.filter.dateTo = QStringLiteral("2023/12/31");
        break;
    case Report::BatchStockAtADate:
        definition = quelt::batchStockDefinition();
        in.filter.dateTo = QStringLiteral("2023/12/31");
        break;
    case Report::LedgerForAMonth:
        definition = quelt::stockLedgerDefinition();
        in.filter.dateFrom = QStringLiteral("2023/06/01");
        in.filter.dateTo = QStringLiteral("2023/06/30");
        break;
    }
    state.counters["lines"] = lineCount();
    qbench::timeReportRuns(state, conn, definition, in);
}

} // namespace

BENCHMARK_CAPTURE(movements, SQLite_MovementsFirstPage, false, qbench::Then::Nothing)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(movements, SQLite_MovementsReadToTheEnd, false, qbench::Then::ReadToTheEnd)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(movements, SQLite_MovementsAndWhatThePrintReads, false, qbench::Then::Print)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(movements, PostgreSQL_MovementsFirstPage, true, qbench::Then::Nothing)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(movements, PostgreSQL_MovementsReadToTheEnd, true, qbench::Then::ReadToTheEnd)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(movements, PostgreSQL_MovementsAndWhatThePrintReads, true, qbench::Then::Print)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(run, SQLite_OnHandAtADate, false, Report::OnHandAtADate)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(distribution, SQLite_DistributionAtADate, false)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(run, PostgreSQL_OnHandAtADate, true, Report::OnHandAtADate)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(distribution, PostgreSQL_DistributionAtADate, true)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(run, SQLite_BatchStockAtADate, false, Report::BatchStockAtADate)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(run, SQLite_LedgerForAMonth, false, Report::LedgerForAMonth)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(run, PostgreSQL_BatchStockAtADate, true, Report::BatchStockAtADate)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(run, PostgreSQL_LedgerForAMonth, true, Report::LedgerForAMonth)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
