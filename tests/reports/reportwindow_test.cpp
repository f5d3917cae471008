// The report frame as a user meets it, driven offscreen on the stock
// reports: defaults and date modes, the query and its print question, the
// preview and printing, the designer behind the title, the exports read
// back, the cost right and a refused filter. Later reports test only what
// they add.

#include "reportfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>

#include "common/globals.h"
#include "platform/office/csv.h"
#include "platform/office/sheetreader.h"
#include "platform/report/designer.h"
#include "platform/report/export.h"
#include "platform/report/preview.h"
#include "platform/sys/clock.h"
#include "reports/stockmovementreport.h"
#include "reports/stockonhandreport.h"
#include "shell/mainwindow.h"
#include "shell/outputfile.h"

namespace {

class ReportWindowTest : public ReportTest {
protected:
    static QStringList sheetRow(const qoffice::Sheet &sheet, int row, int columns)
    {
        QStringList values;
        for (int c = 1; c <= columns; ++c)
            values << sheet.text(row, c);
        return values;
    }
};

// A movement report just built shows the blank mask as its from-date and the fixed today
// 2024/05/17 as its to-date. Until a query has run, print, the editing buttons, search and both
// exports stay disabled, and there are no rows.
TEST_P(ReportWindowTest, OpensWithItsDefaultsAndOnlyTheDoor)
{
    StockMovementReport w;
    EXPECT_EQ(w.objectName(), QStringLiteral("stocklist"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("庫存異動"));
    EXPECT_EQ(w.title()->text(), QStringLiteral("庫存異動查詢"));
    EXPECT_EQ(w.filterText(QStringLiteral("date1")), QStringLiteral("    /  /  "));
    EXPECT_EQ(w.filterText(QStringLiteral("date2")), QStringLiteral("2024/05/17"));
    EXPECT_EQ(w.filterText(QStringLiteral("store")), QString());
    // Each of these buttons depends on a query or an editing right, so none can be enabled on a
    // window that has not queried yet.
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{
             w.toolbar()->printButton(), w.toolbar()->addButton(), w.toolbar()->deleteButton(),
             w.toolbar()->saveButton(), w.toolbar()->cancelButton(), w.toolbar()->searchButton(), w.workbookButton(),
             w.csvButton()})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(w.toolbar()->exitButton()->isEnabled());
    EXPECT_EQ(w.rows(), nullptr);
}

// Each case builds a definition with a single date filter and a run that only records its input,
// so the test sees exactly what the frame hands to a run for a blank date.
TEST_P(ReportWindowTest, BlankDatesByMode)
{
    const struct {
        const char *name;
        quelt::FilterRole role;
        bool always;
        const char *blank;
        const char *bound; // what the run sees as the date
    } cases[] = {
        {"a blank date sets no bound", quelt::FilterRole::DateTo, false, "    /  /  ", ""},
        {"an always applied date compares its blank text", quelt::FilterRole::DateTo, true, "    /  /  ", "    /  /  "},
        {"a blank month", quelt::FilterRole::Month, false, "    /  ", ""},
    };
    // A DateTo filter left blank sets no bound. With applyAlways() the mask text "    /  /  "
    // itself becomes dateTo. A blank Month shows the shorter mask "    /  " and sets no bound.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        quelt::ReportDefinition d;
        d.name = QStringLiteral("probe");
        quelt::ReportFilter date(c.role, QStringLiteral("日期"), QStringLiteral("day"));
        if (c.always)
            date.applyAlways();
        d.filters = {date};
        quelt::ReportInput seen;
        // Capturing `seen` by reference keeps the input after the run returns. The empty
        // ReportResult is enough for query() to report success here.
        d.run = [&seen](qdb::Connection &, const quelt::ReportInput &in, qdb::Dataset &) {
            seen = in;
            return quelt::ReportResult();
        };
        ReportWindow w(d);
        EXPECT_EQ(w.filterText(QStringLiteral("day")), QString::fromUtf8(c.blank));
        ASSERT_TRUE(w.query());
        // The raw filter text still reaches the run under its key, even when no bound is derived
        // from it.
        EXPECT_EQ(seen.text(QStringLiteral("day")), QString::fromUtf8(c.blank));
        EXPECT_EQ(seen.filter.dateTo, QString::fromUtf8(c.bound));
    }
}

// From 2024/05/01 the query lists S1, P2 and S2 in that order and shows them in the grid. It then
// asks whether to print, with No as the default. With no answer scripted, no preview opens.
TEST_P(ReportWindowTest, QueryShowsTheRowsAndAsksToPrintWithNoTheDefault)
{
    StockMovementReport w;
    w.setFilterText(QStringLiteral("date1"), QStringLiteral("2024/05/01"));
    w.queryButton()->click();
    ASSERT_NE(w.rows(), nullptr);
    EXPECT_EQ(w.grid()->dataset(), w.rows());
    EXPECT_EQ(qtest::valuesOf(*w.rows(), "stock_no"),
              (QStringList{QStringLiteral("S1"), QStringLiteral("P2"), QStringLiteral("S2")}));
    // The print question is the last message recorded after the query.
    ASSERT_FALSE(script->messages().empty());
    const qui::MessageRecord &question = script->messages().back();
    EXPECT_EQ(question.text, QStringLiteral("是否要列印?"));
    EXPECT_EQ(question.caption, QStringLiteral("列印確認"));
    EXPECT_EQ(question.defaultButton, QMessageBox::No);
    EXPECT_EQ(script->modalCount(), 0); // No: no preview
    // A successful query enables print and both exports.
    for (QAbstractButton *b :
         std::initializer_list<QAbstractButton *>{w.toolbar()->printButton(), w.workbookButton(), w.csvButton()})
        EXPECT_TRUE(b->isEnabled());
}

// Answering Yes opens the preview as a modal dialog. The hook records its page count and triggers
// its PDF action. The save hook captures the proposed file name and returns an empty path, as if
// the file dialog were cancelled.
TEST_P(ReportWindowTest, MovementReportPrintsProductsWithTheirMovements)
{
    StockMovementReport w;
    w.setFilterText(QStringLiteral("date1"), QStringLiteral("2024/05/01"));
    script->answer(QMessageBox::Yes);
    QString previewed, proposed;
    script->onModal([&previewed, &proposed](QDialog &dialog) {
        previewed = QString::number(static_cast<qrep::PreviewWindow &>(dialog).pageCount());
        // Its PDF export proposes the report's title, not the layout's file name.
        qrep::setSaveFileHook([&proposed](QWidget *, const QString &suggested, const QString &) {
            proposed = suggested;
            return QString(); // the user leaves the file dialog
        });
        for (QAction *action : dialog.findChildren<QAction *>())
            if (action->text() == QStringLiteral("PDF 檔"))
                action->trigger();
        // The hook is cleared before the dialog closes, so a later save in the same process cannot
        // reach a lambda that refers to this test's locals.
        qrep::setSaveFileHook({});
        return 0;
    });
    w.queryButton()->click();
    EXPECT_EQ(previewed, QStringLiteral("1"));
    EXPECT_EQ(proposed, QStringLiteral("庫存異動查詢.pdf"));
    // The first page must carry the company's full name, A001 with its name, the opening balance
    // of 10 and the period's movements: S1 at -3, P2 at 2.5, and A002 with S2. It must also show
    // the from-date.
    const QString text = w.report().document().pages.value(0).text();
    for (const char *expected :
         {"測試股份有限公司", "A001", "螺絲", "上期結存", "10", "S1", "-3", "P2", "2.5", "A002", "S2", "2024/05/01"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_FALSE(text.contains(QStringLiteral("P1"))); // before the period: only in the opening
    // The fixture's printer writes to printedPdf. A size over 1000 bytes shows that a page was
    // really rendered, not just an empty file.
    ASSERT_TRUE(w.report().print(&w));
    EXPECT_TRUE(QFile::exists(printedPdf));
    EXPECT_GT(QFile(printedPdf).size(), 1000);
}

// Quantities written into text columns stand right like every number;
// codes and names stay left.
TEST_P(ReportWindowTest, NumbersStandRightAndCodesLeft)
{
    // Only the first row's alignment is read. Columns whose titles are not checked here are passed
    // over.
    StockOnHandReport onHand(StockOnHandReport::Kind::ByProduct);
    onHand.queryButton()->click();
    ASSERT_NE(onHand.rows(), nullptr);
    ASSERT_FALSE(onHand.rows()->isEmpty());
    const QAbstractItemModel *model = onHand.grid()->model();
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString title = model->headerData(column, Qt::Horizontal).toString();
        const int align = model->index(0, column).data(Qt::TextAlignmentRole).toInt();
        SCOPED_TRACE(title.toStdString());
        if (title == QStringLiteral("庫存數量")) {
            EXPECT_TRUE(align & Qt::AlignRight);
        } else if (title == QStringLiteral("產品編號") || title == QStringLiteral("產品名稱")) {
            EXPECT_TRUE(align & Qt::AlignLeft);
        }
    }
}

// Releasing the left button on the title opens the report's layout in the designer. The movement
// report uses list1.frf and the by-product stock-on-hand report uses list2.frf.
TEST_P(ReportWindowTest, TitleOpensTheLayoutInTheDesigner)
{
    const struct {
        bool movement;
        const char *layout;
    } cases[] = {{true, "list1.frf"}, {false, "list2.frf"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.layout);
        // Both report types are held as ReportWindow, so the same steps run for each case.
        std::unique_ptr<ReportWindow> w;
        if (c.movement)
            w = std::make_unique<StockMovementReport>();
        else
            w = std::make_unique<StockOnHandReport>(StockOnHandReport::Kind::ByProduct);
        QString designed;
        script->onModal([&designed](QDialog &dialog) {
            // Only the file name is compared, because the layout sits in the fixture's scratch
            // folder.
            designed = QFileInfo(static_cast<qrep::DesignerWindow &>(dialog).path()).fileName();
            return 0;
        });
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(w->title(), &release);
        EXPECT_EQ(designed, QString::fromUtf8(c.layout));
    }
}

// With the zero filter set to 1, the workbook holds the header plus five rows. The cell text must
// keep the leading zeros of 0070 and the comma in 大,小.
TEST_P(ReportWindowTest, ExportsReadBackWithLeadingZerosAndCommas)
{
    StockOnHandReport w(StockOnHandReport::Kind::ByProduct);
    w.setFilterText(QStringLiteral("zero"), QStringLiteral("1"));
    w.queryButton()->click();
    // Clearing the recorded messages drops the print question, so lastText() and lastCaption()
    // refer to the export's message.
    script->clear();
    w.workbookButton()->click();
    // The file is named by the report title and the fixed clock, 20240517-090000. It goes to the
    // temp folder and is handed to the desktop recorder.
    EXPECT_EQ(lastText(), quelt::exportDoneText(w.workbookPath()));
    EXPECT_EQ(lastCaption(), QStringLiteral("資料輸出發送"));
    EXPECT_EQ(opened, QStringList{w.workbookPath()});
    EXPECT_TRUE(w.workbookPath().endsWith(QStringLiteral("/temp/庫存現量查詢_20240517-090000.xlsx")));
    qoffice::Sheet sheet;
    ASSERT_TRUE(qoffice::readSheet(w.workbookPath(), QStringLiteral("Sheet1"), &sheet).ok);
    ASSERT_EQ(sheet.rowCount(), 6);
    EXPECT_EQ(sheetRow(sheet, 1, 9),
              (QStringList{QStringLiteral("產品編號"), QStringLiteral("產品名稱"), QStringLiteral("產品大類"),
                           QStringLiteral("顏色"), QStringLiteral("尺寸"), QStringLiteral("庫存數量"),
                           QStringLiteral("單位"), QStringLiteral("安全存量"), QStringLiteral("標準成本")}));
    EXPECT_EQ(sheet.text(2, 1), QStringLiteral("0070"));
    EXPECT_EQ(sheet.text(5, 2), QStringLiteral("大,小"));

    w.csvButton()->click();
    EXPECT_EQ(opened.last(), w.csvPath());
    EXPECT_TRUE(w.csvPath().endsWith(QStringLiteral("/temp/庫存現量查詢_20240517-090000.csv")));
    QList<QStringList> rows;
    // The CSV is written in Big5, so it is read back with that encoding.
    qoffice::CsvOptions big5;
    big5.encoding = qoffice::Encoding::Big5;
    ASSERT_TRUE(qoffice::readCsv(w.csvPath(), &rows, big5).ok);
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0].size(), 10); // nine values, each followed by a comma
    EXPECT_EQ(rows[1].value(0), QStringLiteral("0070"));
    // B001's class is empty, yet its comma-bearing name still stays in one field.
    EXPECT_EQ(rows[4].mid(0, 3), (QStringList{QStringLiteral("B001"), QStringLiteral("大,小"), QString()}));
    QFile raw(w.csvPath());
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    // Each line ends with a comma before CRLF, and the file has no UTF-8 byte order mark.
    EXPECT_TRUE(bytes.contains(",\r\n"));
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
}

// Two reports exported one after the other, and one report exported again a
// minute later: each workbook stays, named by its report and its time.
TEST_P(ReportWindowTest, EachExportKeepsItsOwnFileAndSaysWhereItWent)
{
    // Two windows are queried first, so their exports interleave with no query between them.
    StockOnHandReport onHand(StockOnHandReport::Kind::ByProduct);
    onHand.queryButton()->click();
    StockMovementReport movements;
    movements.setFilterText(QStringLiteral("date1"), QStringLiteral("2024/05/01"));
    movements.queryButton()->click();

    onHand.workbookButton()->click();
    const QString onHandFile = onHand.workbookPath();
    movements.workbookButton()->click();
    const QString movementsFile = movements.workbookPath();
    // The done message is "轉檔完成!", then the path in native separators, then the prompt to open the
    // file.
    EXPECT_EQ(lastText(), QStringLiteral("轉檔完成!\n") + QDir::toNativeSeparators(movementsFile)
                              + QStringLiteral("\n按確定後開啟此檔案。"));
    // Moving the fixed clock one minute changes the stamp from 090000 to 090100. The second
    // on-hand workbook therefore gets a new name instead of replacing the first.
    qsys::setFixedNow(QDateTime(QDate(2024, 5, 17), QTime(9, 1)));
    onHand.workbookButton()->click();
    movements.csvButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("轉檔完成!\n") + QDir::toNativeSeparators(movements.csvPath())
                              + QStringLiteral("\n按確定後開啟此檔案。"));

    // These are four distinct names: two reports at 09:00, then the same two reports at 09:01, the
    // last one as CSV.
    const QStringList expected{
        QStringLiteral("庫存現量查詢_20240517-090000.xlsx"), QStringLiteral("庫存異動查詢_20240517-090000.xlsx"),
        QStringLiteral("庫存現量查詢_20240517-090100.xlsx"), QStringLiteral("庫存異動查詢_20240517-090100.csv")};
    EXPECT_EQ(QFileInfo(onHandFile).fileName(), expected[0]);
    EXPECT_EQ(QFileInfo(movementsFile).fileName(), expected[1]);
    EXPECT_EQ(opened.size(), 4);
    for (const QString &name : expected) {
        SCOPED_TRACE(name.toStdString());
        // Every file is still on disk in the output folder, and each one was opened, four in all.
        EXPECT_TRUE(QFileInfo::exists(quelt::outputFilePath(name)));
    }
    qoffice::Sheet sheet;
    ASSERT_TRUE(qoffice::readSheet(onHandFile, QStringLiteral("Sheet1"), &sheet).ok);
    EXPECT_EQ(sheet.text(1, 1), QStringLiteral("產品編號")); // the stock-on-hand workbook, still whole
}

// Even with no rows, both exports write the title row. In the by-warehouse header the standard
// cost is the tenth field.
TEST_P(ReportWindowTest, AnEmptyResultExportsTheHeaderOnly)
{
    StockOnHandReport w(StockOnHandReport::Kind::ByWarehouse);
    w.setFilterText(QStringLiteral("itemno1"), QStringLiteral("Z"));
    w.queryButton()->click();
    ASSERT_NE(w.rows(), nullptr);
    EXPECT_TRUE(w.rows()->isEmpty());
    w.workbookButton()->click();
    w.csvButton()->click();
    qoffice::Sheet sheet;
    ASSERT_TRUE(qoffice::readSheet(w.workbookPath(), QStringLiteral("Sheet1"), &sheet).ok);
    EXPECT_EQ(sheet.rowCount(), 1);
    QList<QStringList> rows;
    qoffice::CsvOptions big5;
    big5.encoding = qoffice::Encoding::Big5;
    ASSERT_TRUE(qoffice::readCsv(w.csvPath(), &rows, big5).ok);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(9), QStringLiteral("標準成本"));
}

// The cost column is index 8 in the by-product grid and index 9 in the by-warehouse grid. Without
// the cost right it is hidden and left out of both exports. The CSV keeps one extra empty field
// for the trailing comma.
TEST_P(ReportWindowTest, WithoutTheCostRightTheCostIsHiddenAndNotExported)
{
    const struct {
        StockOnHandReport::Kind kind;
        int column, exported;
    } cases[] = {{StockOnHandReport::Kind::ByProduct, 8, 8}, {StockOnHandReport::Kind::ByWarehouse, 9, 9}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.exported);
        // The window takes the cost right when it is built. The flag is therefore false only
        // during construction and is restored at once for later cases and tests.
        main_u_cost = false;
        StockOnHandReport w(c.kind);
        main_u_cost = true;
        w.queryButton()->click();
        EXPECT_TRUE(w.grid()->isColumnHidden(c.column));
        EXPECT_FALSE(w.grid()->isColumnHidden(0));
        EXPECT_FALSE(w.reportValue(QStringLiteral("u_cost")).toBool());
        w.workbookButton()->click();
        qoffice::Sheet sheet;
        ASSERT_TRUE(qoffice::readSheet(w.workbookPath(), QStringLiteral("Sheet1"), &sheet).ok);
        // Nine headers with cost become eight without it in the by-product sheet, and ten become
        // nine in the by-warehouse sheet.
        EXPECT_EQ(sheet.columnCount, c.exported);
        EXPECT_NE(sheet.text(1, c.exported), QStringLiteral("標準成本"));
        w.csvButton()->click();
        QList<QStringList> rows;
        qoffice::CsvOptions big5;
        big5.encoding = qoffice::Encoding::Big5;
        ASSERT_TRUE(qoffice::readCsv(w.csvPath(), &rows, big5).ok);
        EXPECT_EQ(rows.value(0).size(), c.exported + 1);
    }
}

// Without the colour box, column 3 (colour) is hidden and column 7 (safety stock) is shown.
// Ticking the box swaps the two. The report variables also reflect the box, qfor1 and today's
// date.
TEST_P(ReportWindowTest, ColourAndSizeColumnsFollowTheCheckBox)
{
    StockOnHandReport w(StockOnHandReport::Kind::ByProduct);
    w.queryButton()->click();
    EXPECT_TRUE(w.grid()->isColumnHidden(3));
    EXPECT_FALSE(w.grid()->isColumnHidden(7));
    w.setFilterText(QStringLiteral("pcolor"), QStringLiteral("1"));
    w.queryButton()->click();
    EXPECT_FALSE(w.grid()->isColumnHidden(3));
    EXPECT_TRUE(w.grid()->isColumnHidden(7));
    EXPECT_EQ(w.reportValue(QStringLiteral("pcolor")), QVariant(true));
    EXPECT_EQ(w.reportValue(QStringLiteral("qfor1")), QVariant(QStringLiteral("0")));
    EXPECT_EQ(w.reportValue(QStringLiteral("date1")), QVariant(QStringLiteral("2024/05/17")));
}

// A quantity bound of "-" is refused with a data error. The query stops there: no rows, print
// stays disabled, and no print question follows the error.
TEST_P(ReportWindowTest, ARefusedBoundIsToldAndAsksNothingMore)
{
    StockOnHandReport w(StockOnHandReport::Kind::ByWarehouse);
    w.setFilterText(QStringLiteral("qty1"), QStringLiteral("-"));
    w.queryButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("「-」不是正確的數字，請重新輸入!"));
    EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_EQ(w.rows(), nullptr);
    EXPECT_FALSE(w.toolbar()->printButton()->isEnabled());
}

TEST_P(ReportWindowTest, OpensThroughTheMainWindowWithItsRightsAndOpensAListedDocument)
{
    MainWindow form;
    form.resize(1280, 900);
    // The grant gives view and print, denies add, delete, save and lock, and takes the cost right
    // from the third parameter.
    const QString grant = QStringLiteral(
        "insert into acctright (comp, user_no, u_prog, u_view, u_add, u_delete, u_save, u_ptint, u_lock, u_cost)"
        " values (?, 'tester', ?, 'Y', 'N', 'N', 'N', 'Y', 'N', ?)");
    // E01, the movements, gets the cost right. E02, the stock on hand, does not. D03 is granted as
    // well.
    exec(grant, {kReportComp, QStringLiteral("E01"), QStringLiteral("Y")});
    exec(grant, {kReportComp, QStringLiteral("E02"), QStringLiteral("N")});
    exec(grant, {kReportComp, QStringLiteral("D03"), QStringLiteral("Y")});
    quelt::WindowRequest onHand;
    onHand.name = QStringLiteral("stocklist2");
    onHand.programCode = QStringLiteral("E02");
    // openWindow builds the window by its name and takes its rights from the grant of the program
    // code.
    auto *e02 = dynamic_cast<ReportWindow *>(form.openWindow(onHand));
    ASSERT_NE(e02, nullptr);
    EXPECT_FALSE(e02->rights().cost);
    e02->queryButton()->click();
    // E02 lacks the cost right, so the by-product cost column at index 8 is hidden.
    EXPECT_TRUE(e02->grid()->isColumnHidden(8));

    quelt::WindowRequest movements;
    movements.name = QStringLiteral("stocklist");
    movements.programCode = QStringLiteral("E01");
    auto *e01 = dynamic_cast<ReportWindow *>(form.openWindow(movements));
    ASSERT_NE(e01, nullptr);
    EXPECT_TRUE(e01->rights().cost);
    e01->queryButton()->click();
    // With no from-date the movements start from the earliest line, and the current row is P4. The
    // document button opens that purchase in stock_3 and sets the shared document type.
    ASSERT_EQ(e01->rows()->fieldByName(QStringLiteral("stock_no")).asString(), QStringLiteral("P4"));
    e01->openDocumentButton()->click();
    EXPECT_NE(form.findChildWindow(QStringLiteral("stock_3")), nullptr);
    EXPECT_EQ(main_stock_type, QStringLiteral("進貨"));
}

// Every test above runs once on each engine.
QUELT_INSTANTIATE_ENGINES(ReportWindowTest);

} // namespace
