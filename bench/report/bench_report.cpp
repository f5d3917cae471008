// A 1,000-page report of 50,000 rows to PDF: 50 rows of 5 mm a page, beside
// the same table drawn on ReportLab's canvas (reportlab_table.py) when the
// Debian package python3-reportlab is installed.
#include "platform/report/export.h"
#include "platform/report/report.h"

#include "../../tests/platform/report/pdfcompare.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

// The process environment, copied by runMeasured so the child inherits it.
extern char **environ;

namespace {

// A4 with 10 mm margins leaves 277 mm. Taking away the 12 mm header, 5 mm column header and 10 mm
// footer leaves 250 mm, which holds 50 rows of 5 mm. So 50,000 rows make 1,000 pages.
const char *kLayout = R"(<report name="bench">
  <page width="210" height="297" left="10" top="10" right="10" bottom="10"/>
  <band type="pageHeader" name="H" height="12">
    <text x="0" y="0" w="190" h="7" size="12" style="b" align="center">銷貨明細表</text>
  </band>
  <band type="columnHeader" name="C" height="5">
    <text x="0" y="0" w="30" h="5" frame="b">單號</text>
    <text x="30" y="0" w="30" h="5" frame="b">日期</text>
    <text x="60" y="0" w="70" h="5" frame="b">品名</text>
    <text x="130" y="0" w="25" h="5" frame="b" align="right">數量</text>
    <text x="155" y="0" w="35" h="5" frame="b" align="right">金額</text>
  </band>
  <band type="masterData" name="D" height="5" dataset="rows">
    <text x="0" y="0" w="30" h="5" size="9">[stock_no]</text>
    <text x="30" y="0" w="30" h="5" size="9">[stock_date]</text>
    <text x="60" y="0" w="70" h="5" size="9">[item_name]</text>
    <text x="130" y="0" w="25" h="5" size="9" align="right" format="#,##0">[qty]</text>
    <text x="155" y="0" w="35" h="5" size="9" align="right" format="#,##0.00">[amount]</text>
  </band>
  <band type="pageFooter" name="F" height="10">
    <text x="0" y="2" w="100" h="5" size="8">小計 [FormatFloat('#,##0.00', Sum([amount]))]</text>
    <text x="100" y="2" w="90" h="5" size="8" align="right">第 [Page#] 頁 / 共 [TotalPages#] 頁</text>
  </band>
</report>)";

// Built anew for each setUp. Quantity cycles 1 to 97 and amount is quantity × 12.75, so row 0
// gives qty 1 and amount 12.75, and row 96 gives 97 and 1,236.75.
std::shared_ptr<qrep::TableSource> rows()
{
    auto t = std::make_shared<qrep::TableSource>(QStringList{"stock_no", "stock_date", "item_name", "qty", "amount"});
    for (int i = 0; i < 50000; ++i)
        t->addRow({QStringLiteral("D113%1").arg(i, 7, 10, QChar(u'0')),
                   QStringLiteral("2024/05/%1").arg(i % 28 + 1, 2, 10, QChar(u'0')),
                   QStringLiteral("不鏽鋼螺絲 M%1 x %2").arg(i % 12 + 3).arg(i % 50 + 10), double(i % 97 + 1),
                   (i % 97 + 1) * 12.75});
    return t;
}

// Every benchmark here calls this, so each one draws the same layout over the same rows.
void setUp(qrep::Report &rep)
{
    qrep::Layout l;
    l.fromXml(kLayout);
    rep.setLayout(l);
    rep.addSource(QStringLiteral("rows"), rows());
}

// Times pagination alone, with no file written. DoNotOptimize keeps the page count from being
// discarded.
void BM_Prepare(benchmark::State &state)
{
    qrep::Report rep;
    setUp(rep);
    for (auto _ : state) {
        rep.prepare();
        benchmark::DoNotOptimize(rep.pageCount());
    }
    state.counters["pages"] = rep.pageCount();
}
BENCHMARK(BM_Prepare)->Unit(benchmark::kMillisecond)->Iterations(3);

// Prepared and written once, as a user's export does. With
// QUELT_BENCH_REPORT_PDF set (the comparison below runs this program so) the
// file goes there and the export's milliseconds and bytes are printed as
// "figures <ms> <bytes>".
void BM_PrepareAndPdf(benchmark::State &state)
{
    // The temporary folder holds the file only when QUELT_BENCH_REPORT_PDF is empty. A given path
    // is written where it points.
    QTemporaryDir dir;
    qrep::Report rep;
    setUp(rep);
    const QString given = qEnvironmentVariable("QUELT_BENCH_REPORT_PDF");
    const QString path = given.isEmpty() ? dir.filePath(QStringLiteral("bench.pdf")) : given;
    double ms = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        if (!rep.exportPdf(path)) {
            state.SkipWithError(rep.lastError().toStdString().c_str());
            return;
        }
        // Only the last iteration's time is kept, which is the single run that Iterations(1) asks
        // for.
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    }
    state.counters["pages"] = rep.pageCount();
    state.counters["MB"] = QFileInfo(path).size() / 1e6;
    // Printed on stdout, where runMeasured sends the child's output to a file and looks for this
    // line.
    if (!given.isEmpty())
        std::printf("figures %.1f %lld\n", ms, static_cast<long long>(QFileInfo(path).size()));
}
BENCHMARK(BM_PrepareAndPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

// The export's glyph runs against each text drawn on its own (as exports
// drew before): the first, middle and last pages alike pixel for pixel, the
// same text copied out and the same fonts. Not a timing: a check at full size.
void BM_GlyphRunsMatchDrawText(benchmark::State &state)
{
    // Without the tools, the empty loop lets the benchmark end with no check instead of reporting
    // that it never ran.
    if (!reptest::pdfToolsInstalled()) {
        std::fprintf(stderr, "poppler's tools are not installed: the comparison is skipped\n");
        for (auto _ : state) {
        }
        return;
    }
    QTemporaryDir dir;
    qrep::Report rep;
    setUp(rep);
    // Prepared once outside the loop, so both writes draw the very same document.
    rep.prepare();
    const QString runs = dir.filePath(QStringLiteral("runs.pdf"));
    const QString items = dir.filePath(QStringLiteral("items.pdf"));
    QStringList differences;
    for (auto _ : state) {
        qrep::writePdf(rep.document(), runs, nullptr, qrep::TextDrawing::GlyphRuns);
        qrep::writePdf(rep.document(), items, nullptr, qrep::TextDrawing::PerItem);
        // Pages 1, pageCount / 2 and pageCount: with 1,000 pages that is 1, 500 and 1,000.
        differences = reptest::pdfDifferences(runs, items, {1, rep.pageCount() / 2, rep.pageCount()});
    }
    state.counters["MB_runs"] = QFileInfo(runs).size() / 1e6;
    state.counters["MB_items"] = QFileInfo(items).size() / 1e6;
    if (!differences.isEmpty())
        state.SkipWithError(differences.join(u'\n').toStdString().c_str());
}
BENCHMARK(BM_GlyphRunsMatchDrawText)->Unit(benchmark::kMillisecond)->Iterations(1);

// The time and size a child reports on its figures line, with its peak resident memory from wait4.
struct Figures {
    double ms = 0;
    double bytes = 0;
    double peakMB = 0;
};

// Runs a program to its end with its output in `outFile`; the figures line
// it printed and its peak resident memory.
bool runMeasured(const QStringList &command, const QString &outFile, const QByteArray &pdfPath, Figures *out)
{
    // `args` owns the bytes that argv points into, so it must outlive the spawn. argv ends in
    // nullptr, as posix_spawn requires.
    std::vector<QByteArray> args;
    for (const QString &a : command)
        args.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Any inherited QUELT_BENCH_REPORT_PDF is dropped and replaced with pdfPath. When the child is
    // this program, that makes BM_PrepareAndPdf write there and print its figures.
    std::vector<QByteArray> envStore;
    for (char **e = environ; *e; ++e)
        if (!QByteArray(*e).startsWith("QUELT_BENCH_REPORT_PDF="))
            envStore.emplace_back(*e);
    envStore.push_back("QUELT_BENCH_REPORT_PDF=" + pdfPath);
    std::vector<char *> envp;
    for (QByteArray &e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    // The child's stdout (fd 1) is opened on outFile and truncated. out.txt is reused every turn,
    // so an older figures line never survives.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray outName = outFile.toLocal8Bit();
    posix_spawn_file_actions_addopen(&actions, 1, outName.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so command[0] must be a full path. That is why callers
    // pass applicationFilePath or findExecutable's result.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    rusage usage{};
    // wait4 also fills `usage`. A child that exits nonzero or is killed by a signal yields false.
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    QFile f(outFile);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Takes the first line starting "figures " with exactly three fields. ru_maxrss is in
    // kilobytes on Linux, hence the division by 1024.
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (line.startsWith("figures ") && parts.size() == 3) {
            out->ms = parts[1].toDouble();
            out->bytes = parts[2].toDouble();
            out->peakMB = usage.ru_maxrss / 1024.0;
            return true;
        }
    }
    return false;
}

// Takes its vector by value, so sorting leaves the caller's unchanged. For {3, 1, 2, 4} it gives
// (2 + 3) / 2 = 2.5. An empty vector gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
}

// Tries /usr/bin/python3, then python3 on PATH, each allowed 30 s to import reportlab. It returns
// an empty string when neither succeeds.
QString pythonWithReportLab()
{
    for (const QString &python : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess p;
        p.start(python, {QStringLiteral("-c"), QStringLiteral("import reportlab")});
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return python;
    }
    return QString();
}

// This program's export (in a process of its own) and ReportLab's, taking
// turns for QUELT_BENCH_ROUNDS rounds (5 by default); medians of each.
void BM_PdfBesideReportLab(benchmark::State &state)
{
    const QString python = pythonWithReportLab();
    if (python.isEmpty()) {
        std::fprintf(stderr, "ReportLab is not installed (apt-get install python3-reportlab): comparison skipped\n");
        for (auto _ : state) {
        }
        return;
    }
    // QUELT_SOURCE_DIR is joined to the literal at compile time, so the script is read from the
    // source tree.
    const QString script = QStringLiteral(QUELT_SOURCE_DIR "/bench/report/reportlab_table.py");
    const QString python3 = QStandardPaths::findExecutable(python);
    QTemporaryDir dir;
    // The variable reads as 0 when unset or not a number, so only a positive value overrides the 5
    // rounds.
    const int asked = qEnvironmentVariableIntValue("QUELT_BENCH_ROUNDS");
    const int rounds = asked > 0 ? asked : 5;
    std::vector<double> ms, bytes, peak, rlMs, rlBytes, rlPeak;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            for (int turn = 0; turn < 2; ++turn) {
                // This program runs first in even rounds and ReportLab first in odd ones, so
                // neither always goes second.
                const bool ours = (round + turn) % 2 == 0;
                Figures f;
                const QString pdf = dir.filePath(ours ? QStringLiteral("quelt.pdf") : QStringLiteral("reportlab.pdf"));
                // This same executable, filtered to BM_PrepareAndPdf, run in a fresh process. Its
                // peak memory then covers that export alone.
                const bool ok = ours ? runMeasured({QCoreApplication::applicationFilePath(),
                                                    QStringLiteral("--benchmark_filter=^BM_PrepareAndPdf")},
                                                   dir.filePath(QStringLiteral("out.txt")), pdf.toLocal8Bit(), &f)
                                     : runMeasured({python3, script, pdf}, dir.filePath(QStringLiteral("out.txt")),
                                                   pdf.toLocal8Bit(), &f);
                if (!ok) {
                    state.SkipWithError(ours ? "the export failed" : "reportlab_table.py failed");
                    return;
                }
                (ours ? ms : rlMs).push_back(f.ms);
                (ours ? bytes : rlBytes).push_back(f.bytes);
                (ours ? peak : rlPeak).push_back(f.peakMB);
            }
        }
    }
    state.counters["ms"] = median(ms);
    state.counters["MB"] = median(bytes) / 1e6;
    state.counters["peakMB"] = median(peak);
    state.counters["rl_ms"] = median(rlMs);
    state.counters["rl_MB"] = median(rlBytes) / 1e6;
    state.counters["rl_peakMB"] = median(rlPeak);
    // Ratios of this program's medians to ReportLab's. Above 1 means slower, larger or heavier.
    state.counters["x_time"] = median(ms) / median(rlMs);
    state.counters["x_bytes"] = median(bytes) / median(rlBytes);
    state.counters["x_peak"] = median(peak) / median(rlPeak);
}
BENCHMARK(BM_PdfBesideReportLab)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
