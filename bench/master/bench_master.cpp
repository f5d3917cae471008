// Product searches over 100,000 products: the product browser as a user
// opens it (its opening list of the first 1,000 on sale) and searches a
// keyword in the product name, and the product window's search statement
// over number, name and both categories through a dataset. The products are
// loaded and analysed before the first case. SQLite always; PostgreSQL too
// when QUELT_BENCH_PG names a scratch server database (see
// bench/support/benchdatabase.h).

#include <QComboBox>

#include <benchmark/benchmark.h>

#include <memory>

#include "common/globals.h"
#include "master/productbrowser.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "shell/connections.h"
#include "../support/benchdatabase.h"
#include "../support/benchshutdown.h"

namespace {

constexpr int kProducts = 100000;
const QString kComp = QStringLiteral("公司");

bool makeProducts(qdb::Connection &conn)
{
    conn.begin();
    constexpr int kBatch = 500;
    for (int start = 0; start < kProducts; start += kBatch) {
        QString sql = QStringLiteral("insert into item (comp, item_no, item_name, item_cat, item_cat1, item_ps, "
                                     "item_p0, item_open) values ");
        QVariantList values;
        for (int i = start; i < start + kBatch; ++i) {
            sql +=
                i == start ? QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?)") : QStringLiteral(", (?, ?, ?, ?, ?, ?, ?, ?)");
            values << kComp << QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0'))
                   << QStringLiteral("產品 %1 號螺絲").arg(i) << QStringLiteral("大類%1").arg(i % 40)
                   << QStringLiteral("小類%1").arg(i % 300) << QStringLiteral("個") << 10.0 + i % 97
                   << (i % 10 == 0 ? QStringLiteral("N") : QStringLiteral("Y"));
        }
        if (!conn.exec(sql, values)) {
            conn.rollback();
            return false;
        }
    }
    return conn.commit() && conn.exec(QStringLiteral("analyze"));
}

// The run's database and data module on that engine; nullptr (the case
// skipped) when there is none.
Connections *session(benchmark::State &state, bool pg)
{
    qbench::BenchTarget *t = qbench::benchTarget(state, pg, makeProducts);
    if (!t)
        return nullptr;
    main_comp = kComp;
    main_u_cost = true;
    static std::unique_ptr<Connections> connected[2];
    std::unique_ptr<Connections> &dm = connected[pg];
    if (!dm) {
        dm = std::make_unique<Connections>();
        dm->connectMain(t->connectionString);
        qbench::atShutdown([&dm] { dm.reset(); });
    }
    return dm.get();
}

void pickerOpening(benchmark::State &state, bool pg)
{
    if (!session(state, pg))
        return;
    int rows = 0;
    for (auto _ : state) {
        ProductBrowser browser;
        rows = browser.resultList().recordCount();
    }
    state.counters["rows"] = rows;
    if (rows != 1000)
        state.SkipWithError("unexpected row count");
}

void pickerKeyword(benchmark::State &state, bool pg)
{
    if (!session(state, pg))
        return;
    ProductBrowser browser;
    browser.fieldChooser()->setCurrentText(QStringLiteral("產品名稱"));
    int rows = 0;
    for (auto _ : state) {
        browser.search(QStringLiteral("產品 4321"));
        rows = browser.resultList().recordCount();
    }
    state.counters["rows"] = rows;
    if (rows == 0)
        state.SkipWithError("nothing found");
}

void windowQuery(benchmark::State &state, bool pg)
{
    Connections *dm = session(state, pg);
    if (!dm)
        return;
    const QString pattern = QStringLiteral("%98765%");
    for (auto _ : state) {
        qdb::Dataset ds(&dm->main);
        ds.setSql(QStringLiteral("select * from item where comp = ? and (item_no like ? or item_name like ? "
                                 "or item_cat like ? or item_cat1 like ?) order by item_no"));
        ds.setParams({kComp, pattern, pattern, pattern, pattern});
        if (!ds.open()) {
            state.SkipWithError(ds.lastError().toStdString().c_str());
            return;
        }
        benchmark::DoNotOptimize(ds.recordCount());
    }
}

BENCHMARK_CAPTURE(pickerOpening, SQLite, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pickerKeyword, SQLite, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(windowQuery, SQLite, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pickerOpening, PostgreSQL, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pickerKeyword, PostgreSQL, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(windowQuery, PostgreSQL, true)->Unit(benchmark::kMillisecond);

} // namespace
