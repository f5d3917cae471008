// Posting one cheque batch of 1,000 received cheques cashed ("兌現") among
// 50,000 cheques: the number claimed, every cheque read again, 1,000
// history lines, the header, 1,000 cheque updates and 1,000 bank movements
// in one transaction. SQLite always; PostgreSQL too when QUELT_BENCH_PG
// names a scratch database of the server kind; its tables are replaced.

#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/db/connection.h"
#include "receivables/chequerules.h"
#include "../support/benchdatabase.h"

namespace {

namespace ch = quelt::cheque;

// The company of every seeded row and of the batch header.
const QString kComp = QStringLiteral("公司");
constexpr int kCheques = 50000;
constexpr int kBatch = 1000; // every 50th cheque is deposited with B01

QString managementNumber(int i)
{
    // managementNumber(42) gives "R113030100042".
    return QStringLiteral("R1130301%1").arg(i, 5, 10, QLatin1Char('0'));
}

bool seed(qdb::Connection &conn)
{
    if (!conn.begin())
        return false;
    // The currency and bank B01 are written in the same transaction as the cheques.
    conn.exec(QStringLiteral("insert into cuery (comp, cuery_no, cuery_num, cuery_for) values (?, 'NT$', 1, '%.0f')"),
              {kComp});
    conn.exec(
        QStringLiteral(
            "insert into bank (comp, bank_no, bank_name, bank_acc, bank_cur) values (?, 'B01', '銀行', '001', 'NT$')"),
        {kComp});
    // For the 50,000 cheques N000000 to N049999, every i % 50 == 0 is '託收' with bank B01 and the
    // rest '未處理' with no bank. That makes 1,000 deposited cheques.
    for (int i = 0; i < kCheques; ++i)
        conn.exec(
            QStringLiteral("insert into che (comp, ch_type, ch_no, ch_no2, ch_cur, ch_amou, ch_stat, ch_dat3, ch_cbid) "
                           "values (?, '應收票據', ?, ?, 'NT$', 1000, ?, '2024/03/01', ?)"),
            {kComp, QStringLiteral("N%1").arg(i, 6, 10, QLatin1Char('0')), managementNumber(i),
             i % 50 == 0 ? QStringLiteral("託收") : QStringLiteral("未處理"),
             i % 50 == 0 ? QStringLiteral("B01") : QString()},
            qdb::Prepare::Reuse);
    if (!conn.commit())
        return false;
    conn.exec(QStringLiteral("analyze"));
    return true;
}

void post(benchmark::State &state, bool pg)
{
    const qbench::BenchTarget *t = qbench::benchTarget(state, pg, seed);
    if (!t)
        return;
    qdb::Connection conn;
    if (!conn.open(t->connectionString)) {
        state.SkipWithError("no connection");
        return;
    }
    std::vector<ch::BatchLine> lines;
    // i = 0, 50, ..., 49,950 gives 1,000 lines naming exactly the deposited cheques, each for
    // 1,000.
    for (int i = 0; i < kCheques; i += 50)
        lines.push_back({QStringLiteral("N%1").arg(i, 6, 10, QLatin1Char('0')), managementNumber(i), 1000});
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        // Rebuilt on each round. It carries bank B01, the status '託收' the seeded cheques hold and
        // '兌現'.
        ch::BatchHeader header{kComp,
                               {},
                               QStringLiteral("2024/03/10"),
                               ch::kReceivable,
                               QStringLiteral("B01"),
                               QStringLiteral("銀行"),
                               QStringLiteral("001"),
                               QStringLiteral("NT$"),
                               QStringLiteral("託收"),
                               QStringLiteral("兌現"),
                               QStringLiteral("2024/03/10"),
                               QStringLiteral("測試")};
        // Only postBatch falls between these two clock reads.
        const auto start = Clock::now();
        const quelt::Result posted = ch::postBatch(conn, header, lines);
        const auto end = Clock::now();
        // On failure the loop breaks before the reset below, so the tables keep that round's
        // writes.
        if (!posted || int(lines.size()) != kBatch) {
            state.SkipWithError(posted.message().toUtf8().constData());
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        // Back to the start for the next round, outside the time.
        conn.exec(QStringLiteral(
            "update che set ch_stat = '託收', ch_dat3 = '2024/03/01', ch_dat5 = '' where ch_cbid = 'B01'"));
        conn.exec(QStringLiteral("delete from che_det"));
        conn.exec(QStringLiteral("delete from che_dep"));
        conn.exec(QStringLiteral("delete from cash_op"));
    }
}

} // namespace

// Manual time: only the postBatch seconds are reported for each round.
BENCHMARK_CAPTURE(post, SQLite, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(post, PostgreSQL, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
