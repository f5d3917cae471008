// Document printing: 200 sales of 30 lines each, listed in the print dialog
// and printed to PDF (laid out and written, as "列印" does with a PDF
// printer) and to page pictures ("轉圖", one JPEG per page at 200 dpi).
// SQLite, on the layouts of rep/.

#include <QDir>
#include <QPrinter>

#include <benchmark/benchmark.h>

#include <memory>

#include "common/globals.h"
#include "printing/documentprintdialog.h"
#include "platform/report/export.h"
#include "../support/benchsession.h"
#include "shell/systools.h"

namespace {

// Used both for the seeded rows and as main_comp.
const QString kComp = QStringLiteral("公司");
constexpr int kDocuments = 200;
// 200 documents of 30 lines give 6,000 item rows.
constexpr int kLines = 30;

// The sales the dialog lists and prints.
bool seed(qdb::Connection &conn)
{
    // The company and store rows go in outside the transaction, and the documents inside one
    // begin/commit. seed returns true whatever the inserts return; Setup's check on the listed
    // count is what shows the data arrived.
    conn.exec(QStringLiteral("insert into company (comp_name, comp_title) values (?, '公司抬頭')"), {kComp});
    conn.exec(QStringLiteral("insert into store (comp, store_no) values (?, '總倉')"), {kComp});
    conn.begin();
    for (int d = 1; d <= kDocuments; ++d) {
        // Padded to three digits: d = 7 gives "D1130501007", so the numbers stay distinct for d up
        // to 999.
        const QString no = QStringLiteral("D1130501%1").arg(d, 3, 10, QLatin1Char('0'));
        // stock_sum and stock_total of 3000 match the lines: 30 lines with item_s 100 each.
        conn.exec(QStringLiteral("insert into stock_m (comp, stock_type, stock_no, stock_date, stock_ip, "
                                 "stock_name, stock_store, stock_sum, stock_total) "
                                 "values (?, '銷貨', ?, '2024/05/01', 'C001', '客戶', '總倉', 3000, 3000)"),
                  {kComp, no});
        // Every document gets the same 30 lines: stock_sn "001" to "030" and item_no "P00001" to
        // "P00030".
        for (int l = 1; l <= kLines; ++l)
            conn.exec(QStringLiteral("insert into stock_item (comp, stock_type, stock_no, stock_sn, item_no, "
                                     "item_name, item_q, item_p, item_s) "
                                     "values (?, '銷貨', ?, ?, ?, '產品名稱', 2, 50, 100)"),
                      {kComp, no, QStringLiteral("%1").arg(l, 3, 10, QLatin1Char('0')),
                       QStringLiteral("P%1").arg(l, 5, 10, QLatin1Char('0'))});
    }
    conn.commit();
    return true;
}

struct Setup {
    qbench::BenchSession session{seed};
    std::unique_ptr<DocumentPrintDialog> dialog;
    bool ok = false;

    Setup()
    {
        if (!session.connected)
            return;
        main_comp = kComp;
        main_amt_mask = QStringLiteral("#,##0");
        main_qty_mask = QStringLiteral("0");
        main_price_mask = QStringLiteral("#,##0.00");
        // The open-document hook is replaced by one that opens nothing and reports success.
        quelt::sysToolHooks().openDocument = [](const QString &) { return true; };
        const QString pdf = QDir(main_app_path).filePath(QStringLiteral("printed.pdf"));
        // The pdf path is captured by value because the hook outlives this constructor. Each print
        // then goes to printed.pdf with no dialog shown.
        qrep::setPrintDialogHook([pdf](QPrinter &printer, QWidget *) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
        // Set before the dialog is made, together with the masks above.
        main_stock_type = QStringLiteral("銷貨");
        dialog = std::make_unique<DocumentPrintDialog>();
        dialog->colourSizeBox()->setChecked(false);
        // The search fills the document list. ok holds only if exactly kDocuments documents are
        // listed.
        dialog->searchButton()->click();
        ok = dialog->documents().recordCount() == kDocuments;
    }
};

// Made once and left to the end of the process (after the application).
Setup &setup()
{
    static Setup *s = new Setup;
    return *s;
}

void BM_PrintToPdf(benchmark::State &state)
{
    Setup &s = setup();
    if (!s.ok) {
        state.SkipWithError("no database");
        return;
    }
    // The timing is automatic, so it covers everything the print click does.
    for (auto _ : state)
        s.dialog->printButton()->click();
    // The page count comes from the report of the last click.
    state.counters["pages"] = s.dialog->report().pageCount();
}
BENCHMARK(BM_PrintToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PagePictures(benchmark::State &state)
{
    Setup &s = setup();
    if (!s.ok) {
        state.SkipWithError("no database");
        return;
    }
    // Same as BM_PrintToPdf, but the pictures button is clicked, which per the file header writes
    // one JPEG per page.
    for (auto _ : state)
        s.dialog->picturesButton()->click();
    state.counters["pages"] = s.dialog->report().pageCount();
}
BENCHMARK(BM_PagePictures)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
