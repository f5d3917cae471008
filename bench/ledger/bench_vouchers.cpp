// A 50-line voucher saved through VoucherWriter (numbering lock, lines and
// header in one transaction) into a ledger of 1,000,000 stored lines
// (20,000 vouchers of 50 lines), then deleted outside the timing.
//   Holds/<engine>/NewVoucher/20: a new voucher of 20 lines, typed on the
//   chart's accounts (each round on another number of them, 2 to 20, as
//   vouchers come), saved beside the same save without holding its
//   accounts (the floor); the two take turns on one connection. Medians
//   save_ms and floor_save_ms, their save_ratio.
// SQLite always; PostgreSQL when QUELT_BENCH_PG names a scratch database.

#include <benchmark/benchmark.h>

#include "ledger/voucherwriter.h"
#include "../support/benchdatabase.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

// Times voucher saves through VoucherWriter into a seeded ledger, on SQLite and on PostgreSQL.
// saveVoucher saves the same 50-line voucher each round and deletes it with the timer paused.
// holdsBesideTheFloor alternates, on one connection, a writer with holds and a writer with
// benchmarkFloorWithoutHolds set. It times each save itself and reports the held save as the
// iteration time. Both delete by v.number as it stands after addVoucher, and medians of each
// writer's saves feed the counters.
const QString kComp = QStringLiteral("bench");
// The size of the seeded chart, accounts 5101000 to 5101039, which is the range twentyLines wraps
// around.
constexpr int kChartAccounts = 40;

bool seed(qdb::Connection &db)
{
    const QString numbers =
        QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < %1) ");
    // Three fills run from one counter. The first gives 1,000,000 lines in vouchers H0 to H19999,
    // alternating a 1101001 debit and a 4101 credit of 100. The second gives one header per
    // voucher with 25 * 100 = 2500 on each side. The third gives 40 chart accounts, where i = 7
    // gives substr('1007', 2) = '007', so 5101007.
    return db.exec(
               numbers.arg(999999)
               + QStringLiteral("insert into fincd (comp, find_no, find_sn, find_dat, find_mon, find_acc, find_acct, "
                                "find_name, find_dec, find_tdec, find_cre, find_tcre, find_cur, find_num, find_for) "
                                "select 'bench', 'H' || cast(i / 50 as text), i % 50 + 1, '2023/06/01', '2023/06', "
                                "case when i % 2 = 0 then '1101001' else '4101' end, "
                                "case when i % 2 = 0 then '1101' else '4101' end, '科目', "
                                "case when i % 2 = 0 then 100 else 0 end, case when i % 2 = 0 then 100 else 0 end, "
                                "case when i % 2 = 0 then 0 else 100 end, case when i % 2 = 0 then 0 else 100 end, "
                                "'NT$', 1, '%.0f' from n"))
           && db.exec(numbers.arg(19999)
                      + QStringLiteral("insert into fincm (comp, finm_no, finm_dat, finm_type, finm_cur, finm_num, "
                                       "finm_for, finm_deb, finm_dcou, finm_cre, finm_ccou) "
                                       "select 'bench', 'H' || cast(i as text), '2023/06/01', '轉帳傳票', 'NT$', 1, "
                                       "'%.0f', 2500, 25, 2500, 25 from n"))
           && db.exec(numbers.arg(kChartAccounts - 1)
                      + QStringLiteral("insert into acct (comp, acct_4, acct_3, acct_CN) "
                                       "select 'bench', '5101' || substr(cast(1000 + i as text), 2), '5101', '科目' "
                                       "from n"))
           && db.exec(QStringLiteral("analyze"));
}

// The seeded ledger opened on `db`; false (the benchmark skipped) when it
// cannot be.
bool openLedger(benchmark::State &state, bool pg, qdb::Connection &db)
{
    qbench::BenchTarget *target = qbench::benchTarget(state, pg, seed);
    if (!target)
        return false;
    if (!db.open(target->connectionString)) {
        state.SkipWithError("cannot open");
        return false;
    }
    return true;
}

quelt::Voucher fiftyLines()
{
    quelt::Voucher v;
    v.comp = kComp;
    v.date = QStringLiteral("2024/05/17");
    v.currency = QStringLiteral("NT$");
    // Builds 25 debit lines and 25 credit lines of 100, the same shape and accounts as each seeded
    // voucher.
    for (int i = 0; i < 50; ++i) {
        quelt::VoucherLine line;
        line.account = i % 2 == 0 ? QStringLiteral("1101001") : QStringLiteral("4101");
        line.accountName = QStringLiteral("科目");
        (i % 2 == 0 ? line.debit : line.credit) = 100;
        (i % 2 == 0 ? line.localDebit : line.localCredit) = 100;
        v.lines.push_back(line);
    }
    v.computeTotals();
    return v;
}

void saveVoucher(benchmark::State &state, bool pg)
{
    qdb::Connection db;
    if (!openLedger(state, pg, db))
        return;
    quelt::VoucherWriter writer(db);
    for (auto _ : state) {
        quelt::Voucher v = fiftyLines();
        if (!writer.addVoucher(v).ok()) {
            state.SkipWithError("save failed");
            return;
        }
        // The delete runs untimed and brings the stored lines back to 1,000,000 before the next
        // round. A failed delete ends the loop through SkipWithError.
        state.PauseTiming();
        if (!writer.deleteVoucher(kComp, v.number).ok())
            state.SkipWithError("delete failed");
        state.ResumeTiming();
    }
}

// 20 lines typed on `accounts` of the chart's accounts, the first
// `accounts` after `from`, debits and credits alternating.
quelt::Voucher twentyLines(int accounts, int from)
{
    quelt::Voucher v;
    v.comp = kComp;
    v.date = QStringLiteral("2024/05/17");
    v.currency = QStringLiteral("NT$");
    for (int i = 0; i < 20; ++i) {
        quelt::VoucherLine line;
        // The account index is (from + i % accounts) % 40. With 3 accounts and from = 38 it gives
        // 38, 39, 0, 38 and so on, so a start near the end wraps to the start of the chart.
        line.account = QStringLiteral("5101%1").arg((from + i % accounts) % kChartAccounts, 3, 10, QLatin1Char('0'));
        line.accountName = QStringLiteral("科目");
        line.accountFrom = quelt::VoucherLine::Account::Typed;
        (i % 2 == 0 ? line.debit : line.credit) = 100;
        (i % 2 == 0 ? line.localDebit : line.localCredit) = 100;
        v.lines.push_back(line);
    }
    v.computeTotals();
    return v;
}

double median(std::vector<double> values)
{
    // Sorts its own copy. An empty list gives 0, an odd count gives the middle value, and an even
    // count gives the mean of the two middle values, so {4, 1, 3, 2} gives 2.5.
    std::sort(values.begin(), values.end());
    const size_t half = values.size() / 2;
    return values.empty() ? 0 : values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

void holdsBesideTheFloor(benchmark::State &state, bool pg)
{
    qdb::Connection db;
    if (!openLedger(state, pg, db))
        return;
    // Both writers share the connection; only floor skips the holds.
    quelt::VoucherWriter held(db), floor(db);
    floor.benchmarkFloorWithoutHolds = true;
    std::vector<double> heldSeconds, floorSeconds;
    // One save timed, its voucher deleted untimed; false when either failed.
    const auto saved = [&](quelt::VoucherWriter &writer, std::vector<double> &seconds, int round) {
        // round * 7 % 19 is taken before the 2 is added, so rounds 0, 1, 2 and 3 give 2, 9, 16 and
        // 4 accounts. Because 7 and 19 share no factor, every 19 rounds cover each count from 2 to
        // 20.
        quelt::Voucher v = twentyLines(2 + round * 7 % 19, round);
        // Only addVoucher lies between the two clock readings; the delete that follows is not
        // measured.
        const auto start = std::chrono::steady_clock::now();
        const bool ok = writer.addVoucher(v).ok();
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        return ok && writer.deleteVoucher(kComp, v.number).ok();
    };
    int round = 0;
    for (auto _ : state) {
        // Odd rounds save with the floor writer first and even rounds with the held writer first,
        // so neither writer always runs second. Both save vouchers built from the same round.
        const bool floorFirst = round % 2;
        if ((floorFirst && !saved(floor, floorSeconds, round)) || !saved(held, heldSeconds, round)
            || (!floorFirst && !saved(floor, floorSeconds, round))) {
            state.SkipWithError("save or delete failed");
            return;
        }
        // Under manual time, the reported iteration time is the held save alone.
        state.SetIterationTime(heldSeconds.back());
        ++round;
    }
    state.counters["save_ms"] = median(heldSeconds) * 1000;
    state.counters["floor_save_ms"] = median(floorSeconds) * 1000;
    // The ratio falls back to 0 when the floor median is not above zero, instead of dividing by
    // it.
    state.counters["save_ratio"] = median(floorSeconds) > 0 ? median(heldSeconds) / median(floorSeconds) : 0;
}

void BM_SaveFiftyLineVoucher_SQLite(benchmark::State &state)
{
    saveVoucher(state, false);
}
void BM_SaveFiftyLineVoucher_PostgreSQL(benchmark::State &state)
{
    saveVoucher(state, true);
}

} // namespace

BENCHMARK(BM_SaveFiftyLineVoucher_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFiftyLineVoucher_PostgreSQL)->Unit(benchmark::kMillisecond);
// Name replaces the capture's name. UseManualTime makes the times passed to SetIterationTime the
// ones reported.
BENCHMARK_CAPTURE(holdsBesideTheFloor, SQLite, false)
    ->Name("Holds/SQLite/NewVoucher/20")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(holdsBesideTheFloor, PostgreSQL, true)
    ->Name("Holds/PostgreSQL/NewVoucher/20")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
