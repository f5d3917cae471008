// The spreadsheet order import: a 5,000-row order sheet (.xlsx, 500 orders
// of 10 rows over 1,000 products) read and loaded into the login's scratch
// rows (Load), then written as 500 documents, each in its own transaction
// (Transfer; the documents are removed again between rounds, untimed).
// Load reads the sheet as a stream of rows, as the dialog does; it runs
// sheets of 100,000 and of a million rows too, with the peak memory and the
// CPU seconds of one load ("cpuS").
// SQLite always; PostgreSQL too when QUELT_BENCH_PG names a scratch
// database of the server kind; its tables are replaced.

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

#include "../support/benchdatabase.h"
#include "../support/peakmemory.h"
#include "common/globals.h"
#include "imports/sheetimport.h"
#include "platform/db/connection.h"
#include "platform/office/sheetreader.h"
#include "platform/office/xlsxwriter.h"

namespace {

const QString kComp = QStringLiteral("公司");
constexpr int kProducts = 1000;
constexpr int kOrders = 500;
constexpr int kRowsPerOrder = 10;

QString product(int i)
{
    return QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0'));
}

// An order sheet of `orders` orders of 10 rows, written once a run.
QString sheetPath(int orders = kOrders)
{
    static QTemporaryDir dir;
    static QHash<int, QString> written;
    if (written.contains(orders))
        return written.value(orders);
    const QString path = [orders] {
        const QString file = QDir(dir.path()).filePath(QStringLiteral("orders-%1.xlsx").arg(orders));
        const QStringList titles{"訂單編號", "收件人行動電話", "收件人姓名", "收件人地址", "產品編號", "數量", "單價",
                                 "顏色",     "備註",           "尺寸",       "發票號碼",   "出貨日期", "運費"};
        QList<QStringList> rows;
        for (int o = 0; o < orders; ++o)
            for (int r = 0; r < kRowsPerOrder; ++r)
                rows << QStringList{QStringLiteral("W%1").arg(o, 6, 10, QLatin1Char('0')),
                                    "0911-222333",
                                    "王小明",
                                    "台北市信義區信義路五段7號",
                                    product((o * kRowsPerOrder + r) % kProducts),
                                    QString::number(r % 3 + 1),
                                    QString::number((r % 3 + 1) * 120),
                                    "紅",
                                    "",
                                    "L",
                                    o % 2 ? QStringLiteral("AB%1").arg(o, 8, 10, QLatin1Char('0')) : QString(),
                                    "2024/05/10",
                                    r == 0 ? QStringLiteral("60") : QString()};
        return qoffice::exportSheet(file, titles, rows).ok ? file : QString();
    }();
    written.insert(orders, path);
    return path;
}

bool seed(qdb::Connection &conn)
{
    conn.exec(QStringLiteral("insert into cuery (comp, cuery_no, cuery_num) values (?, 'NT$', 1)"), {kComp});
    conn.exec(QStringLiteral("insert into custom (comp, cus_type, cus_no, cus_name, cus_text) "
                             "values (?, 'C', 'C001', '客', '外加')"),
              {kComp});
    conn.begin();
    for (int i = 0; i < kProducts; ++i)
        conn.exec(QStringLiteral("insert into item (comp, item_no, item_name, item_ps, item_p0) "
                                 "values (?, ?, '品', '個', 100)"),
                  {kComp, product(i)});
    return conn.commit();
}

const quelt::ScratchOwner kOwner{kComp, QStringLiteral("bench"), QStringLiteral("PC")};

// The login the documents are written for.
void login()
{
    main_comp = kComp;
    main_user_no = kOwner.user;
    main_user_computer = kOwner.host;
    main_user_name = QStringLiteral("測");
    main_user_store = QStringLiteral("總倉");
    main_no_prefix = QStringLiteral("R");
    main_qty_fmt = main_amt_fmt = QStringLiteral("%.0f");
    main_price_fmt = QStringLiteral("%.2f");
    main_tax_rate = QStringLiteral("0.05");
}

// The run's database, opened on `conn`; false (the benchmark skipped) when
// the sheet or the database is missing.
bool open(benchmark::State &state, bool pg, qdb::Connection &conn)
{
    if (sheetPath().isEmpty()) {
        state.SkipWithError("no sheet or database");
        return false;
    }
    const qbench::BenchTarget *t = qbench::benchTarget(state, pg, seed);
    if (t && !conn.open(t->connectionString)) {
        state.SkipWithError("no sheet or database");
        return false;
    }
    return t;
}

// The sheet of range(0) orders read and loaded; "peakMB" is the process's
// peak memory during the loads (not while the sheet was made).
void load(benchmark::State &state, bool pg)
{
    qdb::Connection conn;
    if (!open(state, pg, conn))
        return;
    const int orders = int(state.range(0));
    const QString path = sheetPath(orders);
    double cpu = 0;
    qbench::resetPeakMemory();
    for (auto _ : state) {
        int loaded = 0;
        const double cpuStart = qbench::cpuSeconds();
        const quelt::Result written =
            quelt::loadOrderSheetFile(conn, kOwner, path, QStringLiteral("網站"), QDate(2024, 5, 17), &loaded);
        cpu += qbench::cpuSeconds() - cpuStart;
        if (!written || loaded != orders * kRowsPerOrder) {
            state.SkipWithError(qPrintable(QStringLiteral("load failed: ") + written.message()));
            return;
        }
    }
    state.counters["rows"] = orders * kRowsPerOrder;
    state.counters["cpuS"] = cpu / double(state.iterations());
    state.counters["fileMB"] = double(QFileInfo(path).size()) / (1 << 20);
    state.counters["peakMB"] = qbench::peakMegabytesSinceReset();
}

void transfer(benchmark::State &state, bool pg)
{
    qdb::Connection conn;
    if (!open(state, pg, conn))
        return;
    qoffice::Sheet sheet;
    if (!quelt::readImportSheet(sheetPath(), &sheet)
        || !quelt::loadOrderSheet(conn, kOwner, sheet, QStringLiteral("網站"), QDate(2024, 5, 17))) {
        state.SkipWithError("load failed");
        return;
    }
    login();
    const quelt::OrderTransfer request{QStringLiteral("銷貨"), QStringLiteral("C001"), QStringLiteral("NT$"),
                                       QStringLiteral("總倉"), QStringLiteral("測"),   QStringLiteral("%.0f"),
                                       QDate(2024, 5, 17)};
    for (auto _ : state) {
        conn.exec(QStringLiteral("delete from stock_item"));
        conn.exec(QStringLiteral("delete from stock_m"));
        const auto start = std::chrono::steady_clock::now();
        quelt::TransferReport report;
        const quelt::Result r = quelt::transferOrders(conn, kOwner, request, &report);
        const int written = int(report.written.size());
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (!r || written != kOrders) {
            state.SkipWithError(qPrintable(QStringLiteral("transfer failed: ") + r.message()));
            return;
        }
        state.SetIterationTime(took.count());
    }
    state.counters["documents"] = kOrders;
}

} // namespace

BENCHMARK_CAPTURE(load, SQLite, false)
    ->Arg(kOrders)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(transfer, SQLite, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(load, PostgreSQL, true)->Arg(kOrders)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(transfer, PostgreSQL, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
