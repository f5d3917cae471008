// A newsletter batch of 1,000 recipients sent into a local SMTP sink at
// interval 0 (each run follows the last at once), 50 a run, every
// recipient over a connection of its own; one recipient in a hundred is
// refused and counted as failed.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "serverthreads.h"
#include "service/newsletters.h"

namespace {

void BM_NewsletterBatchIntoLocalSink(benchmark::State &state)
{
    const int recipients = int(state.range(0));
    QStringList addresses;
    QSet<QByteArray> refused;
    for (int i = 1; i <= recipients; ++i) {
        addresses << QStringLiteral("member%1@shop.tw").arg(i);
        if (i % 100 == 0)
            refused.insert(addresses.last().toLatin1());
    }
    const QString body =
        QStringLiteral("<html><body><h1>五月號</h1>") + QString(2000, u'字') + QStringLiteral("</body></html>");
    QTemporaryDir folder;
    int failed = 0;
    for (auto _ : state) {
        marketingtest::SinkThread sink(refused);
        qnet::SmtpSettings settings;
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = sink.port();
        settings.tls = qnet::TlsMode::Off;
        quelt::newsletter::Batch batch(
            settings, quelt::newsletter::message(QStringLiteral("五月號電子報"), body, QStringLiteral("news@shop.tw")),
            addresses, 50, folder.filePath(QStringLiteral("failed.txt")));
        while (!batch.finished())
            batch.runOnce();
        failed = batch.failed();
        state.PauseTiming();
        const qsizetype received = sink.finish().size();
        state.ResumeTiming();
        if (received + failed != recipients)
            state.SkipWithError("the sink did not receive every mail");
    }
    state.counters["failed"] = failed;
    state.SetItemsProcessed(state.iterations() * recipients);
}
BENCHMARK(BM_NewsletterBatchIntoLocalSink)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
