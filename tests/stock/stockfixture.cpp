/*
 * Helpers for the stock editor tests. SetUp builds on the session fixture's setup, logs into the
 * trade session and stores the company, two warehouses and three costed products, so each test
 * starts from the same database with no stock moved. The other helpers drive an editor window
 * through the test script: picking product rows, typing into the current line, summing on-hand
 * stock straight from stock_item, and printing through the toolbar with the report layouts copied
 * under a temporary application path.
 */
#include "stockfixture.h"

#include "common/globals.h"
#include "documents/documenteditorwindow.h"
#include "printing/documentprintdialog.h"
#include "platform/report/report.h"
#include "shell/recordtoolbar.h"
#include "support/pickerinput.h"
#include "support/testdb.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include "support/typing.h"

void StockTest::SetUp()
{
    // ASSERT_NO_FATAL_FAILURE returns from SetUp if the base setup failed fatally, so nothing is
    // stored on a connection that was never made.
    ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
    logInToTrade(kComp, kStore);
    storeCompany(kComp);
    qtest::Warehouse(kStore).store(db(), kComp);
    qtest::Warehouse(kShop).store(db(), kComp);
    qtest::Product(QStringLiteral("A001")).name(QStringLiteral("螺絲")).cost(10).store(db(), kComp);
    qtest::Product(QStringLiteral("A002")).name(QStringLiteral("螺帽")).cost(20).store(db(), kComp);
    qtest::Product(QStringLiteral("A003")).name(QStringLiteral("墊片")).cost(2).store(db(), kComp);
}

void StockTest::pickProducts(DocumentEditorWindow &w, const std::vector<int> &rows)
{
    qtest::chooseProducts(*script, w.pickProductsButton(), rows);
}

bool StockTest::typeLine(DocumentEditorWindow &w, const char *column, const QString &text)
{
    return qtest::typeLine(w.lines(), column, text);
}

double StockTest::onHand(const char *item, const QString &store)
{
    return scalar(QStringLiteral(
                      "select coalesce(sum(stock_num), 0) from stock_item where item_no = ? and stock_store = ?"),
                  {QString::fromUtf8(item), store})
        .toDouble();
}

std::pair<QString, QString> StockTest::printed(DocumentEditorWindow &w)
{
    // The print dialog reads layouts under main_app_path, so the global is pointed at a fresh
    // temporary directory and only the store*.frf and bstore*.frf layouts of the source tree are
    // copied into its rep folder.
    main_app_path = qtest::tempDir();
    QDir app(main_app_path);
    app.mkpath(QStringLiteral("rep"));
    const QDir rep(QStringLiteral(QUELT_SOURCE_DIR "/rep"));
    for (const QString &file :
         rep.entryList({QStringLiteral("store*.frf"), QStringLiteral("bstore*.frf")}, QDir::Files))
        QFile::copy(rep.filePath(file), app.filePath(QStringLiteral("rep/") + file));
    std::pair<QString, QString> out;
    // Registered before the click because the print dialog is modal: the handler records the
    // dialog's kind, queues a second handler that closes the preview with 0, clicks preview, and
    // joins every rendered page's text with newlines.
    script->onModal([this, &out](QDialog &d) {
        auto &print = dynamic_cast<DocumentPrintDialog &>(d);
        out.first = print.kind();
        script->onModal([](QDialog &) { return 0; }); // the preview
        print.previewButton()->click();
        QStringList pages;
        for (const qrep::RenderPage &p : print.report().document().pages)
            pages << p.text();
        out.second = pages.join(u'\n');
        return 0;
    });
    w.toolbar()->printButton()->click();
    return out;
}
