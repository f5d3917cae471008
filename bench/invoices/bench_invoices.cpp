// The invoice register: loading the invoices of 10,000 documents into a
// register that already lists 50,000 rows of the same period (the query of
// the 50,000, the duplicate test and the 10,000 new rows), and the save
// that writes them.
// SQLite always; PostgreSQL too when QUELT_BENCH_PG names a scratch
// database of the server kind ("Provider=SQLOLEDB.1;Password=..;User ID=..;
// Initial Catalog=..;Data Source=host,port;"); its tables are replaced.

#include <benchmark/benchmark.h>

#include <chrono>

#include "common/globals.h"
#include "invoices/invoiceregisterwindow.h"
#include "platform/db/connection.h"
#include "../support/benchdatabase.h"
#include "platform/sys/clock.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"

namespace {

const QString kComp = QStringLiteral("公司");
// The load check below expects the grid to hold both sets together: 50,000 + 10,000 = 60,000 rows.
constexpr int kRegisterRows = 50000;
constexpr int kDocuments = 10000;

// Register rows numbered AA00000000.., documents invoiced BB00000000..,
// all dated within March 2024.
bool seed(qdb::Connection &conn)
{
    // All 60,000 inserts run in one transaction; a failed begin or commit fails the seed.
    if (!conn.begin())
        return false;
    // Register rows get numbers AA00000000 to AA00049999, sequence numbers 1 to 50,000 and
    // register dates cycling 113/03/01 to 113/03/28 (i = 29 gives 113/03/02).
    for (int i = 0; i < kRegisterRows; ++i)
        conn.exec(QStringLiteral("insert into inv (comp, inv_st, inv_type, inv_no, inv_dat, inv_amou, inv_tax, "
                                 "inv_total, inv_sn, inv_comp) values (?, '銷', '三聯式', ?, ?, 100, 5, 105, ?, ?)"),
                  {kComp, QStringLiteral("AA%1").arg(i, 8, 10, QLatin1Char('0')),
                   QStringLiteral("113/03/%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')), i + 1, kComp},
                  qdb::Prepare::Reuse);
    // Documents S0000000 to S0009999 carry invoices BB00000000 to BB00009999, dated 2024/03/01 to
    // 2024/03/28 in the documents' own date form.
    for (int i = 0; i < kDocuments; ++i)
        conn.exec(
            QStringLiteral("insert into stock_m (comp, stock_type, stock_no, stock_date, stock_ip, stock_sname, "
                           "stock_ivno, stock_invdate, stock_invtype1, stock_sum, stock_text, stock_total, "
                           "stock_cash1) values (?, '銷貨', ?, ?, 'C001', '客', ?, ?, '三聯式', 1000, 50, 1050, 1)"),
            {kComp, QStringLiteral("S%1").arg(i, 7, 10, QLatin1Char('0')),
             QStringLiteral("2024/03/%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
             QStringLiteral("BB%1").arg(i, 8, 10, QLatin1Char('0')),
             QStringLiteral("2024/03/%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0'))},
            qdb::Prepare::Reuse);
    if (!conn.commit())
        return false;
    // Refreshes the planner statistics after the bulk insert, so the queries run against the
    // seeded table sizes.
    conn.exec(QStringLiteral("analyze"));
    return true;
}

// `save` adds the save to each timed round; without it, only the load is timed.
void loadRegister(benchmark::State &state, bool pg, bool save)
{
    const qbench::BenchTarget *t = qbench::benchTarget(state, pg, seed);
    if (!t)
        return;
    main_comp = kComp;
    main_u_add = main_u_save = main_u_delete = true;
    // A fixed clock gives every run the same "now"; it is cleared after the loop.
    qsys::setFixedNow(QDateTime(QDate(2024, 3, 31), QTime(9, 0)));
    Connections dm;
    dm.connectMain(t->connectionString);
    qui::MessageScript script;
    InvoiceRegisterWindow w;
    // The filter covers 113/03/01 to 113/03/31, so every seeded register row falls inside it.
    w.fromEdit()->setMaskedText(QStringLiteral("113/03/01"));
    w.toEdit()->setMaskedText(QStringLiteral("113/03/31"));
    double loadSeconds = 0, saveSeconds = 0;
    int rounds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        w.loadFromDocuments();
        const auto loaded = std::chrono::steady_clock::now();
        // A wrong count marks the case skipped, but the round still finishes.
        if (w.invoices().recordCount() != kRegisterRows + kDocuments)
            state.SkipWithError("rows missing");
        if (save)
            w.save();
        const auto saved = std::chrono::steady_clock::now();
        loadSeconds += std::chrono::duration<double>(loaded - start).count();
        saveSeconds += std::chrono::duration<double>(saved - loaded).count();
        // The manual time is load plus save; load_ms and save_ms report the two parts.
        state.SetIterationTime(std::chrono::duration<double>(saved - start).count());
        ++rounds;
        // This cleanup runs after the timestamps, so it is untimed. It restores the 50,000 saved
        // rows, or drops the unsaved ones, before the next load.
        if (save)
            dm.main.exec(QStringLiteral("delete from inv where inv_no like 'BB%'"));
        else
            w.cancelEdits();
    }
    // `rounds` equals the registered iteration count (5 or 3), so the average never divides by
    // zero.
    state.counters["load_ms"] = loadSeconds * 1000 / rounds;
    state.counters["save_ms"] = saveSeconds * 1000 / rounds;
    qsys::clearFixedNow();
}

} // namespace

BENCHMARK_CAPTURE(loadRegister, SQLite_Load, false, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
// Saving rounds write 10,000 rows each, so they run 3 iterations instead of 5.
BENCHMARK_CAPTURE(loadRegister, SQLite_LoadAndSave, false, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(loadRegister, PostgreSQL_Load, true, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(loadRegister, PostgreSQL_LoadAndSave, true, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
