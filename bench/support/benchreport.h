#pragma once

// Timing a report's run as "查詢" makes it: the grid's rows read and this
// login's scratch rows replaced, on a connection to the seeded database.

#include <benchmark/benchmark.h>

#include "common/globals.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "reports/reportdefinition.h"
#include "benchdatabase.h"

namespace qbench {

/// Opens on `conn` the run's database of the engine `pg` names (made and
/// filled by `seed` on first use) and logs user "bench" in to `comp`;
/// false when the case was skipped.
inline bool openSeededLogin(benchmark::State &state, bool pg, bool (*seed)(qdb::Connection &), const QString &comp,
                            qdb::Connection &conn)
{
    const BenchTarget *t = benchTarget(state, pg, seed);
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

} // namespace qbench
