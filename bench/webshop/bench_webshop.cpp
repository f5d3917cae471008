// The web-shop order import, read from a file as the dialog reads it: an
// export of 10,000 records (1,000 orders, 1,000 customer records of which
// half are new, 8,000 order lines of 1,000 products), one of 100 orders
// of 1,000 lines each (100,200 records) and one of 1,000 such orders (31 MB,
// a million lines), each order written in one transaction,
// on a database that already holds the other half of the customers and the
// products. Each run starts from the same database (the orders and new
// customers of the run before go, untimed). The counter "peakMB" is the
// process's peak memory during the imports (not while the file was made):
// the file is streamed, so it follows the longest order, not the file; "cpuS" the process's CPU seconds of one import
// (on PostgreSQL without the server's). SQLite always; PostgreSQL too when QUELT_BENCH_PG names a scratch database of
// the server kind ("Provider=SQLOLEDB.1;Password=..;User ID=..; Initial Catalog=..;Data Source=host,port;"); its tables
// are replaced.
// refuse: an export of one order whose amount (10th field) or address (8th)
// is 50 MB of text, refused with nothing written; "messageChars" is the
// length of the message the dialog shows.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <initializer_list>

#include "../support/benchdatabase.h"
#include "../support/peakmemory.h"
#include "common/globals.h"
#include "imports/webshopimport.h"
#include "platform/db/connection.h"
#include "platform/office/textcodec.h"

namespace {

const QString kComp = QStringLiteral("公司");
constexpr int kProducts = 1000;
constexpr int kCustomers = 1000;

QString product(int i)
{
    return QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0'));
}
QString customer(int i)
{
    return QStringLiteral("W%1").arg(i, 5, 10, QLatin1Char('0'));
}

/// The export: per order its header, its customer and its lines.
QByteArray exportFile(int orders, int linesPerOrder)
{
    QStringList lines;
    for (int o = 0; o < orders; ++o) {
        const QString order = QStringLiteral("K%1").arg(o, 6, 10, QLatin1Char('0'));
        lines << QStringLiteral("A|%1|20240517|%2|四維會館|02-1111|x|台北市四維路%3號|x|800|40|60|")
                     .arg(order, customer(o))
                     .arg(o);
        lines << QStringLiteral("B|%1|四維會館|台北市四維路%2號|尚先生|02-1111|02-2222|shop@example.com|x|19800317|x|"
                                "0933|2|20240101|12345678|四維稅務|")
                     .arg(customer(o))
                     .arg(o);
        for (int l = 0; l < linesPerOrder; ++l)
            lines << QStringLiteral("C|%1|%2|%3|2|x|50|100|%4|")
                         .arg(order, QStringLiteral("%1").arg(l + 1, 4, 10, QLatin1Char('0')),
                              product((o * linesPerOrder + l) % kProducts),
                              l % 2 ? QStringLiteral("紅") : QStringLiteral("無"));
    }
    return qoffice::encodeText(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), qoffice::Encoding::Big5);
}

bool seed(qdb::Connection &conn)
{
    conn.exec(QStringLiteral("insert into company (comp_name, comp_cur, comp_K) values (?, 'NT$', 1)"), {kComp});
    conn.exec(QStringLiteral("insert into cuery (comp, cuery_no, cuery_num) values (?, 'NT$', 1)"), {kComp});
    if (!conn.begin())
        return false;
    for (int i = 0; i < kProducts; ++i)
        conn.exec(QStringLiteral("insert into item (comp, item_no, item_name, item_ps, item_p0, item_open) "
                                 "values (?, ?, '品', '個', 60, 'Y')"),
                  {kComp, product(i)}, qdb::Prepare::Reuse);
    // Every other customer of the export is known already.
    for (int i = 0; i < kCustomers; i += 2)
        conn.exec(QStringLiteral("insert into custom (comp, cus_type, cus_no, cus_name, cus_fname) "
                                 "values (?, 'C', ?, '客', '客戶')"),
                  {kComp, customer(i)}, qdb::Prepare::Reuse);
    if (!conn.commit())
        return false;
    conn.exec(QStringLiteral("analyze"));
    return true;
}

bool clearRun(qdb::Connection &conn)
{
    return conn.begin() && conn.exec(QStringLiteral("delete from stock_m where stock_type = '訂購'"))
           && conn.exec(QStringLiteral("delete from stock_item where stock_type = '訂購'"))
           && conn.exec(QStringLiteral("delete from custom where cus_source = '網站'")) && conn.commit();
}

/// Writes `parts` one after the other as the file at `path`.
bool writeFile(const QString &path, std::initializer_list<QByteArray> parts)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QByteArray &part : parts)
        if (file.write(part) < 0)
            return false;
    return true;
}

/// The login the orders are written for, and what the dialog asks of the import.
quelt::WebShopImportRequest login()
{
    main_comp = kComp;
    main_user_name = QStringLiteral("測");
    main_no_prefix = QStringLiteral("R");
    main_qty_fmt = main_amt_fmt = QStringLiteral("%.0f");
    main_price_fmt = QStringLiteral("%.2f");
    main_tax_rate = QStringLiteral("0.05");
    quelt::WebShopImportRequest request;
    request.comp = kComp;
    request.kind = QStringLiteral("訂購");
    request.currency = QStringLiteral("NT$");
    request.userName = QStringLiteral("測");
    request.taxRate = QStringLiteral("0.05");
    request.today = QStringLiteral("2024/05/17");
    return request;
}

void import(benchmark::State &state, bool pg, int orders, int linesPerOrder)
{
    const qbench::BenchTarget *t = qbench::benchTarget(state, pg, seed);
    if (!t)
        return;
    qdb::Connection conn;
    conn.open(t->connectionString);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("orders.txt"));
    if (!writeFile(path, {exportFile(orders, linesPerOrder)})) {
        state.SkipWithError("export not written");
        return;
    }
    const quelt::WebShopImportRequest request = login();
    double cpu = 0;
    qbench::resetPeakMemory();
    for (auto _ : state) {
        if (!clearRun(conn)) {
            state.SkipWithError("database not cleared");
            return;
        }
        quelt::WebShopImportContext context;
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = qbench::cpuSeconds();
        const quelt::WebShopImportResult result = quelt::importWebShopFile(conn, path, request, context);
        cpu += qbench::cpuSeconds() - cpuStart;
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (result.outcome != quelt::WebShopImportResult::Outcome::Done || result.orders != orders
            || result.customers != orders / 2 || result.lines != orders * linesPerOrder) {
            state.SkipWithError(QString(QStringLiteral("import failed: ") + result.message).toStdString().c_str());
            return;
        }
    }
    state.counters["records"] = orders * (2 + linesPerOrder);
    state.counters["cpuS"] = cpu / double(state.iterations());
    state.counters["peakMB"] = qbench::peakMegabytesSinceReset();
}

void refuse(benchmark::State &state, int field)
{
    const qbench::BenchTarget *t = qbench::benchTarget(state, false, seed);
    if (!t)
        return;
    qdb::Connection conn;
    conn.open(t->connectionString);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("orders.txt"));
    {
        QStringList fields = QStringLiteral("A|K1|20240517|W00001|x|02-1111|x|台北市|x|800|40|60").split(u'|');
        fields[field - 1] = QStringLiteral("%1");
        const QByteArray record =
            qoffice::encodeText(fields.join(u'|') + QStringLiteral("|\r\n"), qoffice::Encoding::Big5);
        const qsizetype at = record.indexOf("%1");
        if (!writeFile(path, {record.left(at), QByteArray(50 << 20, 'x'), record.mid(at + 2)})) {
            state.SkipWithError("export not written");
            return;
        }
    }
    const quelt::WebShopImportRequest request = login();
    qsizetype messageChars = 0;
    bool refused = false;
    qbench::resetPeakMemory();
    for (auto _ : state) {
        if (!clearRun(conn)) {
            state.SkipWithError("database not cleared");
            return;
        }
        quelt::WebShopImportContext context;
        const quelt::WebShopImportResult result = quelt::importWebShopFile(conn, path, request, context);
        refused = result.outcome == quelt::WebShopImportResult::Outcome::Failed;
        messageChars = result.message.size();
    }
    state.counters["refused"] = refused;
    state.counters["messageChars"] = double(messageChars);
    state.counters["peakMB"] = qbench::peakMegabytesSinceReset();
}

} // namespace

BENCHMARK_CAPTURE(refuse, SQLite_LongAmount, 10)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(refuse, SQLite_LongAddress, 8)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(import, SQLite_10000Records1000Orders, false, 1000, 8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(import, PostgreSQL_10000Records1000Orders, true, 1000, 8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
// Small enough to profile under callgrind.
BENCHMARK_CAPTURE(import, SQLite_10OrdersOf1000Lines, false, 10, 1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(import, SQLite_100OrdersOf1000Lines, false, 100, 1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(import, PostgreSQL_100OrdersOf1000Lines, true, 100, 1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// The 31 MB export of a million lines.
BENCHMARK_CAPTURE(import, SQLite_1000OrdersOf1000Lines, false, 1000, 1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(import, PostgreSQL_1000OrdersOf1000Lines, true, 1000, 1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
