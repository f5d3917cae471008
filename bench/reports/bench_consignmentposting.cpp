// "過帳" of the consignment return statistics ("stocklist9_2"): the sold
// quantities of QUELT_BENCH_CONSIGNED consignment lines (50,000 unless set;
// ten a document over 2023, 1,000 customers, 5 warehouses, 10,000
// products) recounted from as many sale lines citing them (4 of each 10
// sold) among as many other sale lines, and every line rewritten: each
// iteration first puts the lines back to nothing sold (not timed). One
// transaction a run, as the window's button makes it. SQLite always;
// PostgreSQL too when QUELT_BENCH_PG names a scratch database of the server
// kind; its tables are replaced.

#include <benchmark/benchmark.h>

#include "common/globals.h"
#include "platform/db/connection.h"
#include "reports/consignmentreturnstatisticsreport.h"
#include "../support/benchdatabase.h"
#include "../support/benchreport.h"

namespace {

const QString kComp = QStringLiteral("公司");
constexpr int kLinesPerDocument = 10;

int consignedLines()
{
    const int asked = qEnvironmentVariableIntValue("QUELT_BENCH_CONSIGNED");
    return asked > 0 ? asked : 50000;
}

/// `lines` lines of `kind` numbered `prefix` || document, ten a document
/// over 2023; line i of document d carries product 'P' || (i % 10000) and,
/// when `cites`, the consignment document 'K' || d.
bool insertLines(qdb::Connection &conn, const QString &kind, const QString &prefix, double quantity, double stockNum,
                 bool cites)
{
    const int lines = consignedLines();
    const int documents = lines / kLinesPerDocument;
    const QString d = QStringLiteral("(i / %1)").arg(kLinesPerDocument);
    const QString month = QStringLiteral("(%1 * 12 / %2 + 1)").arg(d).arg(documents);
    const QString day = QStringLiteral("(%1 % 28 + 1)").arg(d);
    const QString date = QStringLiteral("'2023/' || case when %1 < 10 then '0' else '' end || %1 || '/' || "
                                        "case when %2 < 10 then '0' else '' end || %2")
                             .arg(month, day);
    return conn.exec(
        QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < %1) "
                       "insert into stock_item (comp, stock_type, stock_no, stock_sn, rec_type, stock_date, stock_ip, "
                       "stock_store, item_no, item_name, item_sp, item_sp1, item_q, item_q2, stock_num, srec_type, "
                       "srec_no) select ?, ?, ? || %2, 'S' || (i % %3), 'S', %4, 'C' || (%2 % 1000), 'W' || (%2 % 5), "
                       "'P' || (i % 10000), '品名', '', '', ?, 0, ?, ?, %5 from n")
            .arg(lines - 1)
            .arg(d)
            .arg(kLinesPerDocument)
            .arg(date, cites ? QStringLiteral("'K' || ") + d : QStringLiteral("''")),
        {kComp, kind, prefix, quantity, stockNum, cites ? QStringLiteral("寄賣") : QString()});
}

bool seed(qdb::Connection &conn)
{
    if (!conn.begin())
        return false;
    bool ok = insertLines(conn, QStringLiteral("寄賣"), QStringLiteral("K"), 10, -10, false)
              && insertLines(conn, QStringLiteral("銷貨"), QStringLiteral("S"), 4, -4, true)
              && insertLines(conn, QStringLiteral("銷貨"), QStringLiteral("N"), 1, -1, false);
    ok = conn.commit() && ok;
    conn.exec(QStringLiteral("analyze"));
    return ok && conn.scalar(QStringLiteral("select count(*) from stock_item")).toInt() == 3 * consignedLines();
}

void post(benchmark::State &state, bool pg)
{
    qdb::Connection conn;
    if (!qbench::openSeededLogin(state, pg, seed, kComp, conn))
        return;
    quelt::ReportInput in; // every consignment document of 2023
    in.filter.dateFrom = QStringLiteral("2023/01/01");
    in.filter.dateTo = QStringLiteral("2023/12/31");
    for (auto _ : state) {
        state.PauseTiming();
        const bool reset = conn.exec(QStringLiteral("update stock_item set item_q2 = 0, stock_num = -item_q "
                                                    "where comp = ? and stock_type = '寄賣'"),
                                     {kComp});
        state.ResumeTiming();
        if (!reset) {
            state.SkipWithError(conn.lastError().toStdString().c_str());
            return;
        }
        if (const quelt::Result posted = quelt::postSoldQuantities(conn, QStringLiteral("寄賣"), in); !posted) {
            state.SkipWithError(posted.message().toStdString().c_str());
            return;
        }
    }
    const double sold = conn.scalar(QStringLiteral("select sum(item_q2) from stock_item where comp = ? and "
                                                   "stock_type = '寄賣'"),
                                    {kComp})
                            .toDouble();
    state.counters["lines"] = consignedLines();
    state.counters["sold"] = sold;
}

} // namespace

BENCHMARK_CAPTURE(post, SQLite_PostSoldQuantities, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(post, PostgreSQL_PostSoldQuantities, true)->Unit(benchmark::kMillisecond)->Iterations(3);
