// The voucher transfer of 500 sale documents of one day in one run (each
// document one transaction: number claimed under the lock, three lines,
// header, write-back), by the delivered rules of the first company; the
// vouchers are removed and the documents cleared outside the timing.
// Floor: the same rows written bare on the same connection, one
// transaction a document (three lines, header, write-back), numbers known.
// SQLite always; PostgreSQL when QUELT_BENCH_PG names a scratch database.

#include <benchmark/benchmark.h>

#include "ledger/tradedocumentvouchers.h"
#include "ledger/vouchertransfer.h"
#include "../support/benchdatabase.h"

namespace {

// Times the voucher transfer of 500 seeded sale documents on SQLite and on PostgreSQL, beside a
// floor that writes the same rows directly. seed fills stock_m through the shared bench target.
// Each iteration first runs reset with the timer paused, so every timed round starts with an empty
// company ledger and no document holding a voucher number. The floor reads the documents and calls
// writeBare on each one. The real path loads them into a dataset through VoucherTransfer and runs
// it, and any failure skips the benchmark.
const QString kComp = QStringLiteral("範例公司");
const QString kSale = QStringLiteral("銷貨");
constexpr int kDocuments = 500;

bool seed(qdb::Connection &db)
{
    // Creates documents R100000 to R100499, since the bound of 499 stops the counter. Each has
    // stock_sum 1000 + i and stock_text 50, so stock_total 1050 + i is their sum. finc_no starts
    // empty, which the write-back's where clause requires.
    return db.exec(QStringLiteral(
                       "with recursive n(i) as (select 0 union all select i + 1 from n where i < ?) "
                       "insert into stock_m (comp, stock_type, stock_no, stock_date, rec_type, stock_ip, stock_sname, "
                       "stock_cash, stock_cash1, stock_sum, stock_text, stock_option, stock_total, stock_re1, finc_no) "
                       "select ?, ?, 'R' || cast(100000 + i as text), '2024/05/10', 'S', 'C001', "
                       "'甲商', 'NT$', 1, 1000 + i, 50, 0, 1050 + i, 0, '' from n"),
                   {kDocuments - 1, kComp, kSale})
           && db.exec(QStringLiteral("analyze"));
}

bool reset(qdb::Connection &db)
{
    // Deletes the lines, then the headers, then clears the documents' voucher numbers; the &&
    // chain stops at the first failure.
    return db.exec(QStringLiteral("delete from fincd where comp = ?"), {kComp})
           && db.exec(QStringLiteral("delete from fincm where comp = ?"), {kComp})
           && db.exec(QStringLiteral("update stock_m set finc_no = '' where comp = ?"), {kComp});
}

// What any transfer must write for a document, bare.
bool writeBare(qdb::Connection &db, const QVariantList &document, int sequence)
{
    // Sequence 7 gives F240510007; the caller counts from 1 in stock_no order.
    const QString number = QStringLiteral("F240510%1").arg(sequence, 3, 10, QLatin1Char('0'));
    const QString memo = QStringLiteral("2024/05/10銷貨 ") + document.value(0).toString() + QStringLiteral(" 轉入");
    bool ok = db.begin();
    // document holds stock_no, stock_total, stock_sum and stock_text in that order, as the floor's
    // select returns them. For R100000 the lines are 1142 debit 1050, 4111 credit 1000 and 2194
    // credit 50, which balance.
    const struct {
        const char *account;
        double debit, credit;
    } lines[] = {{"1142", document.value(1).toDouble(), 0},
                 {"4111", 0, document.value(2).toDouble()},
                 {"2194", 0, document.value(3).toDouble()}};
    int sn = 0;
    for (const auto &line : lines)
        ok = ok
             && db.exec(QStringLiteral("insert into fincd (comp, find_no, find_sn, find_dat, find_mon, find_acc, "
                                       "find_acct, find_name, find_pre, find_dec, find_tdec, find_cre, find_tcre, "
                                       "find_dep, find_obj1, find_obj, find_orgn, find_cur, find_num, find_for) "
                                       "values (?, ?, ?, '2024/05/10', '2024/05', ?, ?, '', ?, ?, ?, ?, ?, '', "
                                       "'客戶', 'C001', ?, 'NT$', 1, '%.0f')"),
                        {kComp, number, ++sn, QString::fromLatin1(line.account),
                         QString::fromLatin1(line.account).left(4), memo, line.debit, line.debit, line.credit,
                         line.credit, document.value(0)});
    // The header carries stock_total as both the debit and the credit sum, with one debit line and
    // two credit lines. The write-back only sets a document whose finc_no is still null or empty.
    ok = ok
         && db.exec(QStringLiteral("insert into fincm (comp, finm_no, finm_dat, finm_type, finm_cur, finm_num, "
                                   "finm_for, finm_pre, finm_dat2, finm_user, finm_deb, finm_dcou, finm_cre, "
                                   "finm_ccou, finm_save, finm_savetime) values (?, ?, '2024/05/10', '3', 'NT$', 1, "
                                   "'%.0f', ?, '2024/05/10', '', ?, 1, ?, 2, 'admin', '2024/05/10')"),
                    {kComp, number, memo, document.value(1), document.value(1)})
         && db.exec(QStringLiteral("update stock_m set finc_no = ? where comp = ? and stock_type = ? and stock_no = ? "
                                   "and (finc_no is null or finc_no = '')"),
                    {number, kComp, kSale, document.value(0)});
    // The result is true only when every step and the commit succeeded.
    return db.commit() && ok;
}

void transferSales(benchmark::State &state, bool pg, bool floor)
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
        // The reset runs untimed, so neither the deletes nor the clearing of finc_no count toward
        // a round.
        state.PauseTiming();
        if (!reset(db)) {
            state.SkipWithError("reset failed");
            return;
        }
        state.ResumeTiming();
        if (floor) {
            const auto documents = db.rows(QStringLiteral("select stock_no, stock_total, stock_sum, stock_text "
                                                          "from stock_m where comp = ? and stock_type = ? "
                                                          "order by stock_no"),
                                           {kComp, kSale});
            int sequence = 0;
            for (const QVariantList &document : documents)
                if (!writeBare(db, document, ++sequence)) {
                    state.SkipWithError(db.lastError().toStdString().c_str());
                    return;
                }
            // A floor round ends here and never reaches the transfer.
            continue;
        }
        // The transfer objects are built inside the timed part of every round.
        quelt::TradeDocumentFamily family(db, kComp);
        quelt::VoucherTransfer transfer(db, family, kComp);
        qdb::Dataset list(&db);
        const quelt::Result loaded = transfer.load(list, kSale, {}, {});
        const quelt::TransferOutcome done =
            loaded ? transfer.run(list, kSale, QStringLiteral("admin")) : quelt::TransferOutcome{};
        // This check runs after every round, so a partial or unbalanced transfer never stands as a
        // timing.
        if (!loaded || !done.result || done.written.size() != kDocuments || !done.unbalanced.isEmpty()) {
            state.SkipWithError("transfer failed");
            return;
        }
    }
    // An inverted iteration-invariant rate reports time per document, so a 250 ms round reads as
    // 0.5 ms.
    state.counters["per_document"] =
        benchmark::Counter(kDocuments, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

// Wall-clock timing, so time spent inside the database engine counts, not only this thread's CPU
// time.
BENCHMARK_CAPTURE(transferSales, SQLite, false, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(transferSales, SQLite_Floor, false, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(transferSales, PostgreSQL, true, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(transferSales, PostgreSQL_Floor, true, true)->Unit(benchmark::kMillisecond)->UseRealTime();
