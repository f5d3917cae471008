// "重新計算" of the asset register: 10,000 assets with 24 depreciation lines
// each (240,000 lines), the lines summed in one grouped read and every
// asset's figures written in one batch. SQLite always; PostgreSQL too when
// QUELT_BENCH_PG names a scratch database of the server kind; its tables
// are replaced.

#include <benchmark/benchmark.h>

#include <chrono>

#include "assets/assetrules.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "../support/benchdatabase.h"

namespace {

const QString kComp = QStringLiteral("公司");
constexpr int kAssets = 10000;
constexpr int kLinesEach = 24;

QString assetNumber(int i)
{
    return QStringLiteral("F%1").arg(i, 6, 10, QLatin1Char('0'));
}

bool seed(qdb::Connection &conn)
{
    if (!conn.begin())
        return false;
    for (int i = 0; i < kAssets; ++i) {
        conn.exec(QStringLiteral("insert into fortune (comp, for_no, for_name, for_state, for_get, for_ydata, "
                                 "for_save, for_time, for_br, for_adata, for_axr, for_re, for_im) "
                                 "values (?, ?, '設備', '正在使用', 130000, 12, 10000, 144, 833, 0, 0, 0, 0)"),
                  {kComp, assetNumber(i)}, qdb::Prepare::Reuse);
        for (int line = 0; line < kLinesEach; ++line)
            conn.exec(QStringLiteral("insert into for_brlist_item (comp, brlist_no, for_no, for_br, for_count1) "
                                     "values (?, ?, ?, 833, 1)"),
                      {kComp, QStringLiteral("B%1").arg(line, 4, 10, QLatin1Char('0')), assetNumber(i)},
                      qdb::Prepare::Reuse);
    }
    if (!conn.commit())
        return false;
    conn.exec(QStringLiteral("analyze"));
    return true;
}

void rebuild(benchmark::State &state, bool pg)
{
    const qbench::BenchTarget *t = qbench::benchTarget(state, pg, seed);
    if (!t)
        return;
    qdb::Connection conn;
    if (!conn.open(t->connectionString)) {
        state.SkipWithError("no connection");
        return;
    }
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        // Every asset starts undepreciated, outside the time.
        conn.exec(QStringLiteral("update fortune set for_odata = 0, for_xr = 0, time_odata = 144, for_nc = 120000"));
        const auto start = Clock::now();
        qdb::Dataset assets(&conn);
        quelt::Result done = quelt::assets::openAssets(assets, kComp);
        if (done)
            done = quelt::assets::rebuildFromLines(conn, kComp, assets);
        const auto end = Clock::now();
        if (!done || assets.recordCount() != kAssets) {
            state.SkipWithError(done.message().toUtf8().constData());
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    const double left = conn.scalar(QStringLiteral("select min(time_odata) from fortune")).toDouble();
    if (left != 144 - kLinesEach)
        state.SkipWithError("figures not rebuilt");
}

} // namespace

BENCHMARK_CAPTURE(rebuild, SQLite, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(rebuild, PostgreSQL, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
