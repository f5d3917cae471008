// The open-balance summary over a long history: 300,000 receivable
// documents of 5,000 customers in three currencies over 2023 (half of them
// settled), summed for December with the balance brought forward and no
// currency chosen, so every party gets a row per currency (15,000 rows).
// Each figure is one run as "查詢" makes it: the sums read in one grouped
// statement, this login's scratch rows replaced and the grid's rows read.
// SQLite always; PostgreSQL too when QUELT_BENCH_PG names a scratch
// database of the server kind; its tables are replaced.

#include <benchmark/benchmark.h>

#include "receivables/openbalancesummaryreport.h"
#include "receivablehistory.h"

namespace {

const QString kComp = QStringLiteral("公司");
constexpr int kDocuments = 300000;

// Customers' documents in NT$, US$ and JPY by turns of 5,000.
bool seed(qdb::Connection &conn)
{
    return qbench::seedReceivableHistory(
        conn, kComp, kDocuments, 5000,
        QStringLiteral("case (i / 5000) % 3 when 0 then 'NT$' when 1 then 'US$' else 'JPY' end"));
}

void run(benchmark::State &state, bool pg, bool broughtForward)
{
    quelt::ReportInput in;
    if (broughtForward)
        in.texts.insert(QStringLiteral("prel"), QStringLiteral("1"));
    qbench::timeDecemberRuns(state, pg, seed, kComp, quelt::openBalanceSummaryDefinition(), in);
}

} // namespace

BENCHMARK_CAPTURE(run, SQLite_DecemberBroughtForward, false, true)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(run, SQLite_December, false, false)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(run, PostgreSQL_DecemberBroughtForward, true, true)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(run, PostgreSQL_December, true, false)->Unit(benchmark::kMillisecond)->Iterations(5);
