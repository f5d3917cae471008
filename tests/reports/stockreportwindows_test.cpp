// The colour/size and batch movements, batch stock, serial query and
// ledger windows driven offscreen: what they add to the report frame.

#include "stockreportfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMdiSubWindow>

#include "common/globals.h"
#include "master/productpicker.h"
#include "platform/office/sheetreader.h"
#include "platform/ui/mdi.h"
#include "reports/batchstockreport.h"
#include "reports/serialqueryreport.h"
#include "reports/stockledgerreport.h"
#include "reports/variantmovementreport.h"
#include "shell/mainwindow.h"

namespace {

using StockReportWindowsTest = StockReportTest;

// The cast is unchecked, so the control must be a QComboBox.
QStringList itemsOf(QWidget *control)
{
    QStringList items;
    auto *box = static_cast<QComboBox *>(control);
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

/// Every cell text of the first sheet of a workbook.
QString workbookText(const QString &path)
{
    // An empty string comes back when the workbook lists no sheets or a sheet cannot be read, so
    // callers' contains() checks then fail.
    QStringList names;
    if (!qoffice::sheetNames(path, &names).ok || names.isEmpty())
        return {};
    qoffice::Sheet sheet;
    if (!qoffice::readSheet(path, names.first(), &sheet).ok)
        return {};
    QStringList texts;
    // Cells are visited row by row from 1, and each is joined with a space whatever its type.
    for (int r = 1; r <= sheet.rowCount(); ++r)
        for (int c = 1; c <= sheet.columnCount; ++c)
            texts << sheet.text(r, c);
    return texts.join(u' ');
}

// Both movement windows open through MainWindow by name, not maximised, with date1 preset. The
// product picker fills itemno. Export stays disabled until a query, and the query asks whether to
// print. After the query the three total boxes and num3 must match the report, and the workbook
// export must hold a listed document number and the closing total.
TEST_P(StockReportWindowsTest, MovementWindowsRefillTheirListsTotalAndExportThroughTheLayout)
{
    const struct {
        VariantMovementReport::Kind kind;
        const char *name, *item, *workbook, *totals;
        const char *line; // a listed document number in the workbook
    } cases[] = {
        {VariantMovementReport::Kind::ColourSize, "stocklist_1", "A001", "/temp/規格現量_20240517-090000.xlsx",
         "10 3 13", "H1"},
        {VariantMovementReport::Kind::Batch, "stocklist_2", "A002", "/temp/批號異動_20240517-090000.xlsx", "6 0 6",
         "B3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow form;
        form.resize(1280, 900);
        form.show();
        quelt::WindowRequest request;
        request.name = QLatin1String(c.name);
        auto *w = dynamic_cast<VariantMovementReport *>(form.openWindow(request));
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(qui::subWindowOf(w)->isMaximized());
        EXPECT_EQ(w->filterText(QStringLiteral("date1")), QStringLiteral("2024/05/17"));
        // The handler runs when the product picker opens: it moves the picker's list to the case's
        // item and sends it an "a" key press. The test then expects that item in the itemno
        // filter.
        script->onModal([&c](QDialog &d) {
            auto &picker = static_cast<ProductPicker &>(d);
            EXPECT_TRUE(picker.resultList().locate(QStringLiteral("item_no"), {QLatin1String(c.item)}));
            QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QApplication::sendEvent(picker.listGrid(), &key);
            return 0;
        });
        w->browseButton(QStringLiteral("itemno"))->click();
        EXPECT_EQ(w->filterText(QStringLiteral("itemno")), QLatin1String(c.item));
        // Picking a product refills the colour/size window's size and colour lists from that
        // product's variants, with no size chosen. The batch window has no size control at all.
        if (c.kind == VariantMovementReport::Kind::ColourSize) {
            EXPECT_EQ(itemsOf(w->filterControl(QStringLiteral("size"))), (QStringList{"L", "M"}));
            EXPECT_EQ(itemsOf(w->filterControl(QStringLiteral("colour"))), (QStringList{"紅", "藍"}));
            EXPECT_EQ(w->filterText(QStringLiteral("size")), QString());
        } else {
            EXPECT_EQ(w->filterControl(QStringLiteral("size")), nullptr);
        }
        EXPECT_FALSE(w->workbookButton()->isEnabled());
        EXPECT_EQ(w->csvButton(), nullptr);
        w->setFilterText(QStringLiteral("date1"), QStringLiteral("2024/05/01"));
        script->clear();
        w->queryButton()->click();
        EXPECT_EQ(lastText(), QStringLiteral("是否要列印?"));
        EXPECT_EQ(
            QStringLiteral("%1 %2 %3").arg(w->openingBox()->text(), w->movementBox()->text(), w->closingBox()->text()),
            QLatin1String(c.totals));
        EXPECT_EQ(w->reportValue(QStringLiteral("num3")), QVariant(QString::fromUtf8(c.totals).section(u' ', 2)));
        // opened gathers the paths the window opens. It is cleared so the export below must open
        // exactly one file.
        opened.clear();
        w->workbookButton()->click();
        ASSERT_EQ(opened.size(), 1);
        EXPECT_TRUE(opened.first().endsWith(QString::fromUtf8(c.workbook))) << opened.first().toStdString();
        const QString text = workbookText(opened.first());
        EXPECT_TRUE(text.contains(QLatin1String(c.line))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.totals).section(u' ', 2))) << text.toStdString();
        // Closing every subwindow lets the next case open its window afresh.
        form.mdiArea()->closeAllSubWindows();
    }
}

// The serial query never asks to print. In stock mode it disables printing, both exports and
// opening a document. History enables the exports and opening a document but still not printing.
TEST_P(StockReportWindowsTest, SerialQueryExportsAndOpensOnlyAfterTheHistory)
{
    MainWindow form;
    form.resize(1280, 900);
    const QString grantSql = QStringLiteral(
        "insert into acctright (comp, user_no, u_prog, u_view, u_add, u_delete, u_save, u_ptint, u_lock, u_cost)"
        " values (?, 'tester', ?, 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y')");
    // These inserts grant the tester every right on E11, D01 and D03, the query's program code and
    // the two codes used by the editors opened below.
    for (const char *code : {"E11", "D01", "D03"})
        exec(grantSql, {kReportComp, QLatin1String(code)});
    quelt::WindowRequest request;
    request.name = QStringLiteral("stocklist11");
    request.programCode = QStringLiteral("E11");
    auto *w = dynamic_cast<SerialQueryReport *>(form.openWindow(request));
    ASSERT_NE(w, nullptr);
    w->setFilterText(QStringLiteral("itemno"), QStringLiteral("A001"));
    script->clear();
    w->queryButton()->click();
    EXPECT_TRUE(script->messages().empty()); // never asks to print
    EXPECT_EQ(qtest::valuesOf(*w->rows(), "P02"), (QStringList{"SN2", "SN3", "SN4"}));
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{w->toolbar()->printButton(), w->workbookButton(),
                                                                       w->csvButton(), w->openDocumentButton()})
        EXPECT_FALSE(b->isEnabled());
    // Column 2 is the P03 column, hidden outside history mode.
    EXPECT_TRUE(w->grid()->isColumnHidden(2));

    w->setFilterText(QStringLiteral("serial"), QStringLiteral("SN1"));
    w->historyButton()->click();
    EXPECT_TRUE(script->messages().empty());
    EXPECT_EQ(qtest::valuesOf(*w->rows(), "P03"), (QStringList{"P1", "S1"}));
    EXPECT_FALSE(w->toolbar()->printButton()->isEnabled());
    for (QAbstractButton *b :
         std::initializer_list<QAbstractButton *>{w->workbookButton(), w->csvButton(), w->openDocumentButton()})
        EXPECT_TRUE(b->isEnabled());
    EXPECT_FALSE(w->grid()->isColumnHidden(6));
    w->workbookButton()->click();
    qoffice::Sheet sheet;
    ASSERT_TRUE(qoffice::readSheet(w->workbookPath(), QStringLiteral("Sheet1"), &sheet).ok);
    // Row 1 of the sheet holds the titles. Rows 2 and 3 hold the two SN1 movements, with the party
    // name in column 5 and the serial in column 7.
    EXPECT_EQ(sheet.text(1, 2), QStringLiteral("單據類別"));
    EXPECT_EQ(sheet.text(2, 5), QStringLiteral("供應商甲"));
    EXPECT_EQ(sheet.text(3, 7), QStringLiteral("SN1"));

    // The purchase opens in its editor.
    w->openDocumentButton()->click();
    QWidget *purchase = form.findChildWindow(QStringLiteral("stock_3"));
    ASSERT_NE(purchase, nullptr);
    // The sale editor already open on another document is brought forward unchanged.
    quelt::WindowRequest sale;
    sale.name = QStringLiteral("stock");
    sale.programCode = QStringLiteral("D01");
    sale.stockType = QStringLiteral("銷貨");
    sale.stockNo = QStringLiteral("S9");
    QWidget *saleEditor = form.openWindow(sale);
    ASSERT_NE(saleEditor, nullptr);
    // The child count is taken with the sale editor already open, so that reopening it later can
    // be checked to create no window.
    const int children = form.childCount();
    main_stock_no.clear();
    form.mdiArea()->setActiveSubWindow(qui::subWindowOf(w));
    // S1 is a sale, so opening it must reuse the editor that already shows S9: no question is
    // asked, it is activated, and main_stock_no stays empty.
    ASSERT_TRUE(w->rows()->locate(QStringLiteral("P03"), {QStringLiteral("S1")}));
    script->clear();
    w->openDocumentButton()->click();
    EXPECT_TRUE(script->messages().empty()); // no question about replacing
    EXPECT_EQ(form.childCount(), children);
    EXPECT_EQ(form.findChildWindow(QStringLiteral("stock")), saleEditor);
    EXPECT_EQ(form.mdiArea()->activeSubWindow(), qui::subWindowOf(saleEditor));
    EXPECT_EQ(main_stock_no, QString());

    // A kind outside the table opens nothing.
    w->setFilterText(QStringLiteral("itemno"), QStringLiteral("A002"));
    w->setFilterText(QStringLiteral("serial"), QString());
    w->historyButton()->click();
    // A002's only history row is a stock adjustment. Its kind is outside the table of editors, so
    // opening it adds no child window.
    ASSERT_EQ(qtest::valuesOf(*w->rows(), "P02"), QStringList{"庫存調整"});
    w->openDocumentButton()->click();
    EXPECT_EQ(form.childCount(), children);
    form.mdiArea()->closeAllSubWindows();
}

// The history's sheet keeps party name, product number and serial number
// (E to G) as text: digits with leading zeros stay as typed.
TEST_P(StockReportWindowsTest, TheSerialHistorySheetKeepsNameProductAndSerialAsText)
{
    // The party name, product number and serial are digit strings with leading zeros. Columns 5 to
    // 7 of the exported row must be string cells that keep those zeros.
    header(QStringLiteral("進貨"), QStringLiteral("P7"), QStringLiteral("V09"), QStringLiteral("0202"),
           QStringLiteral("總倉"));
    serial(QStringLiteral("進貨"), QStringLiteral("P7"), QStringLiteral("2024/05/10"), QStringLiteral("0303"),
           QStringLiteral("000123"), QStringLiteral("總倉"), 1);
    // The window is built on its own, without MainWindow.
    SerialQueryReport w;
    w.setFilterText(QStringLiteral("itemno"), QStringLiteral("0303"));
    w.historyButton()->click();
    ASSERT_EQ(qtest::valuesOf(*w.rows(), "P07"), QStringList{"000123"});
    w.workbookButton()->click();
    qoffice::Sheet sheet;
    ASSERT_TRUE(qoffice::readSheet(w.workbookPath(), QStringLiteral("Sheet1"), &sheet).ok);
    for (int column : {5, 6, 7})
        EXPECT_EQ(sheet.value(2, column).typeId(), QMetaType::QString) << column;
    EXPECT_EQ(sheet.text(2, 5), QStringLiteral("0202"));
    EXPECT_EQ(sheet.text(2, 6), QStringLiteral("0303"));
    EXPECT_EQ(sheet.text(2, 7), QStringLiteral("000123"));
}

// Each window is built while main_u_cost is false and queried after it is set back to true. Either
// way the cost column must be visible and exported, giving costColumn + 1 columns in the sheet.
// The first cell is the first product each report lists.
TEST_P(StockReportWindowsTest, BatchStockAndLedgerShowTheCostWithoutTheCostRight)
{
    const struct {
        const char *name;
        int costColumn, exported;
    } cases[] = {{"stocklist10", 6, 7}, {"stocklist6", 7, 8}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        main_u_cost = false;
        std::unique_ptr<ReportWindow> w;
        if (QLatin1String(c.name) == QLatin1String("stocklist10"))
            w = std::make_unique<BatchStockReport>();
        else
            w = std::make_unique<StockLedgerReport>();
        main_u_cost = true;
        w->setFilterText(QStringLiteral("date1"), QStringLiteral("2024/05/01"));
        w->queryButton()->click();
        EXPECT_FALSE(w->grid()->isColumnHidden(c.costColumn));
        w->workbookButton()->click();
        qoffice::Sheet sheet;
        ASSERT_TRUE(qoffice::readSheet(w->workbookPath(), QStringLiteral("Sheet1"), &sheet).ok);
        EXPECT_EQ(sheet.columnCount, c.exported);
        EXPECT_EQ(sheet.text(2, 1), QString::fromUtf8(c.costColumn == 6 ? "A002" : "0070"));
    }
}

// TEST_P suites run only once instantiated, and this line supplies the parameters for
// StockReportWindowsTest.
QUELT_INSTANTIATE_ENGINES(StockReportWindowsTest);

} // namespace
