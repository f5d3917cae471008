// The stock lookups over a long history: the stock lookup per warehouse,
// colour and size (and per warehouse), the batch lookup, the picker of
// serials in stock and one serial's balance, over 1,000,000 movement lines
// and 200,000 serial rows (1,000 products; 1,000 lines and 200 serial rows
// a product). Each figure opens the dialog as a user does, widgets included.
// SQLite always; PostgreSQL too when QUELT_BENCH_PG names a scratch
// database of the server kind ("Provider=SQLOLEDB.1;Password=..;User ID=..;
// Initial Catalog=..;Data Source=host,port;"); its tables are replaced.

#include <benchmark/benchmark.h>

#include "common/globals.h"
#include "lookups/batchpicker.h"
#include "lookups/serialpicker.h"
#include "lookups/serialrules.h"
#include "lookups/stocklookupdialog.h"
#include "platform/db/connection.h"
#include "../support/benchdatabase.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"

namespace {

const QString kComp = QStringLiteral("公司");
constexpr int kProducts = 1000;
constexpr int kLines = 1000000;
constexpr int kSerialRows = 200000;

QString product(int i)
{
    return QStringLiteral("P%1").arg(i);
}

// Rows made by the engine itself from a counter: lines spread over the
// products, three warehouses, three colours, two sizes, twenty batches (and
// none on every fifth), the lines of every tenth thousand of the order family.
const char *const kSeedLines =
    "with recursive n(i) as (select 0 union all select i + 1 from n where i < %1)"
    " insert into stock_item (comp, stock_type, stock_no, stock_sn, stock_date, item_no, item_q, item_p,"
    " item_cost, stock_num, stock_store, item_sp, item_sp1, item_part, rec_type)"
    " select ?, case when i % 3 = 0 then '進貨' else '銷貨' end, 'H' || (i / 50), 'S' || (i % 50),"
    " '2020/01/01', 'P' || (i % 1000), 1, 10, 10, case when i % 3 = 0 then 2 else -1 end,"
    " case (i / 1000) % 3 when 0 then '總倉' when 1 then '分倉' else '三倉' end,"
    " case (i / 3000) % 3 when 0 then '紅' when 1 then '藍' else '' end,"
    " case (i / 9000) % 2 when 0 then 'M' else 'L' end,"
    " case when (i / 1000) % 5 = 4 then '' else 'L' || ((i / 1000) % 20) end,"
    " case when (i / 1000) % 10 = 9 then 'O' else 'S' end from n";
// Serial s of product s % 1000 comes into 總倉; the serials of every other
// thousand are sold again, the rest get a second receipt in 分倉, so each
// product has 100 serials and 50 of them in stock in 總倉.
const char *const kSeedSerials =
    "with recursive n(i) as (select 0 union all select i + 1 from n where i < %1)"
    " insert into stock_itemsn (comp, item_no, sn, item_sn, stock_type, stock_no, stock_date, stock_num,"
    " stock_q, stock_store, stock_indate)"
    " select ?, 'P' || ((i / 2) % 1000), '01', 'SN' || (i / 2),"
    " case when i % 2 = 0 then '進貨' when (i / 2000) % 2 = 0 then '銷貨' else '進貨' end,"
    " 'H' || i, '2020/01/01',"
    " case when i % 2 = 1 and (i / 2000) % 2 = 0 then -1 else 1 end, 1,"
    " case when i % 2 = 1 and (i / 2000) % 2 = 1 then '分倉' else '總倉' end, '2020/01/01' from n";

bool seed(qdb::Connection &conn)
{
    if (!conn.begin())
        return false;
    bool ok = conn.exec(QString::fromUtf8(kSeedLines).arg(kLines - 1), {kComp})
              && conn.exec(QString::fromUtf8(kSeedSerials).arg(kSerialRows - 1), {kComp});
    ok = conn.commit() && ok;
    conn.exec(QStringLiteral("analyze"));
    return ok && conn.scalar(QStringLiteral("select count(*) from stock_item")).toInt() == kLines;
}

enum class Lookup { StockByColourAndSize, StockByWarehouse, Batches, SerialsInStock, SerialBalance };

void lookup(benchmark::State &state, bool pg, Lookup what)
{
    const qbench::BenchTarget *t = qbench::benchTarget(state, pg, seed);
    if (!t)
        return;
    main_comp = kComp;
    Connections dm;
    dm.connectMain(t->connectionString);
    qui::MessageScript script;
    int i = 0;
    int rows = 0;
    for (auto _ : state) {
        const QString item = product(i % kProducts);
        switch (what) {
        case Lookup::StockByColourAndSize: {
            StockLookupDialog d(nullptr, item);
            rows = d.stock().recordCount();
            break;
        }
        case Lookup::StockByWarehouse: {
            StockLookupDialog d(nullptr, item);
            d.showWarehouseTotals();
            rows = d.stock().recordCount();
            break;
        }
        case Lookup::Batches: {
            BatchPicker d(nullptr, item, QStringLiteral("總倉"));
            rows = d.batches().recordCount();
            break;
        }
        case Lookup::SerialsInStock: {
            SerialPicker d(nullptr, item, QStringLiteral("總倉"));
            rows = d.serials().recordCount();
            break;
        }
        case Lookup::SerialBalance:
            benchmark::DoNotOptimize(quelt::serialBalance(
                dm.main, kComp, item, QStringLiteral("SN%1").arg(i % (kSerialRows / 2)), QStringLiteral("總倉")));
            rows = 1;
            break;
        }
        ++i;
    }
    state.counters["rows"] = rows;
    if (!script.messages().empty())
        state.SkipWithError(script.lastText().toStdString().c_str());
}

} // namespace

BENCHMARK_CAPTURE(lookup, SQLite_StockByColourAndSize, false, Lookup::StockByColourAndSize)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(lookup, SQLite_StockByWarehouse, false, Lookup::StockByWarehouse)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(lookup, SQLite_Batches, false, Lookup::Batches)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(lookup, SQLite_SerialsInStock, false, Lookup::SerialsInStock)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(lookup, SQLite_SerialBalance, false, Lookup::SerialBalance)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(lookup, PostgreSQL_StockByColourAndSize, true, Lookup::StockByColourAndSize)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(lookup, PostgreSQL_StockByWarehouse, true, Lookup::StockByWarehouse)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(lookup, PostgreSQL_Batches, true, Lookup::Batches)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(lookup, PostgreSQL_SerialsInStock, true, Lookup::SerialsInStock)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(lookup, PostgreSQL_SerialBalance, true, Lookup::SerialBalance)->Unit(benchmark::kMillisecond);
