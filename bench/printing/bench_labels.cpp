// Product labels: 2,000 labels (one product row with a count of 2,000) laid
// out on each EAN-13, Code 39 and Code 93 sheet and written to PDF. SQLite,
// on the layouts of rep/.

#include <QDir>

#include <benchmark/benchmark.h>

#include <memory>

#include "common/globals.h"
#include "printing/productlabeldialog.h"
#include "../support/benchsession.h"

namespace {

// One product row with this each-count yields 2,000 labels per run.
constexpr int kLabels = 2000;

// Built once through setup() and shared by every format case; ok turns true only when the session
// connected and the dialog's list holds exactly the one added product.
struct Setup {
    qbench::BenchSession session;
    std::unique_ptr<ProductLabelDialog> dialog;
    bool ok = false;

    Setup()
    {
        // With no connection the dialog is never made and ok stays false, which BM_LabelsToPdf
        // checks before touching the dialog.
        if (!session.connected)
            return;
        // These globals are set before the dialog is constructed, so they are in place for
        // anything it reads while being made.
        main_comp = QStringLiteral("公司");
        main_user_no = QStringLiteral("bench");
        main_user_computer = QStringLiteral("PC");
        main_price_fmt = QStringLiteral("%.0f");
        dialog = std::make_unique<ProductLabelDialog>();
        PickedProduct p;
        p.number = QStringLiteral("4710088000019");
        p.name = QStringLiteral("產品名稱");
        p.listPrice = 120;
        dialog->eachCountEdit()->setText(QString::number(kLabels));
        dialog->addProducts({p});
        ok = dialog->list().recordCount() == 1;
    }
};

Setup &setup()
{
    // Allocated once and never deleted, so the dialog and session outlive every benchmark case.
    static Setup *s = new Setup;
    return *s;
}

void BM_LabelsToPdf(benchmark::State &state)
{
    Setup &s = setup();
    if (!s.ok) {
        state.SkipWithError("no database");
        return;
    }
    // range(0) picks the format box row: 0, 3 and 6 are registered below.
    s.dialog->formatBox()->setCurrentIndex(int(state.range(0)));
    // Every run and every format overwrites the same labels.pdf.
    const QString pdf = QDir(main_app_path).filePath(QStringLiteral("labels.pdf"));
    for (auto _ : state) {
        // Layout is redone on each iteration, so the timing covers preparing the report as well as
        // writing it; either step failing stops the case.
        if (!s.dialog->prepareReport() || !s.dialog->report().exportPdf(pdf)) {
            state.SkipWithError("not printed");
            return;
        }
    }
    state.SetLabel(s.dialog->formatBox()->currentText().toStdString());
    // The page count is that of the last iteration's report.
    state.counters["pages"] = s.dialog->report().pageCount();
}
// A4(4X8)-EAN13, A4(4X8)-code39, A4(4X9)-code93
BENCHMARK(BM_LabelsToPdf)->Arg(0)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
