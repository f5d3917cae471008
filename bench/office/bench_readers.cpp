// Hostile files through the readers: a comma-separated file of one quoted
// field of 200 MB (quotes doubled inside, line breaks in it) and one of a
// million short records. "peakMB" is the process's peak memory; "fileMB"
// the file's size.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "platform/office/csv.h"
#include "../support/peakmemory.h"

namespace {

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// One record of one field `megabytes` long: text with a doubled quote and a
// line break every so often.
QString singleFieldFile(int megabytes)
{
    const QString path = QDir(scratch().path()).filePath(QStringLiteral("single-%1.csv").arg(megabytes));
    if (QFileInfo::exists(path))
        return path;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    const QByteArray piece = QByteArray(54, 'x') + "王小明\"\"a,b\r\n";
    file.write("\"");
    const qint64 total = qint64(megabytes) << 20;
    for (qint64 written = 0; written < total; written += piece.size() * 1024)
        file.write(piece.repeated(1024));
    file.write("\"\r\n");
    return path;
}

QString manyRecordsFile(int records)
{
    const QString path = QDir(scratch().path()).filePath(QStringLiteral("records-%1.csv").arg(records));
    if (QFileInfo::exists(path))
        return path;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QByteArray chunk;
    for (int r = 0; r < records; ++r) {
        chunk += "W" + QByteArray::number(r) + ",\"王小明\",P" + QByteArray::number(r % 1000) + ",3,120\r\n";
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
    return path;
}

void report(benchmark::State &state, const QString &path)
{
    state.counters["fileMB"] = double(QFileInfo(path).size()) / (1 << 20);
    state.counters["peakMB"] = qbench::peakMegabytes();
}

void readSingleFieldCsv(benchmark::State &state)
{
    const QString path = singleFieldFile(int(state.range(0)));
    qsizetype length = 0;
    for (auto _ : state) {
        QList<QStringList> rows;
        const qoffice::Result read = qoffice::readCsv(path, &rows);
        if (!read.ok || rows.size() != 1) {
            state.SkipWithError("not read");
            return;
        }
        length = rows.first().first().size();
    }
    state.counters["fieldMB"] = double(length) / (1 << 20);
    report(state, path);
}

void readManyRecordsCsv(benchmark::State &state)
{
    const QString path = manyRecordsFile(int(state.range(0)));
    qsizetype records = 0;
    for (auto _ : state) {
        QList<QStringList> rows;
        if (!qoffice::readCsv(path, &rows).ok) {
            state.SkipWithError("not read");
            return;
        }
        records = rows.size();
    }
    state.counters["records"] = double(records);
    report(state, path);
}

} // namespace

BENCHMARK(readSingleFieldCsv)->Arg(8)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(readManyRecordsCsv)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
