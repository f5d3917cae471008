// Hostile files through the readers: a comma-separated file of one quoted
// field of 200 MB with line breaks in it, the same without a single line
// break, and one of a million short records; each beside its floors, the
// same file's bytes read a block at a time with their line feeds counted
// (readBytes), and their text decoded into one string too (readText).
// "cpuS" is the CPU time of a read, "peakMB" the process's peak memory
// during the reads (not while the file was made), "fileMB" the file's size.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "platform/office/csv.h"
#include "../support/peakmemory.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace {

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// The file `name` in the scratch folder, made by `write` the first time.
QString scratchFile(const QString &name, const std::function<void(QFile &)> &write)
{
    const QString path = QDir(scratch().path()).filePath(name);
    if (QFileInfo::exists(path))
        return path;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    write(file);
    return path;
}

// One record of one field `megabytes` long: text with a doubled quote and a
// comma every so often, and a line break too unless `oneLine`.
QString singleFieldFile(int megabytes, bool oneLine)
{
    const QString name = QStringLiteral("%1-%2.csv").arg(oneLine ? "line" : "single").arg(megabytes);
    return scratchFile(name, [&](QFile &file) {
        const QByteArray piece = QByteArray(54, 'x') + "王小明\"\"a,b" + (oneLine ? "xy" : "\r\n");
        file.write("\"");
        const qint64 total = qint64(megabytes) << 20;
        for (qint64 written = 0; written < total; written += piece.size() * 1024)
            file.write(piece.repeated(1024));
        file.write("\"\r\n");
    });
}

QString manyRecordsFile(int records)
{
    return scratchFile(QStringLiteral("records-%1.csv").arg(records), [&](QFile &file) {
        QByteArray chunk;
        for (int r = 0; r < records; ++r) {
            chunk += "W" + QByteArray::number(r) + ",\"王小明\",P" + QByteArray::number(r % 1000) + ",3,120\r\n";
            if (chunk.size() > (1 << 20)) {
                file.write(chunk);
                chunk.clear();
            }
        }
        file.write(chunk);
    });
}

enum FileKind { SingleField, OneLine, ManyRecords };

// range(0) the kind, range(1) its size (megabytes, or records).
QString benchFile(const benchmark::State &state)
{
    switch (FileKind(state.range(0))) {
    case SingleField:
        return singleFieldFile(int(state.range(1)), false);
    case OneLine:
        return singleFieldFile(int(state.range(1)), true);
    case ManyRecords:
        return manyRecordsFile(int(state.range(1)));
    }
    return {};
}

// Runs `read` once an iteration, timing its CPU and the peak memory.
void measure(benchmark::State &state, const QString &path, const std::function<bool()> &read)
{
    double cpu = 0;
    qbench::resetPeakMemory();
    for (auto _ : state) {
        const double cpuStart = qbench::cpuSeconds();
        const bool ok = read();
        cpu += qbench::cpuSeconds() - cpuStart;
        if (!ok) {
            state.SkipWithError("not read");
            return;
        }
    }
    state.counters["cpuS"] = cpu / double(state.iterations());
    state.counters["peakMB"] = qbench::peakMegabytesSinceReset();
    state.counters["fileMB"] = double(QFileInfo(path).size()) / (1 << 20);
}

void readCsv(benchmark::State &state)
{
    const QString path = benchFile(state);
    qsizetype records = 0;
    qsizetype longest = 0;
    measure(state, path, [&] {
        QList<QStringList> rows;
        if (!qoffice::readCsv(path, &rows).ok)
            return false;
        records = rows.size();
        for (const QStringList &row : std::as_const(rows))
            for (const QString &value : row)
                longest = std::max(longest, value.size());
        return true;
    });
    state.counters["records"] = double(records);
    state.counters["longestMB"] = double(longest) / (1 << 20);
}

// The floors: what any reader of the file does at the least, its bytes read
// a block at a time and their line feeds counted, and then also its text
// decoded into one string.
void readFloor(benchmark::State &state, bool decode)
{
    const QString path = benchFile(state);
    qsizetype lineFeeds = 0;
    measure(state, path, [&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        QStringDecoder decoder(QStringConverter::Utf8);
        QString text;
        lineFeeds = 0;
        for (QByteArray block = file.read(1 << 20); !block.isEmpty(); block = file.read(1 << 20)) {
            lineFeeds += block.count('\n');
            if (decode)
                text += decoder(block);
        }
        benchmark::DoNotOptimize(text.data());
        return !decoder.hasError();
    });
    state.counters["lineFeeds"] = double(lineFeeds);
}

void readBytes(benchmark::State &state)
{
    readFloor(state, false);
}

void readText(benchmark::State &state)
{
    readFloor(state, true);
}

void fileCases(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"kind", "size"});
    for (const int megabytes : {8, 200}) {
        b->Args({SingleField, megabytes});
        b->Args({OneLine, megabytes});
    }
    b->Args({ManyRecords, 1000000});
}

} // namespace

BENCHMARK(readCsv)->Apply(fileCases)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(readBytes)->Apply(fileCases)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(readText)->Apply(fileCases)->Unit(benchmark::kMillisecond)->Iterations(1);
