// The cashier reports over a long history: 200,000 bank movements of 20
// banks over 2023 and 20,000 cheques (half received, half issued, in
// their statuses). Each figure is what a user waits for: the bank
// movements of December listed and their opening balances written to this
// login's ptemp rows (query and print), and the funds forecast on
// 2023/12/31 (the cheques still to come and the balances written, the
// banks listed). SQLite always; PostgreSQL too when QUELT_BENCH_PG names a
// scratch database of the server kind; its tables are replaced.

#include <benchmark/benchmark.h>

#include "common/globals.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "receivables/cashierreports.h"
#include "../support/benchdatabase.h"
#include "../support/benchreport.h"

namespace {

const QString kComp = QStringLiteral("公司");
constexpr int kMovements = 200000;
constexpr int kCheques = 20000;

// yyyy/mm/dd of 2023 from a running number: 12 months of 28 days.
QString dateOf(const char *i)
{
    return QStringLiteral("'2023/' || case when (%1 / 7) % 12 < 9 then '0' else '' end || ((%1 / 7) % 12 + 1) || '/'"
                          " || case when (%1 / 84) % 28 < 9 then '0' else '' end || ((%1 / 84) % 28 + 1)")
        .arg(QLatin1String(i));
}

bool seed(qdb::Connection &conn)
{
    if (!conn.begin())
        return false;
    const QString movements =
        QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < %1)"
                       " insert into cash_op (comp, cop_type, cop_no, cop_dat, cop_bid, cop_bname, cop_cur, cop_num,"
                       " cop_amou, cop_lamou) select ?, '存款作業', 'S' || i, %2, 'B' || (i % 20), '銀行',"
                       " 'NT$', 1, 100, case when i % 3 = 0 then -100 else 100 end from n")
            .arg(kMovements - 1)
            .arg(dateOf("i"));
    const QString cheques =
        QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < %1)"
                       " insert into che (comp, ch_no2, ch_no, ch_type, ch_stat, ch_dat1, ch_dat2, ch_dat4, ch_ip,"
                       " ch_att, ch_cur, ch_amou, ch_nbid, ch_cbid) select ?, 'R' || i, 'N' || i,"
                       " case when i % 2 = 0 then '應收票據' else '應付票據' end,"
                       " case i % 4 when 0 then '託收' when 1 then '未處理' when 2 then '兌現' else '票被領取' end,"
                       " %2, %2, %2, 'P' || (i % 500), '對象', 'NT$', 1000, 'B' || (i % 20), 'B' || ((i + 7) % 20)"
                       " from n")
            .arg(kCheques - 1)
            .arg(dateOf("(i * 10)"));
    const QString banks = QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < 19)"
                                         " insert into bank (comp, bank_no, bank_name, bank_cur)"
                                         " select ?, 'B' || i, '銀行' || i, 'NT$' from n");
    bool ok = conn.exec(movements, {kComp}) && conn.exec(cheques, {kComp}) && conn.exec(banks, {kComp});
    ok = conn.commit() && ok;
    conn.exec(QStringLiteral("analyze"));
    return ok && conn.scalar(QStringLiteral("select count(*) from cash_op")).toInt() == kMovements;
}

enum class Report { BankMovementsOfAMonth, FundsForecast };

void run(benchmark::State &state, bool pg, Report which)
{
    qdb::Connection conn;
    if (!qbench::openSeededLogin(state, pg, seed, kComp, conn))
        return;
    quelt::ReportInput in;
    const quelt::ReportDefinition definition =
        which == Report::BankMovementsOfAMonth ? quelt::bankMovementsDefinition() : quelt::fundsForecastDefinition();
    if (which == Report::BankMovementsOfAMonth) {
        in.texts.insert(QStringLiteral("cda"), QStringLiteral("2023/12/01"));
        in.texts.insert(QStringLiteral("cdb"), QStringLiteral("2023/12/31"));
    } else {
        in.texts.insert(QStringLiteral("cda"), QStringLiteral("2023/12/31"));
    }
    for (auto it = in.texts.cbegin(); it != in.texts.cend(); ++it)
        in.dates.insert(it.key(), it.value());
    qbench::timeReportRuns(state, conn, definition, in);
}

} // namespace

BENCHMARK_CAPTURE(run, SQLite_BankMovementsOfAMonth, false, Report::BankMovementsOfAMonth)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(run, SQLite_FundsForecast, false, Report::FundsForecast)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(run, PostgreSQL_BankMovementsOfAMonth, true, Report::BankMovementsOfAMonth)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(run, PostgreSQL_FundsForecast, true, Report::FundsForecast)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
