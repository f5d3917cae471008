// The account reports' runs over a long history: the statement of a month
// and the statistics per party of a month, against 200,000 receivable
// documents of 2,000 customers over 2023 (half of them settled). Each
// figure is one run as "查詢" makes it: the parties' totals or balances
// brought forward written to this login's scratch rows and the grid's rows
// read. SQLite always; PostgreSQL too when QUELT_BENCH_PG names a scratch
// database of the server kind; its tables are replaced.

#include <benchmark/benchmark.h>

#include "common/globals.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "receivables/accountstatisticswindow.h"
#include "receivables/statementwindow.h"
#include "../support/benchdatabase.h"
#include "../support/benchreport.h"

namespace {

const QString kComp = QStringLiteral("公司");
constexpr int kDocuments = 200000;

// Documents "S0".."S199999" of customers "C0".."C1999" and ten
// salespersons, dated over 2023; every other one settled.
const char *const kSeedDocuments =
    "with recursive n(i) as (select 0 union all select i + 1 from n where i < %1)"
    " insert into stock_m (comp, stock_type, stock_no, rec_type, stock_date, stock_acctmon, stock_ip, stock_sname,"
    " stock_sale, stock_cash, stock_cash1, acct_type, acct_style, stock_sum, stock_text, stock_total, stock_acct,"
    " stock_re, stock_ar)"
    " select ?, '銷貨', 'S' || i, 'S',"
    " '2023/' || case when (i / 7) % 12 < 9 then '0' else '' end || ((i / 7) % 12 + 1) || '/'"
    " || case when (i / 84) % 28 < 9 then '0' else '' end || ((i / 84) % 28 + 1),"
    " '2023/' || case when (i / 7) % 12 < 9 then '0' else '' end || ((i / 7) % 12 + 1),"
    " 'C' || (i % 2000), '客' || (i % 2000), '業務' || (i % 10), 'NT$', 1, 'ar', '+', 100, 5, 105, 105,"
    " case when i % 2 = 0 then 105 else 0 end, case when i % 2 = 0 then 0 else 105 end from n";
const char *const kSeedParties =
    "with recursive n(i) as (select 0 union all select i + 1 from n where i < 1999)"
    " insert into custom (comp, cus_type, cus_no, cus_name) select ?, 'C', 'C' || i, '客' || i from n";

bool seed(qdb::Connection &conn)
{
    if (!conn.begin())
        return false;
    bool ok = conn.exec(QString::fromUtf8(kSeedDocuments).arg(kDocuments - 1), {kComp})
              && conn.exec(QString::fromUtf8(kSeedParties), {kComp});
    ok = conn.commit() && ok;
    conn.exec(QStringLiteral("analyze"));
    return ok && conn.scalar(QStringLiteral("select count(*) from stock_m")).toInt() == kDocuments;
}

enum class Report { StatementOfAMonth, PartyStatisticsOfAMonth };

void run(benchmark::State &state, bool pg, Report which)
{
    const qbench::BenchTarget *t = qbench::benchTarget(state, pg, seed);
    if (!t)
        return;
    main_comp = kComp;
    main_user_no = QStringLiteral("bench");
    qdb::Connection conn;
    if (!conn.open(t->connectionString)) {
        state.SkipWithError("no connection");
        return;
    }
    quelt::ReportInput in;
    in.texts.insert(QStringLiteral("side"), QStringLiteral("應收"));
    in.texts.insert(QStringLiteral("cash1"), QStringLiteral("NT$"));
    in.filter.dateFrom = QStringLiteral("2023/12/01");
    in.filter.dateTo = QStringLiteral("2023/12/31");
    const quelt::ReportDefinition definition =
        which == Report::StatementOfAMonth ? quelt::statementDefinition() : quelt::partyStatisticsDefinition();
    qbench::timeReportRuns(state, conn, definition, in);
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
