// The voucher transfer of 5,000 sale documents in one run (500 a day over
// ten days; each document one transaction: number claimed under the lock,
// three lines, header, write-back), by the delivered rules of the first
// company; the vouchers are removed and the documents cleared outside the
// timing. SQLite always; PostgreSQL when QUELT_BENCH_PG names a scratch
// database.

#include <benchmark/benchmark.h>

#include "ledger/tradedocumentvouchers.h"
#include "ledger/vouchertransfer.h"
#include "../support/benchdatabase.h"

namespace {

const QString kComp = QStringLiteral("範例公司");
const QString kSale = QStringLiteral("銷貨");

bool seed(qdb::Connection &db)
{
    return db.exec(QStringLiteral(
                       "with recursive n(i) as (select 0 union all select i + 1 from n where i < 4999) "
                       "insert into stock_m (comp, stock_type, stock_no, stock_date, rec_type, stock_ip, stock_sname, "
                       "stock_cash, stock_cash1, stock_sum, stock_text, stock_option, stock_total, stock_re1, finc_no) "
                       "select ?, ?, 'R' || cast(100000 + i as text), '2024/05/' || cast(10 + i % 10 as text), 'S', "
                       "'C001', "
                       "'甲商', 'NT$', 1, 1000 + i, 50, 0, 1050 + i, 0, '' from n"),
                   {kComp, kSale})
           && db.exec(QStringLiteral("analyze"));
}

void transferSales(benchmark::State &state, bool pg)
{
    qbench::BenchTarget *target = qbench::benchTarget(state, pg, seed);
    if (!target)
        return;
    qdb::Connection db;
    if (!db.open(target->connectionString)) {
        state.SkipWithError("cannot open");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (!db.exec(QStringLiteral("delete from fincd where comp = ?"), {kComp})
            || !db.exec(QStringLiteral("delete from fincm where comp = ?"), {kComp})
            || !db.exec(QStringLiteral("update stock_m set finc_no = '' where comp = ?"), {kComp})) {
            state.SkipWithError("reset failed");
            return;
        }
        state.ResumeTiming();
        quelt::TradeDocumentFamily family(db, kComp);
        quelt::VoucherTransfer transfer(db, family, kComp);
        qdb::Dataset list(&db);
        const quelt::Result loaded = transfer.load(list, kSale, {}, {});
        const quelt::TransferOutcome done =
            loaded ? transfer.run(list, kSale, QStringLiteral("admin")) : quelt::TransferOutcome{};
        if (!loaded || !done.result || done.written.size() != 5000 || !done.unbalanced.isEmpty()) {
            state.SkipWithError("transfer failed");
            return;
        }
    }
    state.counters["documents"] = 5000;
}

void BM_TransferFiveThousandSales_SQLite(benchmark::State &state)
{
    transferSales(state, false);
}
void BM_TransferFiveThousandSales_PostgreSQL(benchmark::State &state)
{
    transferSales(state, true);
}

} // namespace

BENCHMARK(BM_TransferFiveThousandSales_SQLite)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_TransferFiveThousandSales_PostgreSQL)->Unit(benchmark::kSecond)->Iterations(1);
