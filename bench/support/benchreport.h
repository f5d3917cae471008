#pragma once

// Timing a report's run as "查詢" makes it: the grid's rows read and this
// login's scratch rows replaced, on a connection to the seeded database.

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <ctime>

#include <sys/resource.h>
#include <vector>

#include "common/globals.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/report/keyedrows.h"
#include "reports/reportdefinition.h"
#include "reports/reportrunner.h"
#include "benchdatabase.h"

namespace qbench {

/// The CPU time this process has used, in nanoseconds.
inline qint64 processCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

/// The pages the system has handed this process so far (minor faults): a
/// read into memory freed and given back before pays one for every page.
inline long pagesFaultedIn()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

/// Opens on `conn` the run's database of the engine `pg` names (made and
/// filled by `seed` on first use; with `kept`, once for later runs too, see
/// benchTarget) and logs user "bench" in to `comp`; false when the case was
/// skipped.
inline bool openSeededLogin(benchmark::State &state, bool pg, bool (*seed)(qdb::Connection &), const QString &comp,
                            qdb::Connection &conn, const QString &kept = {})
{
    const BenchTarget *t = benchTarget(state, pg, seed, kept);
    if (!t)
        return false;
    main_comp = comp;
    main_user_no = QStringLiteral("bench");
    if (!conn.open(t->connectionString)) {
        state.SkipWithError("no connection");
        return false;
    }
    return true;
}

/// Runs `definition` with `in` once per iteration, with the scratch rows a
/// print writes when the definition has them; the rows of the last
/// run are the counter "rows". A failed run ends the case with its message.
inline void timeReportRuns(benchmark::State &state, qdb::Connection &conn, const quelt::ReportDefinition &definition,
                           const quelt::ReportInput &in)
{
    int rows = 0;
    for (auto _ : state) {
        qdb::Dataset shown(&conn);
        const quelt::ReportResult result = definition.run(conn, in, shown);
        if (!result.ok()) {
            state.SkipWithError(result.error.toStdString().c_str());
            return;
        }
        // What a print writes again before the layout reads it.
        if (definition.beforePrint) {
            if (const quelt::Result written = definition.beforePrint(conn, in); !written) {
                state.SkipWithError(written.message().toStdString().c_str());
                return;
            }
        }
        rows = shown.recordCount();
    }
    state.counters["rows"] = rows;
}

/// A statement of the floor: its SQL and bound values.
struct Statement {
    QString sql;
    QVariantList values;
};

/// What follows the run in a timed round.
enum class Then {
    Nothing,
    Print,        ///< what the report writes or reads before a print
    ReadToTheEnd, ///< the grid's rows read to the last line (Ctrl+End)
};

/// The rounds before the timed ones and how the floor runs.
struct Warming {
    /// The report's runs on the connection before the first timed one.
    int untimedRuns = 1;
    /// How the floor's statements are prepared: `ForValues` for the SQL
    /// bare, planned for its values at each run.
    qdb::Prepare floor = qdb::Prepare::Reuse;
};

/// Runs the report (and what `then` says) and its floor in each iteration;
/// the report's time is the iteration's, the floor's and their ratio are
/// counters; "lines" are the rows the grid holds after the round.
inline void measure(benchmark::State &state, qdb::Connection &db, const quelt::ReportDefinition &definition,
                    const quelt::ReportInput &in, const std::vector<Statement> &floor, Then then = Then::Nothing,
                    const Warming &warming = {})
{
    int listed = 0;
    const auto runReport = [&] {
        qdb::Dataset rows(&db);
        const quelt::ReportResult result = definition.run(db, in, rows);
        if (!result.ok()) {
            state.SkipWithError(result.error.toStdString().c_str());
            return false;
        }
        if (then == Then::ReadToTheEnd && !rows.fetchAll()) {
            state.SkipWithError(rows.lastError().toStdString().c_str());
            return false;
        }
        listed = rows.recordCount();
        if (then == Then::Print && definition.beforePrint) {
            const quelt::Result written = definition.beforePrint(db, in);
            if (!written.ok()) {
                state.SkipWithError(written.message().toStdString().c_str());
                return false;
            }
        }
        // The sources a print reads, as the window does before the layout
        // walks the rows: the keyed ones once each, the others opened.
        if (then == Then::Print) {
            const auto read = quelt::readKeyedSources(db, result.printSources);
            if (!read) {
                state.SkipWithError(read.message().toStdString().c_str());
                return false;
            }
            for (const quelt::ReportResult::PrintSource &source : result.printSources) {
                if (source.readOnce() || !source.keptOn.isEmpty())
                    continue;
                const auto opened = quelt::openRows(db, source.name, source.sql, source.values);
                if (!opened) {
                    state.SkipWithError(opened.message().toStdString().c_str());
                    return false;
                }
            }
        }
        return true;
    };
    const auto runFloor = [&] {
        for (const Statement &s : floor) {
            bool ok = false;
            benchmark::DoNotOptimize(db.rows(s.sql, s.values, &ok, warming.floor));
            if (!ok) {
                state.SkipWithError(db.lastError().toStdString().c_str());
                return false;
            }
        }
        return true;
    };
    // Untimed first, so that neither side pays for reading the file cold;
    // with QUELT_BENCH_FIRST_READ only the floor, so that the first timed
    // round is the process's first read through the report.
    if (!qEnvironmentVariableIsSet("QUELT_BENCH_FIRST_READ"))
        for (int run = 0; run < warming.untimedRuns; ++run)
            if (!runReport())
                return;
    if (!runFloor())
        return;
    qint64 reportNs = 0, floorNs = 0, reportCpuNs = 0, floorCpuNs = 0;
    long reportFaults = 0, floorFaults = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        qint64 cpu = processCpuNs();
        long faults = pagesFaultedIn();
        if (!runReport())
            return;
        const qint64 report = timer.nsecsElapsed();
        reportCpuNs += processCpuNs() - cpu;
        reportFaults += pagesFaultedIn() - faults;
        timer.start();
        cpu = processCpuNs();
        faults = pagesFaultedIn();
        if (!runFloor())
            return;
        const qint64 bare = timer.nsecsElapsed();
        floorCpuNs += processCpuNs() - cpu;
        floorFaults += pagesFaultedIn() - faults;
        reportNs += report;
        floorNs += bare;
        state.SetIterationTime(static_cast<double>(report) / 1e9);
    }
    const auto perRound = [&state](qint64 ns) {
        return static_cast<double>(ns) / 1e6 / static_cast<double>(state.iterations());
    };
    state.counters["lines"] = listed;
    state.counters["floor_ms"] = perRound(floorNs);
    state.counters["ratio"] = floorNs > 0 ? static_cast<double>(reportNs) / static_cast<double>(floorNs) : 0;
    // This process's CPU time (the server's, on PostgreSQL, is not in it):
    // steadier than the wall on a shared machine.
    state.counters["cpu_ms"] = perRound(reportCpuNs);
    state.counters["floor_cpu_ms"] = perRound(floorCpuNs);
    state.counters["cpu_ratio"] =
        floorCpuNs > 0 ? static_cast<double>(reportCpuNs) / static_cast<double>(floorCpuNs) : 0;
    // Pages faulted in per round, the report's and the floor's.
    state.counters["faults"] = static_cast<double>(reportFaults) / static_cast<double>(state.iterations());
    state.counters["floor_faults"] = static_cast<double>(floorFaults) / static_cast<double>(state.iterations());
}

} // namespace qbench
