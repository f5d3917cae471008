// The account reports' runs over a long history: the statement of a month
// and the statistics per party of a month, against 200,000 receivable
// documents of 2,000 customers over 2023 (half of them settled). Each
// figure is one run as "查詢" makes it: the parties' totals or balances
// brought forward written to this login's scratch rows and the grid's rows
// read. SQLite always; PostgreSQL too when QUELT_BENCH_PG names a scratch
// database of the server kind; its tables are replaced.

#include <benchmark/benchmark.h>

#include "receivables/accountstatisticsreport.h"
#include "receivables/statementreport.h"
#include "receivablehistory.h"

namespace {

const QString kComp = QStringLiteral("公司");
constexpr int kDocuments = 200000;

bool seed(qdb::Connection &conn)
{
    return qbench::seedReceivableHistory(conn, kComp, kDocuments, 2000);
}

enum class Report { StatementOfAMonth, PartyStatisticsOfAMonth };

void run(benchmark::State &state, bool pg, Report which)
{
    quelt::ReportInput in;
    in.texts.insert(QStringLiteral("cash1"), QStringLiteral("NT$"));
    qbench::timeDecemberRuns(
        state, pg, seed, kComp,
        which == Report::StatementOfAMonth ? quelt::statementDefinition() : quelt::partyStatisticsDefinition(), in);
}

} // namespace

BENCHMARK_CAPTURE(run, SQLite_StatementOfAMonth, false, Report::StatementOfAMonth)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(run, SQLite_PartyStatisticsOfAMonth, false, Report::PartyStatisticsOfAMonth)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(run, PostgreSQL_StatementOfAMonth, true, Report::StatementOfAMonth)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(run, PostgreSQL_PartyStatisticsOfAMonth, true, Report::PartyStatisticsOfAMonth)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
