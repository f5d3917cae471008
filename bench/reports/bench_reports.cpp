// The stock reports' runs over a long history: the stock movement report
// over a year, the stock on hand, distribution and batch stock at a date
// and the purchase-sales-stock ledger for a month, against
// QUELT_BENCH_LINES movement lines (1,000,000 unless set) of 10,000
// products in 5 warehouses (one year, 100 lines a product at a million;
// every other line with one of ten batches). Each figure is one run as "查詢" makes it: the
// grid's rows read and this login's scratch rows replaced.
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

enum class Report { MovementsOverAYear, OnHandAtADate, DistributionAtADate, BatchStockAtADate, LedgerForAMonth };

void run(benchmark::State &state, bool pg, Report which)
{
    qdb::Connection conn;
    if (!qbench::openSeededLogin(state, pg, seed, kComp, conn))
        return;
    main_qty_fmt = QStringLiteral("%.0f");
    quelt::ReportInput in;
    quelt::ReportDefinition definition;
    switch (which) {
    case Report::MovementsOverAYear:
        definition = quelt::stockMovementDefinition();
        in.filter.dateFrom = QStringLiteral("2023/01/01");
        in.filter.dateTo = QStringLiteral("2023/12/31");
        break;
    case Report::OnHandAtADate:
        definition = quelt::stockOnHandDefinition();
        in.filter.dateTo = QStringLiteral("2023/12/31");
        break;
    case Report::DistributionAtADate:
        definition = quelt::stockDistributionDefinition();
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

BENCHMARK_CAPTURE(run, SQLite_MovementsOverAYear, false, Report::MovementsOverAYear)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(run, SQLite_OnHandAtADate, false, Report::OnHandAtADate)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(run, SQLite_DistributionAtADate, false, Report::DistributionAtADate)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(run, PostgreSQL_MovementsOverAYear, true, Report::MovementsOverAYear)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(run, PostgreSQL_OnHandAtADate, true, Report::OnHandAtADate)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(run, PostgreSQL_DistributionAtADate, true, Report::DistributionAtADate)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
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
