/*
 * Checks XlsxTemplate, which opens an .xlsx sheet, copies a block of rows further down, fills
 * cells, and saves the result as a new file. makeTemplate builds the template with libxlsxwriter,
 * then rewrites its sheet XML through libzip to add a shared formula filled down three cells. The
 * saved workbook is checked three ways: cell values through readSheet, the raw package XML through
 * zipMember, and, where soffice is found, the values the program computes after converting the
 * file to CSV. The last test checks that open refuses what is not an .xlsx and that save then
 * fails as well.
 */
#include <gtest/gtest.h>

#include "platform/office/csv.h"
#include "platform/office/sheetreader.h"
#include "platform/office/xlsxtemplate.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <xlsxwriter.h>

#include "support/testdb.h"
#include "zipmember.h"

namespace {

// A company's order form: labels, a merged title, a logo, a total formula
// and a print area over the one-page block A1:G50.
QString makeTemplate(const QString &dir)
{
    // A 40 by 20 solid blue PNG is saved next to the template, so the sheet gets a drawing with
    // one picture that the page copy must duplicate.
    const QString logo = QDir(dir).filePath(QStringLiteral("logo.png"));
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    image.save(logo);
    const QString path = QDir(dir).filePath(QStringLiteral("訂單範本.xlsx"));
    // libxlsxwriter counts rows and columns from 0. The merge (0,0)-(0,6) is A1:G1, the labels
    // land in B3 and B11, and the two formulas sit in H32 and H33.
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Sheet1");
    lxw_format *bold = workbook_add_format(wb);
    format_set_bold(bold);
    worksheet_merge_range(ws, 0, 0, 0, 6, "訂 購 單", bold);
    worksheet_write_string(ws, 2, 1, "訂單編號", bold);
    worksheet_write_string(ws, 10, 1, "產品編號", bold);
    // SUM(H12:H28) is relative and must shift with a copied page, while $H$29 is absolute and must
    // not.
    worksheet_write_formula(ws, 31, 7, "=SUM(H12:H28)", nullptr);
    worksheet_write_formula(ws, 32, 7, "=\"小計\"&$H$29", nullptr);
    worksheet_insert_image(ws, 1, 5, QFile::encodeName(logo).constData());
    // Rows 0..49 and columns 0..6 make the print area A1:G50, the one-page block the tests copy.
    worksheet_print_area(ws, 0, 0, 49, 6);
    // workbook_close is what writes the file, so it must happen before the package is reopened
    // with libzip below.
    EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);

    // A line amount filled down I12:I14, stored as a spreadsheet program
    // stores it: one formula that the cells below share.
    QByteArray sheet = zipMember(path, "xl/worksheets/sheet1.xml");
    // The three shared-formula rows are spliced in just before row 32, which keeps the rows in the
    // sheet XML in ascending order. The splice relies on the row-32 element that the SUM formula
    // created.
    const QByteArray shared =
        "<row r=\"12\"><c r=\"I12\"><f t=\"shared\" ref=\"I12:I14\" si=\"0\">F12*G12</f></c></row>"
        "<row r=\"13\"><c r=\"I13\"><f t=\"shared\" si=\"0\"/></c></row>"
        "<row r=\"14\"><c r=\"I14\"><f t=\"shared\" si=\"0\"/></c></row>";
    sheet.replace("<row r=\"32\"", QByteArray(shared + "<row r=\"32\""));
    int err = 0;
    // With no flags, zip_open edits the existing package. A free flag of 0 means libzip does not
    // own the buffer, so sheet must stay alive until zip_close, which is when the replacement is
    // written.
    zip_t *z = zip_open(QFile::encodeName(path).constData(), 0, &err);
    zip_source_t *src = zip_source_buffer(z, sheet.constData(), zip_uint64_t(sheet.size()), 0);
    zip_file_add(z, "xl/worksheets/sheet1.xml", src, ZIP_FL_OVERWRITE);
    EXPECT_EQ(zip_close(z), 0);
    return path;
}

// Pages are 50 rows long: copyRows(1, 50, 51) places a copy of rows 1–50 at row 51, so row r of
// page p becomes r + 50p.
TEST(XlsxTemplate, FillsCellsAndRepeatsThePageBlock)
{
    const QString dir = qtest::tempDir();
    const QString source = makeTemplate(dir);
    const QString out = QDir(dir).filePath(QStringLiteral("R0001.xlsx"));

    qoffice::XlsxTemplate book;
    ASSERT_TRUE(book.open(source, QStringLiteral("sheet1")).ok);
    book.copyRows(1, 50, 51);
    for (int page = 0; page < 2; ++page) {
        book.setText(3 + 50 * page, 3, QStringLiteral("R1130105001"));
        book.setValue(29 + 50 * page, 8, QStringLiteral("1500"));
    }
    // setText keeps its text as written, so "007" keeps its zeros. setValue stores a plain number
    // as a number ("2" reads back as 2.0) and leaves other text as text.
    book.setText(12, 2, QStringLiteral("007"));
    book.setValue(12, 6, QStringLiteral("2"));
    book.setValue(62, 3, QStringLiteral("第十八行"));
    book.setValue(62, 8, QStringLiteral("7"));
    // Writing 99 over I12, the cell that carried the shared formula, means the formula must be
    // written out per cell. I13 keeps F13*G13 and the copy in I64 becomes F64*G64.
    book.setValue(12, 9, QStringLiteral("99")); // over the shared formula's first cell
    book.setValue(13, 6, QStringLiteral("2"));
    book.setValue(13, 7, QStringLiteral("3"));
    ASSERT_TRUE(book.save(out).ok);

    qoffice::Sheet sheet;
    ASSERT_TRUE(qoffice::readSheet(out, QString(), &sheet).ok);
    struct Cell {
        int row;
        int column;
        QVariant value;
    } cells[] = {
        {1, 1, QStringLiteral("訂 購 單")},    {51, 1, QStringLiteral("訂 購 單")},
        {3, 2, QStringLiteral("訂單編號")},    {53, 2, QStringLiteral("訂單編號")},
        {3, 3, QStringLiteral("R1130105001")}, {53, 3, QStringLiteral("R1130105001")},
        {12, 2, QStringLiteral("007")},        {12, 6, 2.0},
        {62, 3, QStringLiteral("第十八行")},   {79, 8, 1500.0},
    };
    for (const Cell &c : cells) {
        SCOPED_TRACE(QStringLiteral("row %1 column %2").arg(c.row).arg(c.column).toStdString());
        EXPECT_EQ(sheet.value(c.row, c.column), c.value);
    }

    // On the first page's copy, SUM(H12:H28) moved 50 rows is SUM(H62:H78). The title merge is
    // copied as A51:G51, no shared formula is left, and a break follows row 50. The drawing holds
    // two pictures and the print area grows to rows 1–100.
    const QByteArray xml = zipMember(out, "xl/worksheets/sheet1.xml");
    // The copied total sums its own page; absolute references stay.
    EXPECT_TRUE(xml.contains("<f>SUM(H62:H78)</f>"));
    EXPECT_TRUE(xml.contains("<f>\"小計\"&amp;$H$29</f>"));
    EXPECT_TRUE(xml.contains("ref=\"A51:G51\""));
    EXPECT_TRUE(xml.contains("<c r=\"I13\"><f>F13*G13</f>"));
    EXPECT_TRUE(xml.contains("<c r=\"I64\"><f>F64*G64</f>"));
    EXPECT_FALSE(xml.contains("shared"));
    EXPECT_TRUE(xml.contains("<brk id=\"50\""));
    EXPECT_EQ(zipMember(out, "xl/drawings/drawing1.xml").count("<xdr:pic>"), 2);
    EXPECT_TRUE(zipMember(out, "xl/workbook.xml").contains("$A$1:$G$100"));
    // The template is unchanged.
    EXPECT_FALSE(zipMember(source, "xl/worksheets/sheet1.xml").contains("R1130105001"));
}

// A spreadsheet program reads the filled copy, with the shared formula
// split into its cells and computed.
TEST(XlsxTemplate, FilledWorkbookOpensInASpreadsheetProgram)
{
    // Skipped where no soffice executable is found on the path, since the check needs a program to
    // compute the formulas.
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        GTEST_SKIP() << "no spreadsheet program to open the result with";
    const QString dir = qtest::tempDir();
    const QString out = QDir(dir).filePath(QStringLiteral("R0001.xlsx"));
    qoffice::XlsxTemplate book;
    // The template is opened without a sheet name and filled much as in the previous test, with
    // the order number only on the second page.
    ASSERT_TRUE(book.open(makeTemplate(dir)).ok);
    book.copyRows(1, 50, 51);
    book.setText(53, 3, QStringLiteral("R1130105001"));
    book.setValue(29, 8, QStringLiteral("1500"));
    book.setText(12, 2, QStringLiteral("007"));
    book.setValue(62, 8, QStringLiteral("7"));
    book.setValue(12, 9, QStringLiteral("99"));
    book.setValue(13, 6, QStringLiteral("2"));
    book.setValue(13, 7, QStringLiteral("3"));
    ASSERT_TRUE(book.save(out).ok);

    const QString converted = QDir(dir).filePath(QStringLiteral("converted"));
    QProcess p;
    // A profile of its own, so that other tests running the same program at
    // the same time do not take the conversion over.
    const QString profile = QUrl::fromLocalFile(QDir(qtest::tempDir()).filePath(QStringLiteral("profile"))).toString();
    p.start(office, {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                     QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                     QStringLiteral("--outdir"), converted, out});
    // The conversion may take up to two minutes. CSV rows and columns count from 0, so
    // rows.at(52).value(2) is cell C53.
    ASSERT_TRUE(p.waitForFinished(120000));
    QList<QStringList> rows;
    ASSERT_TRUE(qoffice::readCsv(QDir(converted).filePath(QStringLiteral("R0001.csv")), &rows).ok);
    ASSERT_GE(rows.size(), 83);
    EXPECT_EQ(rows.at(52).value(2), QStringLiteral("R1130105001"));
    EXPECT_EQ(rows.at(11).value(1), QStringLiteral("007"));
    EXPECT_EQ(rows.at(11).value(8), QStringLiteral("99"));
    // I13 holds F13*G13 = 2 * 3 = 6, computed by the program from the formula that was split out
    // of the shared one.
    EXPECT_EQ(rows.at(12).value(8), QStringLiteral("6"));
    // H82 is the copied SUM(H62:H78), so the 7 placed in H62 comes back as its total. H83 still
    // reads the absolute $H$29 of the first page and shows "小計1500".
    EXPECT_EQ(rows.at(81).value(7), QStringLiteral("7"));
    EXPECT_EQ(rows.at(82).value(7), QStringLiteral("小計1500"));
}

// A missing file and an Excel 97 workbook are both refused by open, and save fails afterwards
// because no template was opened.
TEST(XlsxTemplate, RefusesWhatIsNotAnXlsxTemplate)
{
    const QString dir = qtest::tempDir();
    const QString xls = QStringLiteral(QUELT_OFFICE_TEST_DATA "/orders.xls");
    for (const QString &path : {QDir(dir).filePath(QStringLiteral("none.xlsx")), xls}) {
        SCOPED_TRACE(qPrintable(path));
        qoffice::XlsxTemplate book;
        const qoffice::Result r = book.open(path);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.startsWith(QStringLiteral("無法開啟檔案"))) << qPrintable(r.error);
        EXPECT_FALSE(book.save(QDir(dir).filePath(QStringLiteral("out.xlsx"))).ok);
    }
}

} // namespace
