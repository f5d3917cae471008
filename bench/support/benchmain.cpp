// The main of every benchmark program: the Qt application (an offscreen
// QApplication for programs that build widgets or paint, defined
// QUELT_BENCH_WIDGETS) around Google Benchmark's run.

#ifdef QUELT_BENCH_WIDGETS
#include <QApplication>
#else
#include <QCoreApplication>
#endif

#include <benchmark/benchmark.h>

#include "benchshutdown.h"

int main(int argc, char **argv)
{
#ifdef QUELT_BENCH_WIDGETS
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto &action : qbench::shutdownActions())
        action();
    return 0;
}
