// The subsidiary ledger of a year, the journal of a month and the open-item
// ledger of a year over the voucher lines of 2023 (QUELT_BENCH_LINES lines,
// 1,000,000 unless given; 500 accounts under 100 parents, in the chart with
// every other one on the credit side; 50 lines a voucher, every day of the
// year; three lines in ten carry one of 2,000 counterparts), each run as
// "查詢" makes it: the ledger's openings, its lines read for the grid and
// copied into this login's scratch rows; the journal's lines read in date,
// number and debit order; the open-item ledger's summary, openings and
// counterpart lines, each line's set-up and offset written as scratch rows.
// SQLite always; PostgreSQL when QUELT_BENCH_PG names a scratch database.

#include <benchmark/benchmark.h>

#include "common/globals.h"
#include "ledger/journalreport.h"
#include "ledger/ledgerreport.h"
#include "ledger/openitemledgerreport.h"
#include "platform/db/dataset.h"
#include "../support/benchdatabase.h"

namespace {

const QString kComp = QStringLiteral("bench");

int lineCount()
{
    const int asked = qEnvironmentVariableIntValue("QUELT_BENCH_LINES");
    return asked > 0 ? asked : 1000000;
}

bool seed(qdb::Connection &db)
{
    const QString numbers =
        QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < %1) ");
    const QString account = QStringLiteral("cast((1000 + (i % 500) / 5) * 1000 + i % 5 + 1 as text)");
    // Day d of the year, the vouchers numbered in date order.
    const QString day = QStringLiteral("(i * 365 / %1)").arg(lineCount());
    const QString date = QStringLiteral("to_char(date '2023-01-01' + %1, 'YYYY/MM/DD')").arg(day);
    const QString sqliteDate = QStringLiteral("strftime('%Y/%m/%d', '2023-01-01', '+' || %1 || ' days')").arg(day);
    return db.exec(
               numbers.arg(lineCount() - 1)
               + QStringLiteral("insert into fincd (comp, find_no, find_sn, find_dat, find_mon, find_acc, find_acct, "
                                "find_name, find_pre, find_dec, find_tdec, find_cre, find_tcre, find_dep, find_obj) "
                                "select 'bench', 'F' || cast(100000000 + i / 50 as text), "
                                "i % 50 + 1, d, substr(d, 1, 7), %1, substr(%1, 1, 4), '科目', '摘要', "
                                "case when i % 2 = 0 then 100 + i % 7 end, case when i % 2 = 0 then 100 + i % 7 end, "
                                "case when i % 2 = 1 then 100 + i % 7 end, case when i % 2 = 1 then 100 + i % 7 end, "
                                "case i % 3 when 0 then '' when 1 then '業務' else '管理' end, "
                                "case when i % 10 < 3 then 'C' || cast(1000 + (i / 7) % 2000 as text) else '' end "
                                "from (select i, %2 as d from n) lines")
                     .arg(account, db.engine() == qdb::Engine::PostgreSQL ? date : sqliteDate))
           && db.exec(QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < 499) "
                                     "insert into acct (comp, acct_1, acct_4, acct_CN, acct_side) select 'bench', "
                                     "'1', cast((1000 + i / 5) * 1000 + i % 5 + 1 as text), '科目', "
                                     "case when i % 2 = 0 then '借' else '貸' end from n"))
           && db.exec(QStringLiteral("analyze"));
}

qdb::Connection *open(benchmark::State &state, bool pg, qdb::Connection &db)
{
    qbench::BenchTarget *target = qbench::benchTarget(state, pg, seed);
    if (!target)
        return nullptr;
    if (!db.open(target->connectionString)) {
        state.SkipWithError("cannot open");
        return nullptr;
    }
    main_comp = kComp;
    main_user_no = QStringLiteral("bench");
    return &db;
}

quelt::ReportInput dates(const QString &from, const QString &to)
{
    quelt::ReportInput in;
    in.texts.insert(QStringLiteral("cda"), from);
    in.texts.insert(QStringLiteral("cdb"), to);
    in.dates.insert(QStringLiteral("cda"), from);
    in.dates.insert(QStringLiteral("cdb"), to);
    return in;
}

void run(benchmark::State &state, bool pg, const quelt::ReportDefinition &definition, const quelt::ReportInput &in)
{
    qdb::Connection db;
    if (!open(state, pg, db))
        return;
    int listed = 0;
    for (auto _ : state) {
        qdb::Dataset rows(&db);
        const quelt::ReportResult result = definition.run(db, in, rows);
        if (!result.ok()) {
            state.SkipWithError(result.error.toStdString().c_str());
            return;
        }
        listed = rows.recordCount();
    }
    state.counters["lines"] = listed;
}

void subsidiaryLedgerOfTheYear(benchmark::State &state, bool pg)
{
    run(state, pg, quelt::ledgerDefinition(quelt::LedgerKind::Subsidiary),
        dates(QStringLiteral("2023/01/01"), QStringLiteral("2023/12/31")));
}

void journalOfAMonth(benchmark::State &state, bool pg)
{
    run(state, pg, quelt::journalDefinition(), dates(QStringLiteral("2023/06/01"), QStringLiteral("2023/06/30")));
}

void openItemLedgerOfTheYear(benchmark::State &state, bool pg)
{
    quelt::ReportInput in = dates(QStringLiteral("2023/01/01"), QStringLiteral("2023/12/31"));
    in.texts.insert(QStringLiteral("port_typ"), QStringLiteral("對象別"));
    run(state, pg, quelt::openItemLedgerDefinition(), in);
}

void BM_SubsidiaryLedgerOfTheYear_SQLite(benchmark::State &state)
{
    subsidiaryLedgerOfTheYear(state, false);
}
void BM_SubsidiaryLedgerOfTheYear_PostgreSQL(benchmark::State &state)
{
    subsidiaryLedgerOfTheYear(state, true);
}
void BM_JournalOfAMonth_SQLite(benchmark::State &state)
{
    journalOfAMonth(state, false);
}
void BM_JournalOfAMonth_PostgreSQL(benchmark::State &state)
{
    journalOfAMonth(state, true);
}

void BM_OpenItemLedgerOfTheYear_SQLite(benchmark::State &state)
{
    openItemLedgerOfTheYear(state, false);
}
void BM_OpenItemLedgerOfTheYear_PostgreSQL(benchmark::State &state)
{
    openItemLedgerOfTheYear(state, true);
}

} // namespace

BENCHMARK(BM_SubsidiaryLedgerOfTheYear_SQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SubsidiaryLedgerOfTheYear_PostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_JournalOfAMonth_SQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_JournalOfAMonth_PostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenItemLedgerOfTheYear_SQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenItemLedgerOfTheYear_PostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(3);
