// The undelivered ("manuflist1") and unissued ("manuflist2") reports of the
// processing orders over 5,000 orders of 2023 with 20,000 lines (four
// products an order, one component each) and 50,000 lines citing them:
// 25,000 sales delivering the orders' products and 25,000 requisitions
// issuing their components for their parents. Each figure is one run as
// "查詢" makes it with blank dates (every order): the open rows written as
// this login's scratch rows and read back. SQLite always; PostgreSQL too
// when QUELT_BENCH_PG names a scratch database of the server kind; its
// tables are replaced.

#include <benchmark/benchmark.h>

#include "common/globals.h"
#include "manufacturing/outstandingquantityreport.h"
#include "platform/db/connection.h"
#include "../support/benchdatabase.h"
#include "../support/benchreport.h"

namespace {

using quelt::manufacturing::Outstanding;

const QString kComp = QStringLiteral("公司");
constexpr int kOrders = 5000;
constexpr int kLinesPerOrder = 4;
constexpr int kCitingLines = 50000;

const QString kNumbers = QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < %1)");

/// The date of order `i` (an SQL expression), in order over 2023.
QString dateOf(const QString &i)
{
    const QString month = QStringLiteral("(%1 * 12 / %2 + 1)").arg(i).arg(kOrders);
    const QString day = QStringLiteral("(%1 % 28 + 1)").arg(i);
    return QStringLiteral("'2023/' || case when %1 < 10 then '0' else '' end || %1 || '/' || "
                          "case when %2 < 10 then '0' else '' end || %2")
        .arg(month, day);
}

bool seed(qdb::Connection &conn)
{
    if (!conn.begin())
        return false;
    const QString line = QStringLiteral("(i % %1)").arg(kLinesPerOrder);
    const QString order = QStringLiteral("(i / %1)").arg(kLinesPerOrder);
    // A line's product and its one component, by order d and line j.
    const QString product = QStringLiteral("'P' || ((%1 * 4 + %2) % 1000)");
    const QString component = QStringLiteral("'M' || ((%1 * 4 + %2) % 100)");
    const QString citedOrder = QStringLiteral("(i % %1)").arg(kOrders);
    const QString citedLine = QStringLiteral("((i / %1) % %2)").arg(kOrders).arg(kLinesPerOrder);
    const QString statements[] = {
        kNumbers.arg(kOrders - 1)
            + QStringLiteral(" insert into indus_m (comp, stock_type, stock_no, rec_type, stock_date, stock_date1, "
                             "stock_ip, stock_name, stock_sname, stock_sale, stock_cash, stock_part) select ?, '代工', "
                             "'I' || i, 'O', %1, %1, 'C' || (i % 1000), '客戶' || (i % 1000), '客' || (i % 1000), "
                             "'業務' || (i % 20), 'NT$', '' from n")
                  .arg(dateOf(QStringLiteral("i"))),
        kNumbers.arg(kOrders * kLinesPerOrder - 1)
            + QStringLiteral(" insert into indus_item (comp, stock_type, stock_no, stock_sn, rec_type, item_no, "
                             "item_name, item_q, item_p) select ?, '代工', 'I' || %1, '00' || %2, 'O', %3, "
                             "'品名' || %2, 10, 50 from n")
                  .arg(order, line, product.arg(order, line)),
        kNumbers.arg(kOrders * kLinesPerOrder - 1)
            + QStringLiteral(" insert into stock_itembom (comp, stock_type, stock_no, item_no, sn, item_ano, "
                             "item_name, item_q) select ?, '代工', 'I' || %1, %2, '01', %3, '料件', 20 from n")
                  .arg(order, product.arg(order, line), component.arg(order, line)),
        // Sales deliver 3 of a line's product, requisitions issue 5 of its
        // component for its product.
        kNumbers.arg(kCitingLines - 1)
            + QStringLiteral(" insert into stock_item (comp, stock_type, stock_no, stock_sn, rec_type, stock_date, "
                             "item_no, item_q, stock_num, srec_type, srec_no, indus_no) select ?, case when i % 2 = 0 "
                             "then '銷貨' else '領料' end, 'D' || (i / 10), 'S' || (i % 10), 'S', '2023/12/31', "
                             "case when i % 2 = 0 then %1 else %2 end, case when i % 2 = 0 then 3 else 5 end, "
                             "-1, '代工', 'I' || %3, case when i % 2 = 0 then '' else %1 end from n")
                  .arg(product.arg(citedOrder, citedLine), component.arg(citedOrder, citedLine), citedOrder),
    };
    bool ok = true;
    for (const QString &sql : statements)
        ok = ok && conn.exec(sql, {kComp});
    ok = conn.commit() && ok;
    conn.exec(QStringLiteral("analyze"));
    return ok && conn.scalar(QStringLiteral("select count(*) from stock_item")).toInt() == kCitingLines;
}

void run(benchmark::State &state, bool pg, Outstanding report)
{
    qdb::Connection conn;
    if (!qbench::openSeededLogin(state, pg, seed, kComp, conn))
        return;
    quelt::ReportInput in;
    in.texts = {{QStringLiteral("kind"), QStringLiteral("代工")}};
    qbench::timeReportRuns(state, conn, quelt::manufacturing::outstandingDefinition(report, QStringLiteral("代工")),
                           in);
}

} // namespace

BENCHMARK_CAPTURE(run, SQLite_Undelivered, false, Outstanding::Undelivered)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(run, SQLite_Unissued, false, Outstanding::Unissued)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(run, PostgreSQL_Undelivered, true, Outstanding::Undelivered)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(run, PostgreSQL_Unissued, true, Outstanding::Unissued)->Unit(benchmark::kMillisecond)->Iterations(3);
