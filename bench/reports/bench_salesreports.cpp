// The sales analysis per product ("stocklist4") over a year and the open
// customer orders ("stocklist8_1") over QUELT_BENCH_ORDER_LINES order lines
// (20,000 unless set), in a database of QUELT_BENCH_LINES document lines
// (1,000,000 unless set): ten lines a document over 2023, nine sales to
// one sale return, of 1,000 customers and 10,000 products; every sale
// cites an order, whose even lines are shipped in full and odd lines half. Each figure is one run as "查詢" makes it:
// the grid's rows read (and the open lines written as this login's scratch
// rows). SQLite always; PostgreSQL too when QUELT_BENCH_PG names a scratch
// database of the server kind; its tables are replaced.

#include <benchmark/benchmark.h>

#include "common/globals.h"
#include "platform/db/connection.h"
#include "reports/openordersreport.h"
#include "reports/salesanalysisreport.h"
#include "../support/benchdatabase.h"
#include "../support/benchreport.h"

namespace {

const QString kComp = QStringLiteral("公司");
constexpr int kLinesPerDocument = 10;

int countOf(const char *variable, int otherwise)
{
    const int asked = qEnvironmentVariableIntValue(variable);
    return asked > 0 ? asked : otherwise;
}

int lineCount()
{
    return countOf("QUELT_BENCH_LINES", 1000000);
}

int orderLineCount()
{
    return countOf("QUELT_BENCH_ORDER_LINES", 20000);
}

/// The date of document `i` of `count` (an SQL expression): in order over 2023.
QString dateOf(const QString &i, int count)
{
    const QString month = QStringLiteral("(%1 * 12 / %2 + 1)").arg(i).arg(count);
    const QString day = QStringLiteral("(%1 % 28 + 1)").arg(i);
    return QStringLiteral("'2023/' || case when %1 < 10 then '0' else '' end || %1 || '/' || "
                          "case when %2 < 10 then '0' else '' end || %2")
        .arg(month, day);
}

/// An order line's quantity: 1 on even lines (shipped in full), on odd
/// lines twice what the sales citing the order ship of a product.
QString orderQuantity()
{
    const int citingPerOrder = std::max(1, lineCount() / orderLineCount());
    return QStringLiteral("case when i % 2 = 0 then 1 else %1 end").arg(2 * citingPerOrder);
}

/// Headers and lines of `lines` lines of `kind` (an SQL expression of the
/// document number `d`) numbered `prefix` || d; each line's product is
/// 'P' || (its number % 10000) and, for sales, the order it cites.
bool insertDocuments(qdb::Connection &conn, int lines, const QString &prefix, const QString &kind, bool citing)
{
    const int documents = (lines + kLinesPerDocument - 1) / kLinesPerDocument;
    const int orders = std::max(1, orderLineCount() / kLinesPerDocument);
    const QString numbers =
        QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < %1)");
    const QString headers =
        numbers.arg(documents - 1)
        + QStringLiteral(" insert into stock_m (comp, stock_type, stock_no, rec_type, stock_date, stock_ip, "
                         "stock_name, stock_store, stock_sale, stock_cash, stock_acct) select ?, %1, '%2' || i, "
                         "'S', %3, 'C' || (i % 1000), '客戶' || (i % 1000), 'W' || (i % 5), '業務' || (i % 20), "
                         "'NT$', 1000 from n")
              .arg(QString(kind).replace(QStringLiteral("%d"), QStringLiteral("i")), prefix,
                   dateOf(QStringLiteral("i"), documents));
    const QString d = QStringLiteral("(i / %1)").arg(kLinesPerDocument);
    const QString lineRows =
        numbers.arg(lines - 1)
        + QStringLiteral(" insert into stock_item (comp, stock_type, stock_no, stock_sn, rec_type, stock_date, "
                         "stock_ip, stock_store, item_no, item_name, item_q, item_p, item_s, stock_num, item_cost, "
                         "srec_type, srec_no) select ?, %1, '%2' || %3, 'S' || (i % %4), 'S', %5, 'C' || (%3 % 1000), "
                         "'W' || (%3 % 5), 'P' || (i % 10000), '品名' || (i % 10000), %6, 50, 100, %7, 30, %8 from n")
              .arg(QString(kind).replace(QStringLiteral("%d"), d), prefix, d)
              .arg(kLinesPerDocument)
              .arg(dateOf(d, documents), citing ? QStringLiteral("1") : orderQuantity(),
                   citing ? QStringLiteral("case when %1 % 10 = 0 then 1 else -1 end").arg(d) : QStringLiteral("0"),
                   citing ? QStringLiteral("'訂購', 'O' || (%1 % %2)").arg(d).arg(orders) : QStringLiteral("'', ''"));
    return conn.exec(headers, {kComp}) && conn.exec(lineRows, {kComp});
}

bool seed(qdb::Connection &conn)
{
    if (!conn.begin())
        return false;
    bool ok = insertDocuments(conn, lineCount(), QStringLiteral("N"),
                              QStringLiteral("case when %d % 10 = 0 then '銷貨退回' else '銷貨' end"), true)
              && insertDocuments(conn, orderLineCount(), QStringLiteral("O"), QStringLiteral("'訂購'"), false);
    ok = conn.commit() && ok;
    conn.exec(QStringLiteral("analyze"));
    return ok
           && conn.scalar(QStringLiteral("select count(*) from stock_item")).toInt() == lineCount() + orderLineCount();
}

enum class Report { SalesAnalysis, OpenOrders };

void run(benchmark::State &state, bool pg, Report which)
{
    qdb::Connection conn;
    if (!qbench::openSeededLogin(state, pg, seed, kComp, conn))
        return;
    quelt::ReportInput in;
    in.filter.dateFrom = QStringLiteral("2023/01/01");
    in.filter.dateTo = QStringLiteral("2023/12/31");
    in.texts = {{QStringLiteral("kind"), QStringLiteral("訂購")}, {QStringLiteral("value"), QStringLiteral("金額")}};
    qbench::timeReportRuns(state, conn,
                           which == Report::SalesAnalysis ? quelt::salesAnalysisDefinition()
                                                          : quelt::openOrdersDefinition(QStringLiteral("訂購")),
                           in);
    state.counters["lines"] = lineCount();
}

} // namespace

BENCHMARK_CAPTURE(run, SQLite_SalesAnalysisOverAYear, false, Report::SalesAnalysis)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(run, SQLite_OpenCustomerOrders, false, Report::OpenOrders)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(run, PostgreSQL_SalesAnalysisOverAYear, true, Report::SalesAnalysis)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(run, PostgreSQL_OpenCustomerOrders, true, Report::OpenOrders)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
