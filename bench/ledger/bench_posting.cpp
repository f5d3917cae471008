// Posting and the trial balance over 1,000,000 voucher lines of 2023
// (500 accounts, 3 departments, about 83,000 lines a month): one month
// posted (delete and insert-select in one transaction), and the year's
// trial balance after all twelve months are posted. SQLite always;
// PostgreSQL when QUELT_BENCH_PG names a scratch database.

#include <benchmark/benchmark.h>

#include "common/globals.h"
#include "ledger/monthlyposting.h"
#include "ledger/trialbalancereport.h"
#include "platform/db/dataset.h"
#include "../support/benchdatabase.h"

namespace {

// Seeds a year of voucher lines into the bench company and times two ledger operations on them, on
// SQLite and on PostgreSQL through the same functions. open hands the seed callback to the shared
// bench target, opens a connection and sets the company and user globals. postMonth reposts one
// month each iteration. trialBalanceOfTheYear posts all twelve months once before its loop and
// then times only the report. The registrations at the end choose the engine by the flag they
// pass.
const QString kComp = QStringLiteral("bench");

bool seed(qdb::Connection &db)
{
    const QString numbers =
        QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < %1) ");
    const QString account = QStringLiteral("cast(1000001 + (i % 500) * 1000 as text)");
    const QString month = QStringLiteral("substr('010203040506070809101112', (i % 12) * 2 + 1, 2)");
    return db.exec(
               numbers.arg(999999)
               + QStringLiteral("insert into fincd (comp, find_no, find_sn, find_dat, find_mon, find_acc, find_acct, "
                                "find_name, find_dec, find_tdec, find_cre, find_tcre, find_dep) "
                                "select 'bench', 'H' || cast(i / 50 as text), i % 50 + 1, '2023/' || %2 || '/15', "
                                "'2023/' || %2, %1, substr(%1, 1, 4), '科目', "
                                "case when i % 2 = 0 then 100 else 0 end, case when i % 2 = 0 then 100 else 0 end, "
                                "case when i % 2 = 0 then 0 else 100 end, case when i % 2 = 0 then 0 else 100 end, "
                                "case i % 3 when 0 then '' when 1 then '業務' else '管理' end from n")
                     .arg(account, month))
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

void postMonth(benchmark::State &state, bool pg)
{
    qdb::Connection db;
    if (!open(state, pg, db))
        return;
    // The month is the same every round. The lines with i % 12 = 5 number 83,333, so every timing
    // reposts the same rows.
    for (auto _ : state)
        if (!quelt::postMonth(db, kComp, QStringLiteral("2023/06")).ok())
            state.SkipWithError("posting failed");
}

void trialBalanceOfTheYear(benchmark::State &state, bool pg)
{
    qdb::Connection db;
    if (!open(state, pg, db))
        return;
    // These postings run before the timed loop, so only the report is measured. arg pads m to two
    // digits, so 3 gives 2023/03.
    for (int m = 1; m <= 12; ++m)
        if (!quelt::postMonth(db, kComp, QStringLiteral("2023/%1").arg(m, 2, 10, QLatin1Char('0'))).ok()) {
            state.SkipWithError("posting failed");
            return;
        }
    quelt::ReportInput in;
    in.texts.insert(QStringLiteral("cda"), QStringLiteral("2023/01"));
    in.texts.insert(QStringLiteral("cdb"), QStringLiteral("2023/12"));
    const quelt::ReportDefinition definition = quelt::trialBalanceDefinition();
    for (auto _ : state) {
        // A new dataset is built each round, so no round reads rows left by the round before.
        qdb::Dataset rows(&db);
        if (!definition.run(db, in, rows).ok())
            state.SkipWithError("trial balance failed");
    }
}

void BM_PostAMonth_SQLite(benchmark::State &state)
{
    postMonth(state, false);
}
void BM_PostAMonth_PostgreSQL(benchmark::State &state)
{
    postMonth(state, true);
}
void BM_TrialBalanceOfTheYear_SQLite(benchmark::State &state)
{
    trialBalanceOfTheYear(state, false);
}
void BM_TrialBalanceOfTheYear_PostgreSQL(benchmark::State &state)
{
    trialBalanceOfTheYear(state, true);
}

} // namespace

BENCHMARK(BM_PostAMonth_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostAMonth_PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrialBalanceOfTheYear_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrialBalanceOfTheYear_PostgreSQL)->Unit(benchmark::kMillisecond);
