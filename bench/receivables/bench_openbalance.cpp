// The open-balance summary over a long history: 300,000 receivable
// documents of 5,000 customers in three currencies over 2023 (half of them
// settled), summed for December with the balance brought forward and no
// currency chosen, so every party gets a row per currency (15,000 rows).
// Each figure is one run as "查詢" makes it: the sums read in one grouped
// statement, this login's scratch rows replaced and the grid's rows read.
// SQLite always; PostgreSQL too when QUELT_BENCH_PG names a scratch
// database of the server kind; its tables are replaced.

#include <benchmark/benchmark.h>

#include "common/globals.h"
#include "platform/db/connection.h"
#include "receivables/openbalancesummarywindow.h"
#include "../support/benchdatabase.h"
#include "../support/benchreport.h"

namespace {

const QString kComp = QStringLiteral("公司");
constexpr int kDocuments = 300000;

// Documents "S0".."S299999" of customers "C0".."C4999", each customer's in
// NT$, US$ and JPY by turns, dated over 2023; every other one settled.
const char *const kSeedDocuments =
    "with recursive n(i) as (select 0 union all select i + 1 from n where i < %1)"
    " insert into stock_m (comp, stock_type, stock_no, rec_type, stock_date, stock_acctmon, stock_ip, stock_sname,"
    " stock_sale, stock_cash, stock_cash1, acct_type, acct_style, stock_sum, stock_text, stock_total, stock_acct,"
    " stock_re, stock_ar)"
    " select ?, '銷貨', 'S' || i, 'S',"
    " '2023/' || case when (i / 7) % 12 < 9 then '0' else '' end || ((i / 7) % 12 + 1) || '/'"
    " || case when (i / 84) % 28 < 9 then '0' else '' end || ((i / 84) % 28 + 1),"
    " '2023/' || case when (i / 7) % 12 < 9 then '0' else '' end || ((i / 7) % 12 + 1),"
    " 'C' || (i % 5000), '客' || (i % 5000), '業務' || (i % 10),"
    " case (i / 5000) % 3 when 0 then 'NT$' when 1 then 'US$' else 'JPY' end, 1, 'ar', '+', 100, 5, 105, 105,"
    " case when i % 2 = 0 then 105 else 0 end, case when i % 2 = 0 then 0 else 105 end from n";
const char *const kSeedParties =
    "with recursive n(i) as (select 0 union all select i + 1 from n where i < 4999)"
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

void run(benchmark::State &state, bool pg, bool broughtForward)
{
    const qbench::BenchTarget *t = qbench::benchTarget(state, pg, seed);
    if (!t)
        return;
    main_comp = kComp;
    main_user_no = QStringLiteral("bench");
    main_amt_fmt = QStringLiteral("%.0f");
    qdb::Connection conn;
    if (!conn.open(t->connectionString)) {
        state.SkipWithError("no connection");
        return;
    }
    quelt::ReportInput in;
    in.texts.insert(QStringLiteral("side"), QStringLiteral("應收"));
    if (broughtForward)
        in.texts.insert(QStringLiteral("prel"), QStringLiteral("1"));
    in.filter.dateFrom = QStringLiteral("2023/12/01");
    in.filter.dateTo = QStringLiteral("2023/12/31");
    qbench::timeReportRuns(state, conn, quelt::openBalanceSummaryDefinition(), in);
}

} // namespace

BENCHMARK_CAPTURE(run, SQLite_DecemberBroughtForward, false, true)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(run, SQLite_December, false, false)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(run, PostgreSQL_DecemberBroughtForward, true, true)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(run, PostgreSQL_December, true, false)->Unit(benchmark::kMillisecond)->Iterations(5);
