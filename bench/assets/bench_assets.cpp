// The asset register over 10,000 assets with 24 depreciation lines each
// (240,000 lines): "重新計算" (the lines summed in one grouped read, every
// asset's figures written in one batch), and a monthly depreciation run
// with its save (10,000 lines, the write-back) and its voucher (20,000
// voucher lines). SQLite always; PostgreSQL too when QUELT_BENCH_PG names a
// scratch database of the server kind; its tables are replaced.

#include <benchmark/benchmark.h>

#include <chrono>

#include "assets/assetrules.h"
#include "assets/depreciationrules.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "../support/benchdatabase.h"

namespace {

const QString kComp = QStringLiteral("公司");
constexpr int kAssets = 10000;
constexpr int kLinesEach = 24;

// Zero-pads to six digits, so i = 42 gives "F000042"; the asset row and its 24 lines both use it,
// which ties the lines to their asset.
QString assetNumber(int i)
{
    return QStringLiteral("F%1").arg(i, 6, 10, QLatin1Char('0'));
}

// Passed to benchTarget as the seeding callback; all rows go in one transaction, and only begin
// and commit decide the result.
bool seed(qdb::Connection &conn)
{
    if (!conn.begin())
        return false;
    conn.exec(QStringLiteral("insert into cuery (comp, cuery_no, cuery_num, cuery_for) values (?, 'NT$', 1, '%.0f')"),
              {kComp});
    // The two accounts named by for_acct1 and for_acct2 of every asset.
    for (const char *account : {"6101001", "1509001"})
        conn.exec(QStringLiteral("insert into acct (comp, acct_1, acct_2, acct_3, acct_4, acct_CN) "
                                 "values (?, '6', '61', '6101', ?, '折舊')"),
                  {kComp, QString::fromLatin1(account)});
    for (int i = 0; i < kAssets; ++i) {
        // Every asset is seeded in the state runSaveAndPost restores, with figures that agree with
        // each other: for_xr 19992 is 24 × 833, for_nc 100008 is 120000 − 19992, and time_odata
        // 120 is 144 − 24.
        conn.exec(QStringLiteral("insert into fortune (comp, for_no, for_name, for_state, for_gdata, for_get, "
                                 "for_ydata, for_save, for_time, for_br, for_adata, for_axr, for_re, for_im, "
                                 "for_acct1, for_acct2, for_odata, for_xr, time_odata, for_nc) "
                                 "values (?, ?, '設備', '正在使用', '2020/01/01', 130000, 12, 10000, 144, 833, 0, 0, "
                                 "0, 0, '6101001', '1509001', 24, 19992, 120, 100008)"),
                  {kComp, assetNumber(i)}, qdb::Prepare::Reuse);
        // The line numbers B0000 to B0023 repeat for every asset; at 833 each, an asset's 24 lines
        // sum to 19992.
        for (int line = 0; line < kLinesEach; ++line)
            conn.exec(QStringLiteral("insert into for_brlist_item (comp, brlist_no, for_no, for_br, for_count1) "
                                     "values (?, ?, ?, 833, 1)"),
                      {kComp, QStringLiteral("B%1").arg(line, 4, 10, QLatin1Char('0')), assetNumber(i)},
                      qdb::Prepare::Reuse);
    }
    if (!conn.commit())
        return false;
    // Runs after the commit so the statistics cover all 250,000 new rows.
    conn.exec(QStringLiteral("analyze"));
    return true;
}

// The run's seeded database on `conn`; false (the benchmark skipped) without one.
bool connect(benchmark::State &state, bool pg, qdb::Connection &conn)
{
    // Null when the benchmark has already been skipped; seed runs only when the target needs its
    // data.
    const qbench::BenchTarget *t = qbench::benchTarget(state, pg, seed);
    if (!t)
        return false;
    if (!conn.open(t->connectionString)) {
        state.SkipWithError("no connection");
        return false;
    }
    return true;
}

void rebuild(benchmark::State &state, bool pg)
{
    qdb::Connection conn;
    if (!connect(state, pg, conn))
        return;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        // Every asset starts undepreciated, outside the time.
        conn.exec(QStringLiteral("update fortune set for_odata = 0, for_xr = 0, time_odata = 144, for_nc = 120000"));
        const auto start = Clock::now();
        qdb::Dataset assets(&conn);
        // The rebuild runs only on an opened dataset; it must then still hold all 10,000 assets.
        quelt::Result done = quelt::assets::openAssets(assets, kComp);
        if (done)
            done = quelt::assets::rebuildFromLines(conn, kComp, assets);
        const auto end = Clock::now();
        if (!done || assets.recordCount() != kAssets) {
            state.SkipWithError(done.message().toUtf8().constData());
            break;
        }
        // Manual time, so the untimed reset above stays out of the figure.
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    // Checked once after the loop: 144 less the 24 lines, or one less than that, counts as
    // rebuilt.
    const double left = conn.scalar(QStringLiteral("select min(time_odata) from fortune")).toDouble();
    if (left != 144 - kLinesEach && left != 144 - kLinesEach - 1)
        state.SkipWithError("figures not rebuilt");
}

// A monthly run saved with its lines and write-back, reviewed and posted.
void runSaveAndPost(benchmark::State &state, bool pg)
{
    qdb::Connection conn;
    if (!connect(state, pg, conn))
        return;
    using Clock = std::chrono::steady_clock;
    double saving = 0, posting = 0;
    for (auto _ : state) {
        // Back to the assets as seeded, outside the time.
        conn.exec(QStringLiteral("delete from for_brlist_item where brlist_no in (select brlist_no from for_brlist)"));
        conn.exec(QStringLiteral("delete from for_brlist"));
        conn.exec(QStringLiteral("delete from fincd"));
        conn.exec(QStringLiteral("delete from fincm"));
        conn.exec(
            QStringLiteral("update fortune set for_odata = 24, for_xr = 19992, time_odata = 120, for_nc = 100008"));
        const auto start = Clock::now();
        namespace assets = quelt::assets;
        const assets::Slip slip =
            assets::newSlip(kComp, QStringLiteral("2024/05/17"), QStringLiteral("2024/05"), QStringLiteral("月攤提"));
        const auto lines = assets::runLines(conn, slip);
        const auto saved =
            lines ? assets::saveSlip(conn, slip, *lines, QStringLiteral("測試"), QStringLiteral("2024/05/17"))
                  : quelt::Expected<QString>(lines.result());
        // Splits the save from the review and the voucher, for the two counters below.
        const auto between = Clock::now();
        quelt::Result done = saved.result();
        if (done) {
            // Reviewed as the window shows the slip.
            qdb::Dataset slips(&conn), shownLines(&conn);
            done = assets::openSlips(slips, kComp);
            // Finds the saved slip by its number, as the window would, before its lines are
            // opened.
            if (done && !slips.locate(QStringLiteral("brlist_no"), {*saved}))
                done = quelt::Result::refused(QStringLiteral("沒有折舊資料!"));
            if (done)
                done = assets::openSlipLines(shownLines, kComp, *saved);
            if (done)
                done = assets::writeSlipApproval(conn, kComp, *saved, QStringLiteral("測試"),
                                                 QStringLiteral("2024/05/17"), slips, shownLines);
        }
        if (done)
            done =
                assets::postVoucher(conn, kComp, *saved, QStringLiteral("測試"), QStringLiteral("2024/05/17")).result();
        const auto end = Clock::now();
        // A failed runLines leaves done false, so lines is dereferenced only when it holds a
        // value.
        if (!done || lines->size() != size_t(kAssets)) {
            state.SkipWithError(done.message().toUtf8().constData());
            break;
        }
        saving += std::chrono::duration<double>(between - start).count();
        posting += std::chrono::duration<double>(end - between).count();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    // The totals over all iterations are divided by the iteration count, giving milliseconds per
    // run.
    state.counters["run_save_ms"] = benchmark::Counter(saving * 1000, benchmark::Counter::kAvgIterations);
    state.counters["voucher_ms"] = benchmark::Counter(posting * 1000, benchmark::Counter::kAvgIterations);
}

} // namespace

// UseManualTime makes SetIterationTime the measured figure; three iterations each, since every one
// reruns a full month.
BENCHMARK_CAPTURE(runSaveAndPost, SQLite, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(runSaveAndPost, PostgreSQL, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(rebuild, SQLite, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(rebuild, PostgreSQL, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
