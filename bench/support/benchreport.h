#pragma once

// Timing a report's run as "查詢" makes it: the grid's rows read and this
// login's scratch rows replaced, on a connection to the seeded database.

#include <benchmark/benchmark.h>

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "reports/reportdefinition.h"

namespace qbench {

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
