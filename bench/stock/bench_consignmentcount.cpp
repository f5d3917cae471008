// A consignment count's "載入全部產品" without a window: a customer holding
// 2,000 product variants (1,000 products in two colours) over 300,000
// consignment lines (placements and returns over two years, a previous
// count in the middle). Each run starts a new sheet, takes the party with
// its previous count and loads every variant with its period sums, price,
// name and unit (LoadAll); PeriodSums times the grouped read alone.
// SQLite always; PostgreSQL too when QUELT_BENCH_PG names a scratch
// database of the server kind; its tables are replaced.

#include <benchmark/benchmark.h>

#include "stock/consignmentcountsheet.h"
#include "../support/benchdatabase.h"
#include "../support/benchlogin.h"

namespace {

const QString kComp = QStringLiteral("公司");
const QString kStore = QStringLiteral("總倉");
const QString kParty = QStringLiteral("C0001");
constexpr int kProducts = 1000;
constexpr int kVariants = 2 * kProducts;
constexpr int kLines = 300000;

QString product(int i)
{
    return QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0'));
}

// Line i: variant i % 2,000; every fifth a return of 1, the others
// placements of 2, so every variant is held; dated over 2023 and 2024.
bool seed(qdb::Connection &conn)
{
    conn.exec(QStringLiteral("insert into company (comp_name, comp_cur, comp_K) values (?, 'NT$', 1)"), {kComp});
    conn.exec(QStringLiteral("insert into store (comp, store_no) values (?, ?)"), {kComp, kStore});
    conn.exec(QStringLiteral("insert into custom (comp, cus_type, cus_no, cus_fname) values (?, 'C', ?, '客戶')"),
              {kComp, kParty});
    if (!conn.begin())
        return false;
    for (int i = 0; i < kProducts; ++i)
        conn.exec(QStringLiteral("insert into item (comp, item_no, item_name, item_ps, item_p0, item_cost)"
                                 " values (?, ?, '品', '件', 100, 60)"),
                  {kComp, product(i)});
    const QDate first(2023, 1, 1);
    for (int i = 0; i < kLines; ++i) {
        const int variant = i % kVariants;
        const bool returned = i % 5 == 4;
        const QString date = first.addDays(i / 411).toString(QStringLiteral("yyyy/MM/dd"));
        conn.exec(QStringLiteral("insert into stock_item (comp, stock_type, stock_no, stock_sn, stock_date, stock_ip,"
                                 " item_no, item_sp, item_sp1, item_q, item_p, item_cash1, stock_num, stock_store,"
                                 " rec_type) values (?, ?, ?, ?, ?, ?, ?, ?, '', ?, 90, 1, ?, ?, 'S')"),
                  {kComp, returned ? QStringLiteral("歸還") : QStringLiteral("寄賣"),
                   QStringLiteral("C%1").arg(i / 50, 7, 10, QLatin1Char('0')),
                   QStringLiteral("%1").arg(i % 50 + 1, 3, 10, QLatin1Char('0')), date, kParty, product(variant / 2),
                   variant % 2 ? QStringLiteral("藍") : QStringLiteral("紅"), returned ? 1.0 : 2.0,
                   returned ? 1.0 : -2.0, kStore});
    }
    conn.exec(QStringLiteral("insert into stock_m2 (comp, stock_type, stock_no, stock_date, stock_ip)"
                             " values (?, '寄賣盤點', 'R1121231001', '2023/12/31', ?)"),
              {kComp, kParty});
    if (!conn.commit())
        return false;
    conn.exec(QStringLiteral("analyze"));
    return true;
}

// The run's database on the engine, logged in; none (the benchmark
// skipped) when it cannot be had.
std::unique_ptr<qdb::Connection> openBench(benchmark::State &state, bool pg)
{
    qbench::BenchTarget *t = qbench::benchTarget(state, pg, seed);
    if (!t)
        return nullptr;
    qbench::logIn(kComp, kStore);
    auto conn = std::make_unique<qdb::Connection>();
    conn->open(t->connectionString);
    return conn;
}

void LoadAll(benchmark::State &state, bool pg)
{
    const std::unique_ptr<qdb::Connection> db = openBench(state, pg);
    if (!db)
        return;
    qdb::Connection &conn = *db;
    const quelt::stock::CountKind &kind = quelt::stock::countKind(QStringLiteral("寄賣盤點"));
    for (auto _ : state) {
        quelt::stock::ConsignmentCountSheet sheet(conn, kind);
        if (const quelt::Result started = sheet.addNew(QStringLiteral("2024/12/31"), kStore); !started) {
            state.SkipWithError(started.message().toStdString().c_str());
            return;
        }
        if (const quelt::Result party = sheet.setParty(kParty, QStringLiteral("客戶")); !party) {
            state.SkipWithError(party.message().toStdString().c_str());
            return;
        }
        sheet.lines().disableControls();
        const quelt::Result loaded = sheet.loadAll();
        sheet.lines().enableControls();
        if (!loaded || sheet.lines().recordCount() != kVariants) {
            state.SkipWithError(loaded ? "variants" : loaded.message().toStdString().c_str());
            return;
        }
    }
}

// The grouped read alone (balance and period sums per variant), without
// the sheet's product reads and lines.
void PeriodSums(benchmark::State &state, bool pg)
{
    const std::unique_ptr<qdb::Connection> db = openBench(state, pg);
    if (!db)
        return;
    qdb::Connection &conn = *db;
    const quelt::stock::CountKind &kind = quelt::stock::countKind(QStringLiteral("寄賣盤點"));
    const quelt::stock::CountScope scope{
        kComp, kParty, kStore, QStringLiteral("2023/12/31"), QStringLiteral("2024/12/31"), QString()};
    for (auto _ : state) {
        const auto counts = quelt::stock::loadAllCounts(conn, kind, scope, false);
        if (!counts || counts->size() != size_t(kVariants)) {
            state.SkipWithError("variants");
            return;
        }
    }
}

} // namespace

BENCHMARK_CAPTURE(PeriodSums, SQLite, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PeriodSums, PostgreSQL, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadAll, SQLite, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadAll, PostgreSQL, true)->Unit(benchmark::kMillisecond);
