// A barcode terminal's count file of 1,000,000 records (1,000 products of a
// 1,000-line count, every tenth record of another warehouse, every
// hundredth of a product without a line) loaded into the count's lines
// without a window. The file is read a line at a time and checked whole
// before the sums go onto the lines; "peakMB" is the process's peak memory
// (the file itself is about 17 MB).
// refuseLongQuantity: a file of one record whose quantity is 50 MB of text,
// refused; "messageChars" is the length of the message the window shows.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

#include "stock/stockbook.h"
#include "../support/benchdatabase.h"
#include "../support/peakmemory.h"

namespace {

constexpr int kProducts = 1000;
constexpr int kRecords = 1000000;

QString product(int i)
{
    return QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0'));
}

bool seed(qdb::Connection &)
{
    return true; // the count's lines live in memory only
}

bool writeCountFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk;
    for (int r = 0; r < kRecords; ++r) {
        const char *store = r % 10 == 9 ? "W2" : "W1";
        const QString item = r % 100 == 42 ? QStringLiteral("NONE") : product(r % kProducts);
        chunk += QByteArray(store) + ",0," + item.toLatin1() + ",1.5\r\n";
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    return file.write(chunk) >= 0;
}

/// A count's lines in memory: one of each of the first `products` products, book 10.
std::unique_ptr<qdb::Dataset> countLines(qdb::Connection &conn, int products)
{
    auto lines = std::make_unique<qdb::Dataset>(&conn);
    lines->setSql(QStringLiteral("select * from stock_item where 1 = 0"));
    lines->setCachedUpdates(true);
    lines->open();
    for (int i = 0; i < products; ++i) {
        lines->append();
        lines->fieldByName(QStringLiteral("item_no")).setValue(product(i));
        lines->fieldByName(QStringLiteral("item_q")).setValue(10.0);
        lines->post();
    }
    return lines;
}

void loadCountFile(benchmark::State &state)
{
    const qbench::BenchTarget *t = qbench::benchTarget(state, false, seed);
    if (!t)
        return;
    qdb::Connection conn;
    conn.open(t->connectionString);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("count.txt"));
    if (!writeCountFile(path)) {
        state.SkipWithError("count file not written");
        return;
    }
    int missing = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::unique_ptr<qdb::Dataset> lines = countLines(conn, kProducts);
        state.ResumeTiming();
        const quelt::stock::TerminalLoad load =
            quelt::stock::loadTerminalFile(*lines, path, QDir(dir.path()).filePath(QStringLiteral("error.txt")),
                                           QStringLiteral("W1"), QStringLiteral("%.2f"));
        if (!load.completed) {
            state.SkipWithError(load.error.toStdString().c_str());
            return;
        }
        missing = int(load.missing.size());
    }
    state.counters["records"] = kRecords;
    state.counters["missing"] = missing;
    state.counters["peakMB"] = qbench::peakMegabytes();
}

void refuseLongQuantity(benchmark::State &state)
{
    const qbench::BenchTarget *t = qbench::benchTarget(state, false, seed);
    if (!t)
        return;
    qdb::Connection conn;
    conn.open(t->connectionString);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("count.txt"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("W1,0,P00000,") < 0
            || file.write(QByteArray(50 << 20, 'x')) < 0 || file.write("\r\n") < 0) {
            state.SkipWithError("count file not written");
            return;
        }
    }
    qsizetype messageChars = 0;
    qbench::resetPeakMemory();
    for (auto _ : state) {
        state.PauseTiming();
        const std::unique_ptr<qdb::Dataset> lines = countLines(conn, 1);
        state.ResumeTiming();
        const quelt::stock::TerminalLoad load =
            quelt::stock::loadTerminalFile(*lines, path, QDir(dir.path()).filePath(QStringLiteral("error.txt")),
                                           QStringLiteral("W1"), QStringLiteral("%.2f"));
        if (load.completed) {
            state.SkipWithError("the long quantity was taken");
            return;
        }
        messageChars = load.error.size();
    }
    state.counters["messageChars"] = double(messageChars);
    state.counters["peakMB"] = qbench::peakMegabytesSinceReset();
}

} // namespace

BENCHMARK(refuseLongQuantity)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(loadCountFile)->Unit(benchmark::kMillisecond)->Iterations(3);
