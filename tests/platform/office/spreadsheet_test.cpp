/*
 * Checks the spreadsheet helpers from the outside. File names and column ranges are checked first.
 * A workbook is written with exportSheet and read back cell by cell with sheetNames and readSheet.
 * Progress callbacks report, and can stop, long reads and exports. A spreadsheet program's Excel
 * 97 fixture is read, and files that cannot be opened must be refused. Every call answers with a
 * qoffice::Result, and the tests check its ok, cancelled and error fields together, so a stop and
 * a failure stay apart. Files are written under qtest::tempDir(); the fixture is read from the
 * QUELT_OFFICE_TEST_DATA folder.
 */
#include <gtest/gtest.h>

#include "platform/office/sheetreader.h"
#include "platform/office/xlsxwriter.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include "support/testdb.h"

namespace {

// spreadsheetFileName appends "x" to an ".xls" ending of any case, so "a.XLS" becomes "a.XLSx",
// and a name already ending in ".xlsx" comes back unchanged.
TEST(Spreadsheet, FileNamesAndRanges)
{
    EXPECT_EQ(qoffice::spreadsheetFileName(QStringLiteral("/temp/匯出檔案.xls")),
              QStringLiteral("/temp/匯出檔案.xlsx"));
    EXPECT_EQ(qoffice::spreadsheetFileName(QStringLiteral("a.XLS")), QStringLiteral("a.XLSx"));
    EXPECT_EQ(qoffice::spreadsheetFileName(QStringLiteral("a.xlsx")), QStringLiteral("a.xlsx"));

    // Each case gives a range text, whether parseColumnRange accepts it, and the 1-based first and
    // last columns it should yield.
    struct Range {
        const char *text;
        bool ok;
        int first;
        int last;
    } ranges[] = {{"A:B", true, 1, 2}, {"E:F", true, 5, 6}, {"D", true, 4, 4},     {"AA:AB", true, 27, 28},
                  {"B:A", true, 1, 2}, {"", false, 0, 0},   {"A1:B2", false, 0, 0}};
    for (const Range &r : ranges) {
        SCOPED_TRACE(r.text);
        // Both outputs start at zero and are only compared when the parse is expected to succeed,
        // so a refused range may leave them in any state.
        int first = 0;
        int last = 0;
        EXPECT_EQ(qoffice::parseColumnRange(QString::fromUtf8(r.text), &first, &last), r.ok);
        if (r.ok) {
            EXPECT_EQ(first, r.first);
            EXPECT_EQ(last, r.last);
        }
    }

    // Accepted texts include zero, a negative and a fraction. The refused ones show that leading
    // zeros, a trailing zero after the point, grouping, an exponent, "-0", a leading space, an
    // empty text and a date are all kept out.
    const char *numbers[] = {"0", "12", "-3.5", "0.25", "150.5"};
    for (const char *n : numbers)
        EXPECT_TRUE(qoffice::isPlainNumber(QString::fromUtf8(n))) << n;
    const char *texts[] = {"007", "1,000", "1e3", "1.50", "12a", "", "-0", " 1", "2024/01/05"};
    for (const char *t : texts)
        EXPECT_FALSE(qoffice::isPlainNumber(QString::fromUtf8(t))) << t;
}

// Writes a header and two data rows with A:B named as the text columns, then reads the workbook
// back and compares cell by cell.
TEST(Spreadsheet, WrittenWorkbookReadsBackCellByCell)
{
    const QString path = QDir(qtest::tempDir()).filePath(QStringLiteral("客戶廠商資料.xlsx"));
    const QStringList header = {QStringLiteral("編號"), QStringLiteral("名稱"), QStringLiteral("單價"),
                                QStringLiteral("電話"), QStringLiteral("數量")};
    const QList<QStringList> rows = {
        {QStringLiteral("007"), QStringLiteral("許功蓋企業社"), QStringLiteral("150.5"), QStringLiteral("02-2345"),
         QStringLiteral("12")},
        {QStringLiteral("0100"), QStringLiteral("第二家"), QStringLiteral("1.50"), QString(), QStringLiteral("-3")},
    };
    int calls = 0;
    // The progress callback gets (done, total) and returning true lets the export go on; it must
    // be called once per data row with a total of 2.
    ASSERT_TRUE(qoffice::exportSheet(path, header, rows, QStringLiteral("A:B"), [&](int, int total) {
                    ++calls;
                    EXPECT_EQ(total, 2);
                    return true;
                }).ok);
    EXPECT_EQ(calls, 2);

    QStringList names;
    // The written workbook has one sheet, "Sheet1", and readSheet finds it under "sheet1", so
    // sheet names are matched without regard to case.
    ASSERT_TRUE(qoffice::sheetNames(path, &names).ok);
    EXPECT_EQ(names, QStringList{QStringLiteral("Sheet1")});

    qoffice::Sheet sheet;
    ASSERT_TRUE(qoffice::readSheet(path, QStringLiteral("sheet1"), &sheet).ok);
    // rowCount includes the header row, 1 + 2 = 3, and columnCount is the header's width of 5.
    EXPECT_EQ(sheet.rowCount(), 3);
    EXPECT_EQ(sheet.columnCount, 5);
    for (int c = 0; c < header.size(); ++c)
        EXPECT_EQ(sheet.text(1, c + 1), header.at(c));
    // Codes in the text columns keep their zeros; plain numbers elsewhere
    // are numbers; "1.50" would lose its zero as a number and stays text.
    EXPECT_EQ(sheet.value(2, 1), QVariant(QStringLiteral("007")));
    EXPECT_EQ(sheet.value(2, 2), QVariant(QStringLiteral("許功蓋企業社")));
    EXPECT_EQ(sheet.value(2, 3), QVariant(150.5));
    EXPECT_EQ(sheet.value(2, 4), QVariant(QStringLiteral("02-2345")));
    EXPECT_EQ(sheet.value(2, 5), QVariant(12.0));
    EXPECT_EQ(sheet.text(3, 1), QStringLiteral("0100"));
    EXPECT_EQ(sheet.text(3, 3), QStringLiteral("1.50"));
    // The empty QString in the second data row leaves its cell with no value at all, so value()
    // returns an invalid QVariant rather than an empty string.
    EXPECT_FALSE(sheet.value(3, 4).isValid());
    EXPECT_EQ(sheet.text(3, 5), QStringLiteral("-3"));
    // columnOf returns the 1-based column of a header text, or 0 when no header matches. text()
    // outside the sheet returns an empty string instead of failing.
    EXPECT_EQ(sheet.columnOf(QStringLiteral("單價")), 3);
    EXPECT_EQ(sheet.columnOf(QStringLiteral("訂單編號")), 0);
    EXPECT_EQ(sheet.text(99, 99), QString());
}

// 250 data rows plus the header make 251 sheet rows. The callback is seen only with done at 100
// and at 200, so progress is reported in steps of 100 rows, not once per row.
TEST(Spreadsheet, LongReadsReportProgressAndStop)
{
    const QString path = QDir(qtest::tempDir()).filePath(QStringLiteral("big.xlsx"));
    QList<QStringList> rows;
    for (int i = 0; i < 250; ++i)
        rows.append({QString::number(i), QStringLiteral("品名%1").arg(i)});
    ASSERT_TRUE(qoffice::exportSheet(path, {QStringLiteral("編號"), QStringLiteral("名稱")}, rows).ok);

    QList<int> seen;
    qoffice::Sheet sheet;
    ASSERT_TRUE(qoffice::readSheet(path, QString(), &sheet, [&](int done, int) {
                    seen.append(done);
                    return true;
                }).ok);
    EXPECT_EQ(seen, (QList<int>{100, 200}));
    EXPECT_EQ(sheet.rowCount(), 251);
    EXPECT_EQ(sheet.text(251, 2), QStringLiteral("品名249"));

    // A callback that answers false ends the read as cancelled; the sheet's contents after the
    // stop are not checked.
    const qoffice::Result stopped = qoffice::readSheet(path, QString(), &sheet, [](int, int) { return false; });
    EXPECT_TRUE(stopped.cancelled);
}

// Stopping at the first progress call must leave neither the target file nor its ".part" file
// behind.
TEST(Spreadsheet, StoppedOrFailedExportLeavesNoFile)
{
    const QString path = QDir(qtest::tempDir()).filePath(QStringLiteral("stopped.xlsx"));
    const qoffice::Result r =
        qoffice::exportSheet(path, {QStringLiteral("a")}, {{QStringLiteral("1")}, {QStringLiteral("2")}}, QString(),
                             [](int, int) { return false; });
    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));

    // A folder that is not there (the temp folder missing) is reported.
    const qoffice::Result missing = qoffice::exportSheet(
        QDir(qtest::tempDir()).filePath(QStringLiteral("temp/匯出檔案.xlsx")), {QStringLiteral("a")}, {});
    // Writing into a folder that does not exist is a failure, not a cancellation, and its message
    // names the file.
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.cancelled);
    EXPECT_TRUE(missing.error.contains(QStringLiteral("匯出檔案.xlsx"))) << qPrintable(missing.error);
}

// The fixture was saved in the Excel 97 format by a spreadsheet program.
TEST(Spreadsheet, ReadsAnXlsWorkbook)
{
    const QString path = QStringLiteral(QUELT_OFFICE_TEST_DATA "/orders.xls");
    QStringList names;
    // The fixture holds two sheets, and the second name is not ASCII, so names are read in full
    // from the Excel 97 format.
    ASSERT_TRUE(qoffice::sheetNames(path, &names).ok);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Sheet1"), QStringLiteral("備註")}));

    qoffice::Sheet sheet;
    const qoffice::Result r = qoffice::readSheet(path, QStringLiteral("sheet1"), &sheet);
    ASSERT_TRUE(r.ok) << qPrintable(r.error);
    ASSERT_EQ(sheet.rowCount(), 3);
    // Columns are found by their header text, so the checks do not depend on the fixture's column
    // order; 0 means a header was not found, and the ASSERT stops the test before any text(…, 0)
    // lookup.
    const int order = sheet.columnOf(QStringLiteral("訂單編號"));
    const int item = sheet.columnOf(QStringLiteral("產品編號"));
    const int qty = sheet.columnOf(QStringLiteral("數量"));
    const int price = sheet.columnOf(QStringLiteral("單價"));
    const int date = sheet.columnOf(QStringLiteral("出貨日期"));
    const int name = sheet.columnOf(QStringLiteral("收件人姓名"));
    ASSERT_TRUE(order && item && qty && price && date && name);
    EXPECT_EQ(sheet.text(2, order), QStringLiteral("A0001"));
    EXPECT_EQ(sheet.text(2, item), QStringLiteral("007"));
    // The quantity reads as a number and the ship date as a QDate, while text() renders that date
    // as "2024/01/05" and the price as "150.5".
    EXPECT_EQ(sheet.value(2, qty), QVariant(2.0));
    EXPECT_EQ(sheet.text(2, price), QStringLiteral("150.5"));
    EXPECT_EQ(sheet.value(2, date), QVariant(QDate(2024, 1, 5)));
    EXPECT_EQ(sheet.text(2, date), QStringLiteral("2024/01/05"));
    EXPECT_EQ(sheet.text(2, name), QStringLiteral("王小明"));
    EXPECT_EQ(sheet.text(3, name), QStringLiteral("陳許功"));
    EXPECT_EQ(sheet.text(3, item), QStringLiteral("B-12"));

    qoffice::Sheet notes;
    ASSERT_TRUE(qoffice::readSheet(path, QStringLiteral("備註"), &notes).ok);
    EXPECT_EQ(notes.text(1, 1), QStringLiteral("測試用"));
}

// A missing file, a comma-separated text file named ".xls", and a sheet the workbook does not have
// are three failures that must all start with the same "cannot open file" text.
TEST(Spreadsheet, BadFilesGiveAClearMessage)
{
    const QString dir = qtest::tempDir();
    const QString text = QDir(dir).filePath(QStringLiteral("not-a-book.xls"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("訂單編號,數量\n");
    f.close();
    struct Case {
        const char *name;
        QString path;
        QString sheet;
    } cases[] = {
        {"missing file", QDir(dir).filePath(QStringLiteral("none.xlsx")), QString()},
        {"not a workbook", text, QString()},
        {"no such sheet", QStringLiteral(QUELT_OFFICE_TEST_DATA "/orders.xls"), QStringLiteral("工作表9")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qoffice::Sheet sheet;
        const qoffice::Result r = qoffice::readSheet(c.path, c.sheet, &sheet);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.startsWith(QStringLiteral("無法開啟檔案"))) << qPrintable(r.error);
    }
}

} // namespace
