// The line reports over a long history: the line detail by product
// ("stocklist3_1") and the sales profit statistics ("stocklist13", by
// product and by salesperson) for one month of a database holding
// QUELT_BENCH_LINES document lines (1,000,000 unless set): ten lines a
// document over 2023, sales, sale returns, purchases and purchase returns
// of 1,000 parties, 20 salespersons, 10,000 products and two currencies.
// Each figure is one run as "查詢" makes it: the grid's rows read.
// SQLite always; PostgreSQL too when QUELT_BENCH_PG names a scratch
// database of the server kind; its tables are replaced.

#include <benchmark/benchmark.h>

#include "common/globals.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "reports/linedetailreport.h"
#include "../support/benchdatabase.h"
#include "../support/benchreport.h"

namespace {

const QString kComp = QStringLiteral("公司");
constexpr int kLinesPerDocument = 10;

int lineCount()
{
    const int asked = qEnvironmentVariableIntValue("QUELT_BENCH_LINES");
    return asked > 0 ? asked : 1000000;
}

// The fields of document `i` of `count` (an SQL expression), the same for
// its header and its lines: the kind, the date (in order over 2023, the
// day of the month from the number), the party, warehouse, salesperson and
// currency.
QString kindOf(const QString &i)
{
    return QStringLiteral("case %1 % 10 when 0 then '銷貨退回' when 1 then '進貨' when 2 then '進貨退回' "
                          "else '銷貨' end")
        .arg(i);
}

QString dateOf(const QString &i, int count)
{
    const QString month = QStringLiteral("(%1 * 12 / %2 + 1)").arg(i).arg(count);
    const QString day = QStringLiteral("(%1 % 28 + 1)").arg(i);
    return QStringLiteral("'2023/' || case when %1 < 10 then '0' else '' end || %1 || '/' || "
                          "case when %2 < 10 then '0' else '' end || %2")
        .arg(month, day);
}

bool seed(qdb::Connection &conn)
{
    const int lines = lineCount();
    const int documents = (lines + kLinesPerDocument - 1) / kLinesPerDocument;
    const QString numbers =
        QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < %1)");
    const QString headers =
        numbers.arg(documents - 1)
        + QStringLiteral(
              " insert into stock_m (comp, stock_type, stock_no, rec_type, stock_date, stock_ip, stock_name, "
              "stock_store, stock_sale, stock_cash, stock_sum, stock_text, stock_option, stock_total, "
              "stock_ms, stock_acct, stock_ar) select ?, %1, 'N' || i, 'S', %2, 'P' || (i % 1000), "
              "'對象' || (i % 1000), 'W' || (i % 5), '業務' || (i % 20), "
              "case when i % 50 = 0 then 'US$' else 'NT$' end, 1000, 0, 0, 1000, 0, "
              "case when i % 10 in (0, 2) then -1000 else 1000 end, 0 from n")
              .arg(kindOf(QStringLiteral("i")), dateOf(QStringLiteral("i"), documents));
    const QString doc = QStringLiteral("(i / %1)").arg(kLinesPerDocument);
    const QString lineRows =
        numbers.arg(lines - 1)
        + QStringLiteral(" insert into stock_item (comp, stock_type, stock_no, stock_sn, rec_type, stock_date, "
                         "stock_ip, stock_store, item_no, item_name, item_q, item_p, item_s, item_ms, stock_num, "
                         "stock_acct, item_cost) select ?, %1, 'N' || %3, 'S' || (i % %4), 'S', %2, "
                         "'P' || (%3 % 1000), 'W' || (%3 % 5), 'P' || (i % 10000), '品名' || (i % 10000), 2, 50, "
                         "100, 0, case when %3 % 10 in (1, 0) then 2 else -2 end, "
                         "case when %3 % 10 in (0, 2) then -100 else 100 end, 30 from n")
              .arg(kindOf(doc), dateOf(doc, documents), doc)
              .arg(kLinesPerDocument);
    if (!conn.begin())
        return false;
    bool ok = conn.exec(headers, {kComp}) && conn.exec(lineRows, {kComp});
    ok = conn.commit() && ok;
    conn.exec(QStringLiteral("analyze"));
    return ok && conn.scalar(QStringLiteral("select count(*) from stock_item")).toInt() == lines;
}

enum class Report { LinesByProduct, ProfitByProduct, ProfitBySalesperson };

void run(benchmark::State &state, bool pg, Report which)
{
    qdb::Connection conn;
    if (!qbench::openSeededLogin(state, pg, seed, kComp, conn))
        return;
    quelt::ReportInput in;
    in.texts = {{QStringLiteral("kind"), QStringLiteral("銷貨")}, {QStringLiteral("cash1"), QStringLiteral("NT$")}};
    in.filter.dateFrom = QStringLiteral("2023/06/01");
    in.filter.dateTo = QStringLiteral("2023/06/30");
    quelt::ReportDefinition definition = quelt::salesProfitDefinition();
    switch (which) {
    case Report::LinesByProduct:
        definition = quelt::lineDetailDefinition();
        break;
    case Report::ProfitByProduct:
        in.texts.insert(QStringLiteral("grp"), QStringLiteral("產品別"));
        break;
    case Report::ProfitBySalesperson:
        in.texts.insert(QStringLiteral("grp"), QStringLiteral("業務別"));
        break;
    }
    qbench::timeReportRuns(state, conn, definition, in);
    state.counters["lines"] = lineCount();
}

} // namespace

BENCHMARK_CAPTURE(run, SQLite_LinesByProductForAMonth, false, Report::LinesByProduct)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(run, SQLite_ProfitByProductForAMonth, false, Report::ProfitByProduct)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(run, SQLite_ProfitBySalespersonForAMonth, false, Report::ProfitBySalesperson)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(run, PostgreSQL_LinesByProductForAMonth, true, Report::LinesByProduct)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(run, PostgreSQL_ProfitByProductForAMonth, true, Report::ProfitByProduct)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(run, PostgreSQL_ProfitBySalespersonForAMonth, true, Report::ProfitBySalesperson)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
