// A barcode terminal's count file of 1,000,000 records (1,000 products of a
// 1,000-line count, every tenth record of another warehouse, every
// hundredth of a product without a line) loaded into the count's lines
// without a window. The file is read a line at a time and checked whole
// before the sums go onto the lines; "peakMB" is the process's peak memory
// (the file itself is about 17 MB).

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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
        qdb::Dataset lines(&conn);
        lines.setSql(QStringLiteral("select * from stock_item where 1 = 0"));
        lines.setCachedUpdates(true);
        lines.open();
        for (int i = 0; i < kProducts; ++i) {
            lines.append();
            lines.fieldByName(QStringLiteral("item_no")).setValue(product(i));
            lines.fieldByName(QStringLiteral("item_q")).setValue(10.0);
            lines.post();
        }
        state.ResumeTiming();
        const quelt::stock::TerminalLoad load =
            quelt::stock::loadTerminalFile(lines, path, QDir(dir.path()).filePath(QStringLiteral("error.txt")),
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

} // namespace

BENCHMARK(loadCountFile)->Unit(benchmark::kMillisecond)->Iterations(3);
