/*
 * Exercises every output of a prepared report: PDF checked with poppler's pdfinfo and pdftotext,
 * JPEG headers read with libjpeg, barcodes rendered at 600 dpi and compared with the module
 * pattern zint itself produces, XLSX entries read with libzip, RTF opened in LibreOffice, and
 * printing driven through a print dialog hook that redirects the printer to a PDF file. Most tests
 * share kListLayout and listRows, prepared together by prepareList, so page counts and totals
 * follow from the 6 mm rows and the 1234.5-step quantities. Tests that need an external program
 * skip when it is not installed.
 */
#include "pdfcompare.h"
#include "reporttest.h"

#include "platform/report/export.h"
#include "platform/report/render.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <jpeglib.h>
#include <zint.h>
#include <zip.h>

#include <cstdio>

namespace {

using reptest::table;

// Runs a tool and returns its standard output, or an empty string if it has not finished within
// the timeout, so the callers' contains() checks then fail.
QString run(const QString &program, const QStringList &args, int timeoutMs = 60000)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The page is 148 mm high with 10 mm margins, which leaves 128 mm; after the 10 mm page header, 6
// mm column header and 6 mm footer, 106 mm remain for the 6 mm data rows. The 190 mm wide header
// and footer span the full printable width.
const char *kListLayout = R"(<report name="list">
  <page width="210" height="148" left="10" top="10" right="10" bottom="10"/>
  <band type="pageHeader" name="H" height="10">
    <text x="0" y="0" w="190" h="8" size="14" style="b" align="center">庫存異動查詢</text>
  </band>
  <band type="columnHeader" name="C" height="6">
    <text x="0" y="0" w="40" h="6" frame="all">產品編號</text>
    <text x="40" y="0" w="80" h="6" frame="all">品名</text>
    <text x="120" y="0" w="40" h="6" frame="all" align="right">數量</text>
  </band>
  <band type="masterData" name="D" height="6" dataset="t">
    <text x="0" y="0" w="40" h="6">[item_no]</text>
    <text x="40" y="0" w="80" h="6">[item_name]</text>
    <text x="120" y="0" w="40" h="6" align="right" format="#,##0.00">[qty]</text>
  </band>
  <band type="reportSummary" name="S" height="6">
    <text x="40" y="0" w="80" h="6">合計</text>
    <text x="120" y="0" w="40" h="6" align="right" format="#,##0.00">[Sum([qty])]</text>
  </band>
  <band type="pageFooter" name="F" height="6">
    <text x="0" y="0" w="190" h="6" align="center">第 [Page#] 頁 / 共 [TotalPages#] 頁</text>
  </band>
</report>)";

// Row i gets item number A plus i zero-padded to four digits (A0007), a name containing i, and
// quantity i times 1234.5, so any row's value and the sum of rows 1..n, 1234.5 x n(n+1)/2, can be
// computed by hand.
std::shared_ptr<qrep::TableSource> listRows(int n)
{
    QList<QVariantList> rows;
    for (int i = 1; i <= n; ++i)
        rows.append(
            {QStringLiteral("A%1").arg(i, 4, 10, QChar(u'0')), QStringLiteral("螺絲起子%1號").arg(i), i * 1234.5});
    return table({"item_no", "item_name", "qty"}, rows);
}

// Installs kListLayout with n rows bound to dataset t, the name its data band reads, and prepares
// the report.
void prepareList(qrep::Report &rep, int rows)
{
    rep.setLayout(reptest::layout(kListLayout));
    rep.addSource(QStringLiteral("t"), listRows(rows));
    ASSERT_TRUE(rep.prepare()) << rep.lastError().toStdString();
}

TEST(ReportOutput, PdfKeepsTextAndPages)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QTemporaryDir dir;
    qrep::Report rep;
    prepareList(rep, 40); // 106 mm for rows of 6 mm: 17 a page -> 3 pages
    ASSERT_EQ(rep.pageCount(), 3);
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    ASSERT_TRUE(rep.exportPdf(pdf)) << rep.lastError().toStdString();
    // pdfinfo's Pages line must say 3; the \b stops 30 or 31 from matching.
    EXPECT_TRUE(run(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\b"))));
    // Strips all whitespace, since the -layout output may space the footer's words differently
    // from the layout text.
    auto squeeze = [](QString s) { return s.remove(QRegularExpression(QStringLiteral("\\s"))); };
    const QString page2 =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"),
                                          QStringLiteral("2"), QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Page 2 holds rows 18 to 34, 17 a page, repeats the page header, and its footer already
    // counts three pages.
    EXPECT_TRUE(page2.contains(QStringLiteral("庫存異動查詢"))) << page2.toStdString();
    EXPECT_TRUE(squeeze(page2).contains(QStringLiteral("第2頁/共3頁"))) << page2.toStdString();
    EXPECT_TRUE(page2.contains(QStringLiteral("螺絲起子18號")));
    EXPECT_TRUE(page2.contains(QStringLiteral("螺絲起子34號")));
    EXPECT_TRUE(page2.contains(QStringLiteral("22,221.00"))); // 18 x 1234.5
    EXPECT_FALSE(page2.contains(QStringLiteral("螺絲起子17號")));
    EXPECT_FALSE(page2.contains(QStringLiteral("螺絲起子35號")));
    const QString page3 = run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("3"),
                                                            QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Page 3 holds rows 35 to 40 followed by the summary band.
    EXPECT_TRUE(page3.contains(QStringLiteral("1,012,290.00"))); // 1234.5 x 820

    QString error;
    // writePdf to a folder that does not exist must fail and fill the error string.
    EXPECT_FALSE(qrep::writePdf(rep.document(), QStringLiteral("/nonexistent/dir/x.pdf"), &error));
    EXPECT_FALSE(error.isEmpty());
}

// Text drawn as glyph runs gathered per font and colour must print as each
// text drawn on its own: every alignment, sizes and styles, Chinese beside
// Latin, colours, fills and frames between texts, text too wide for its
// cell, and the texts still drawn whole (wrapped, '&', tabs, underlined).
const char *kMixedLayout = R"(<report name="mixed">
  <page width="210" height="148" left="10" top="10" right="10" bottom="10"/>
  <band type="pageHeader" name="H" height="16">
    <text x="0" y="0" w="190" h="8" size="14" style="b" align="center">庫存異動查詢 Stock</text>
    <text x="0" y="8" w="60" h="8" valign="center" style="i">Italic 斜體</text>
    <text x="60" y="8" w="60" h="8" valign="bottom" align="center" color="#c00000">紅字 red</text>
    <text x="120" y="8" w="70" h="8" align="right" fill="#e0e0e0" frame="all">灰底 A&amp;B</text>
  </band>
  <band type="masterData" name="D" height="9" dataset="t">
    <text x="0" y="0" w="25" h="5" frame="b">[item_no]</text>
    <text x="25" y="0" w="20" h="5" size="12">[item_name]</text>
    <text x="45" y="0" w="40" h="5" size="9" align="right" format="#,##0.00">[qty]</text>
    <text x="85" y="0" w="40" h="9" wrap="1" size="8">[item_name] 換行的長文字 wraps onto a second line</text>
    <text x="125" y="0" w="30" h="5" style="u">底線 [item_no]</text>
    <text x="155" y="0" w="35" h="5" align="center" valign="bottom" color="#0000c0">[item_no]	tab</text>
    <text x="0" y="5" w="60" h="4" size="7" valign="center"> 前後空白 [item_no] </text>
    <text x="60" y="5" w="60" h="4" size="7" color="#0000c0">藍 [item_name]</text>
  </band>
  <band type="pageFooter" name="F" height="6">
    <text x="0" y="0" w="190" h="6" align="center">第 [Page#] 頁 / 共 [TotalPages#] 頁</text>
  </band>
</report>)";

// Writes the same prepared document twice, once with texts batched into glyph runs and once item
// by item, and requires pdfDifferences to report nothing for the first, second and last pages;
// then checks that text extracted from the batched file keeps each cell's text together.
TEST(ReportOutput, GlyphRunsPrintAsEachTextDrawnAlone)
{
    if (!reptest::pdfToolsInstalled())
        GTEST_SKIP() << "poppler's tools are not installed";
    QTemporaryDir dir;
    qrep::Report rep;
    rep.setLayout(reptest::layout(kMixedLayout));
    rep.addSource(QStringLiteral("t"), listRows(25));
    ASSERT_TRUE(rep.prepare()) << rep.lastError().toStdString();
    ASSERT_GE(rep.pageCount(), 3);
    const QString runs = dir.filePath(QStringLiteral("runs.pdf"));
    const QString items = dir.filePath(QStringLiteral("items.pdf"));
    ASSERT_TRUE(qrep::writePdf(rep.document(), runs, nullptr, qrep::TextDrawing::GlyphRuns));
    ASSERT_TRUE(qrep::writePdf(rep.document(), items, nullptr, qrep::TextDrawing::PerItem));
    EXPECT_EQ(reptest::pdfDifferences(runs, items, {1, 2, rep.pageCount()}, 150).join(u'\n').toStdString(), "");
    // Copying out gives each cell's text whole.
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), runs, QStringLiteral("-")});
    // A0012 and 14,814.00 are row 12 (12 x 1234.5); the blue cell puts its prefix before row 3's
    // name.
    for (const char *cell : {"庫存異動查詢 Stock", "紅字 red", "A0012", "螺絲起子12號", "14,814.00", "藍 螺絲起子3號"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(cell))) << cell;
}

// Header fields of a JPEG; all stay zero when the file cannot be opened or its header is not read.
struct JpegInfo {
    int width = 0, height = 0, xDensity = 0, unit = 0;
};

// Reads only the JPEG header through libjpeg, never the pixel data, so size and density can be
// checked without decoding the image.
JpegInfo readJpegHeader(const QString &path)
{
    JpegInfo info;
    FILE *f = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!f)
        return info;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    if (jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK) {
        info.width = int(cinfo.image_width);
        info.height = int(cinfo.image_height);
        info.xDensity = cinfo.X_density;
        // A density_unit of 1 means X_density is in dots per inch, as the JFIF header defines it.
        info.unit = cinfo.density_unit;
    }
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    return info;
}

// Exports the built-in letterhead with one company row and checks the JPEG file's numbering, pixel
// size and recorded resolution.
TEST(ReportOutput, LetterheadJpegAt300Dpi)
{
    QTemporaryDir dir;
    qrep::Report rep;
    rep.setLayout(qrep::letterheadLayout());
    rep.addSource(QStringLiteral("frxDBDataset1"), table({"comp_title", "comp_add", "comp_tel", "comp_fax"},
                                                         {{"乙公司", "台中市西區", "04-1234", "04-5678"}}));
    // "x.jpg" gives "x.1.jpg": the name the company settings look for.
    const QStringList files = rep.exportJpeg(dir.filePath(QStringLiteral("乙公司.jpg")), 300, 95);
    ASSERT_EQ(files, QStringList{dir.filePath(QStringLiteral("乙公司.1.jpg"))});
    const JpegInfo info = readJpegHeader(files.first());
    // 60 mm / 25.4 x 300 = 708.66, rounded to 709; 10 mm gives 118.11, so 118.
    EXPECT_EQ(info.width, 709);  // 60 mm at 300 dpi
    EXPECT_EQ(info.height, 118); // 10 mm
    EXPECT_EQ(info.unit, 1);
    EXPECT_EQ(info.xDensity, 300);
    // Pages named by the caller, as the document pictures are ("<number>_<page>.jpg").
    const QStringList named =
        rep.exportJpeg([&](int page) { return dir.filePath(QStringLiteral("D001_%1.jpg").arg(page)); }, 150, 80);
    ASSERT_EQ(named, QStringList{dir.filePath(QStringLiteral("D001_1.jpg"))});
    // 60 / 25.4 x 150 = 354.33, so 354; the callback's name is used as given, with no page number
    // inserted.
    EXPECT_EQ(readJpegHeader(named.first()).width, 354); // 60 mm at 150 dpi
    // Something was drawn: the title's ink in the top half.
    QImage img(files.first());
    // If Qt cannot read the file the pixel check is skipped; otherwise more than 100 pixels darker
    // than mid grey must appear.
    if (!img.isNull()) {
        int dark = 0;
        for (int y = 0; y < img.height() / 2; ++y)
            for (int x = 0; x < img.width(); ++x)
                dark += qGray(img.pixel(x, y)) < 128;
        EXPECT_GT(dark, 100);
    }
}

// The modules of zint's own symbol for the data.
QString zintModules(int symbology, const QByteArray &data)
{
    // Encodes with zint and reads its first row of modules as a 0/1 string of s->width characters;
    // bit i comes from byte i/8 at bit position i%8, lowest bit first.
    zint_symbol *s = ZBarcode_Create();
    s->symbology = symbology;
    ZBarcode_Encode(s, reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()));
    QString bits;
    for (int i = 0; i < s->width; ++i)
        bits += ((s->encoded_data[0][i >> 3] >> (i & 7)) & 1) ? u'1' : u'0';
    ZBarcode_Delete(s);
    return bits;
}

// Reads the modules back from a row of pixels, knowing their number.
QString scanModules(const QImage &img, int y, int modules)
{
    // first and last are the outermost dark pixels in row y; a row with no dark pixel returns an
    // empty string, which never equals zint's pattern.
    int first = -1, last = -1;
    for (int x = 0; x < img.width(); ++x)
        if (qGray(img.pixel(x, y)) < 128) {
            if (first < 0)
                first = x;
            last = x;
        }
    if (first < 0)
        return QString();
    // Modules span from the first bar to the last one: find the module width
    // from the zint pattern's first and last set module afterwards.
    const double width = double(last - first + 1) / modules;
    QString bits;
    for (int m = 0; m < modules; ++m) {
        const int x = first + int((m + 0.5) * width);
        bits += qGray(img.pixel(x, y)) < 128 ? u'1' : u'0';
    }
    return bits;
}

// Decodes a 95-module EAN-13 pattern: 3 guard modules, six 7-module left digits, the 5-module
// centre guard at 45, six right digits from 50, and the 3-module end guard. Left digits use L
// codes or G codes (the L code complemented and reversed), and their L/G sequence selects the
// leading digit from the parity table; right digits are complemented L codes. Any unmatched code
// or parity yields an empty string.
QString decodeEan13(const QString &bits)
{
    static const char *const L[] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                    "0110001", "0101111", "0111011", "0110111", "0001011"};
    static const char *const parity[] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                         "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
    if (bits.size() != 95 || !bits.startsWith(QLatin1String("101")) || bits.mid(45, 5) != QLatin1String("01010")
        || !bits.endsWith(QLatin1String("101")))
        return QString();
    auto complement = [](QString s) {
        for (QChar &c : s)
            c = c == u'1' ? u'0' : u'1';
        return s;
    };
    QString digits, pattern;
    for (int i = 0; i < 6; ++i) {
        const QString code = bits.mid(3 + i * 7, 7);
        int d = -1;
        for (int k = 0; k < 10; ++k) {
            const QString l = QLatin1String(L[k]);
            QString g = complement(l);
            std::reverse(g.begin(), g.end());
            if (code == l) {
                d = k;
                pattern += u'L';
            } else if (code == g) {
                d = k;
                pattern += u'G';
            }
        }
        if (d < 0)
            return QString();
        digits += QChar(u'0' + d);
    }
    for (int i = 0; i < 6; ++i) {
        const QString code = bits.mid(50 + i * 7, 7);
        int d = -1;
        for (int k = 0; k < 10; ++k)
            if (code == complement(QLatin1String(L[k])))
                d = k;
        if (d < 0)
            return QString();
        digits += QChar(u'0' + d);
    }
    for (int k = 0; k < 10; ++k)
        if (pattern == QLatin1String(parity[k]))
            return QChar(u'0' + k) + digits;
    return QString();
}

TEST(ReportOutput, BarcodesMatchZint)
{
    // The symbology attribute is replaced in each case below; the barcode box spans y 5 to 35 mm
    // on a margin-free page.
    const char *xml = R"(<report>
      <page width="100" height="40" left="0" top="0" right="0" bottom="0"/>
      <band type="masterData" name="D" height="40" dataset="t">
        <barcode name="B" x="5" y="5" w="80" h="30" symbology="[sym]">[code]</barcode>
      </band>
    </report>)";
    struct Case {
        const char *sym;
        int zintSym;
        const char *data;
        const char *ean;
    };
    // Two EAN-13 cases, one 12 digits long and one already carrying its check digit, plus Code 39
    // with a space and a dash, and Code 93; ean is null where no EAN decode is run.
    const Case cases[] = {
        {"EAN13", BARCODE_EANX, "471234567890", "4712345678900"}, // zint adds the check digit
        {"EAN13", BARCODE_EANX, "9789573317241", "9789573317241"},
        {"Code39", BARCODE_CODE39, "A01-23 X", nullptr},
        {"Code93", BARCODE_CODE93, "ITEM-0093", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data);
        qrep::Layout l = reptest::layout(xml);
        l.bands[0].objects[0].symbology = QString::fromLatin1(c.sym);
        l.bands[0].objects[0].text = QStringLiteral("[code]");
        qrep::Report rep;
        rep.setLayout(l);
        rep.addSource(QStringLiteral("t"), table({"code"}, {{QString::fromLatin1(c.data)}}));
        ASSERT_TRUE(rep.prepare());
        const qrep::RenderItem &item = rep.document().pages[0].bands[0].items[0];
        ASSERT_TRUE(item.barcode);
        EXPECT_TRUE(item.barcode->error.isEmpty()) << item.barcode->error.toStdString();
        // Renders the page at 600 dpi, so a millimetre is 600 / 25.4 = 23.6 pixels.
        const QImage img = qrep::pageImage(rep.document().pages[0], 600);
        const QString expected = zintModules(c.zintSym, QByteArray(c.data));
        // A row through the bars, above the human-readable digits.
        const int y = int((5 + 30 * 0.3) / 25.4 * 600);
        const QString got = scanModules(img, y, int(expected.size()));
        EXPECT_EQ(got.toStdString(), expected.toStdString());
        if (c.ean) {
            EXPECT_EQ(decodeEan13(got).toStdString(), c.ean);
        }
    }
}

// EAN13 rejects the letters ABC; prepare must still succeed, the item carries the encoder's
// message, and the page still renders to an image.
TEST(ReportOutput, BadBarcodeDataIsShownNotFatal)
{
    qrep::Report rep;
    qrep::Layout l = reptest::layout(R"(<report><page width="100" height="40"/>
      <band type="reportTitle" name="T" height="30"><barcode x="0" y="0" w="60" h="20" symbology="EAN13">ABC</barcode></band>
    </report>)");
    rep.setLayout(l);
    ASSERT_TRUE(rep.prepare());
    const qrep::RenderItem &item = rep.document().pages[0].bands[0].items[0];
    ASSERT_TRUE(item.barcode);
    EXPECT_FALSE(item.barcode->error.isEmpty());
    EXPECT_FALSE(qrep::pageImage(rep.document().pages[0], 100).isNull());
}

// Reads one named entry of a zip archive into memory, sized from zip_stat; returns empty when the
// archive cannot be opened or the entry does not exist.
QByteArray zipEntry(const QString &path, const char *name)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z)
        return QByteArray();
    QByteArray out;
    zip_stat_t st;
    if (zip_stat(z, name, 0, &st) == 0) {
        zip_file_t *f = zip_fopen(z, name, 0);
        out.resize(qsizetype(st.size));
        zip_fread(f, out.data(), st.size);
        zip_fclose(f);
    }
    zip_close(z);
    return out;
}

// The spreadsheet export keeps only the bands that carry data: the column header once although the
// report spans three pages, the 40 data rows and the summary.
TEST(ReportOutput, SpreadsheetHoldsTheRows)
{
    QTemporaryDir dir;
    qrep::Report rep;
    prepareList(rep, 40);
    const QString xlsx = dir.filePath(QStringLiteral("rows.xlsx"));
    ASSERT_TRUE(rep.exportXlsx(xlsx)) << rep.lastError().toStdString();
    const QByteArray sheet = zipEntry(xlsx, "xl/worksheets/sheet1.xml");
    const QString strings = QString::fromUtf8(zipEntry(xlsx, "xl/sharedStrings.xml"));
    ASSERT_FALSE(sheet.isEmpty());
    // Column headers once, 40 rows, the total: 42 rows; page headers and footers left out.
    EXPECT_EQ(sheet.count("<row "), 42);
    EXPECT_TRUE(strings.contains(QStringLiteral("產品編號")));
    EXPECT_TRUE(strings.contains(QStringLiteral("螺絲起子40號")));
    EXPECT_FALSE(strings.contains(QStringLiteral("庫存異動查詢")));
    EXPECT_FALSE(strings.contains(QStringLiteral("第 1 頁")));
    EXPECT_EQ(strings.count(QStringLiteral("產品編號")), 1);
    // Quantities are stored as raw numeric cell values, not as #,##0.00 text: 49380 rather than
    // 49,380.00.
    EXPECT_TRUE(sheet.contains("<v>49380</v>"));   // 40 x 1234.5, a number
    EXPECT_TRUE(sheet.contains("<v>1012290</v>")); // the total
}

// 20 rows put 17 on page 1 and 3 plus the summary on page 2.
TEST(ReportOutput, RtfOpensInLibreOffice)
{
    QTemporaryDir dir;
    qrep::Report rep;
    prepareList(rep, 20);
    const QString rtf = dir.filePath(QStringLiteral("單據.rtf"));
    ASSERT_TRUE(rep.exportRtf(rtf)) << rep.lastError().toStdString();
    QFile f(rtf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray data = f.readAll();
    EXPECT_TRUE(data.startsWith("{\\rtf1"));
    EXPECT_TRUE(data.contains("\\u24235?\\u23384?")); // 庫存
    // One \page break sits between consecutive pages, and balanced braces are a rough check that
    // every group is closed.
    EXPECT_EQ(data.count("\\page"), rep.pageCount() - 1);
    EXPECT_EQ(data.count('{'), data.count('}'));

    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    // The calc-only installs read RTF through calc's import; either way the
    // text must come through.
    const QString out = dir.filePath(QStringLiteral("out"));
    QProcess p;
    // A private UserInstallation under the temporary folder gives soffice a fresh profile; in the
    // CSV filter options, 44 and 34 are the ASCII codes of comma and double quote.
    p.start(soffice,
            {QStringLiteral("--headless"), QStringLiteral("--norestore"),
             QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("lo")),
             QStringLiteral("--infilter=Rich Text Format (StarCalc)"), QStringLiteral("--convert-to"),
             QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("--outdir"), out, rtf});
    ASSERT_TRUE(p.waitForFinished(120000));
    // soffice names the converted file after the input, with the csv extension.
    QFile csv(out + QStringLiteral("/單據.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << p.readAllStandardError().toStdString();
    const QString text = QString::fromUtf8(csv.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("庫存異動查詢"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("螺絲起子20號")));
    EXPECT_TRUE(text.contains(QStringLiteral("螺絲起子20號,24690"))) << text.toStdString(); // calc reads the number
    EXPECT_TRUE(text.contains(QStringLiteral("第 2 頁 / 共 2 頁")));
}

// The hook stands in for the print dialog: it points the printer at a PDF file and asks for pages
// 2 to 3, so the output must have exactly 2 pages.
TEST(ReportOutput, PrintsThePagesAsked)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        GTEST_SKIP() << "pdfinfo is not installed";
    QTemporaryDir dir;
    qrep::Report rep;
    prepareList(rep, 40);
    const QString out = dir.filePath(QStringLiteral("printed.pdf"));
    qrep::setPrintDialogHook([&](QPrinter &printer, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        return true;
    });
    EXPECT_TRUE(rep.print());
    // Clearing the hook keeps this lambda, which captures local variables by reference, from being
    // called after the test ends.
    qrep::setPrintDialogHook({});
    EXPECT_TRUE(run(QStringLiteral("pdfinfo"), {out}).contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b"))));

    // A hook that returns false acts as a cancelled dialog, and print() must then report false.
    qrep::setPrintDialogHook([](QPrinter &, QWidget *) { return false; }); // cancelled
    EXPECT_FALSE(rep.print());
    qrep::setPrintDialogHook({});
}

} // namespace

namespace {

// Each exporter, given a path in a folder that does not exist, must fail and leave a lastError
// that starts with the same cannot-write prefix.
TEST(ReportOutput, UnwritableTargetsSayWhy)
{
    qrep::Report rep;
    prepareList(rep, 3);
    const QString dir = QStringLiteral("/nonexistent-folder/");
    struct Case {
        const char *name;
        std::function<bool()> run;
    };
    // exportJpeg reports success through the list of files written, so an empty list counts as
    // failure.
    const Case cases[] = {
        {"pdf", [&] { return rep.exportPdf(dir + QStringLiteral("a.pdf")); }},
        {"jpeg", [&] { return !rep.exportJpeg(dir + QStringLiteral("a.jpg")).isEmpty(); }},
        {"rtf", [&] { return rep.exportRtf(dir + QStringLiteral("a.rtf")); }},
        {"xlsx", [&] { return rep.exportXlsx(dir + QStringLiteral("a.xlsx")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.run());
        EXPECT_TRUE(rep.lastError().startsWith(QStringLiteral("無法寫入檔案"))) << rep.lastError().toStdString();
    }
}

} // namespace

namespace {

// rows is shared with the report; the 30 rows added after prepare() must appear in the next
// export, which prepares again: 31 rows give 17 on page 1 and 14 plus the summary on page 2.
TEST(ReportOutput, OutputsPrintTheDataAsItStandsNow)
{
    QTemporaryDir dir;
    qrep::Report rep;
    rep.setLayout(reptest::layout(kListLayout));
    auto rows = listRows(1);
    rep.addSource(QStringLiteral("t"), rows);
    ASSERT_TRUE(rep.prepare());
    ASSERT_EQ(rep.pageCount(), 1);
    // The window's list changed after an earlier preview: printing follows it.
    for (int i = 0; i < 30; ++i)
        rows->addRow({QStringLiteral("B%1").arg(i), QStringLiteral("新增"), 1.0});
    ASSERT_TRUE(rep.exportPdf(dir.filePath(QStringLiteral("now.pdf"))));
    EXPECT_EQ(rep.pageCount(), 2);
}

} // namespace

namespace {

// A PDF printer writes a single copy, so the report itself must repeat pages 2 and 3, as 2323 when
// collated and 2233 when not.
TEST(ReportOutput, CopiesAndCollationWhenThePrinterCannot)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QTemporaryDir dir;
    qrep::Report rep;
    prepareList(rep, 40); // 3 pages
    struct Case {
        const char *name;
        bool collate;
        const char *order;
    };
    const Case cases[] = {{"collated", true, "2323"}, {"uncollated", false, "2233"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        qrep::setPrintDialogHook([&](QPrinter &printer, QWidget *) {
            printer.setOutputFormat(QPrinter::PdfFormat); // a target that makes no copies itself
            printer.setOutputFileName(out);
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(2, 3);
            printer.setCopyCount(2);
            printer.setCollateCopies(c.collate);
            return true;
        });
        EXPECT_TRUE(rep.print());
        qrep::setPrintDialogHook({});
        QString order;
        // Reads each of the four output pages and takes the digit after 第 in its footer; ? marks a
        // page without one.
        for (int p = 1; p <= 4; ++p) {
            const QString text =
                run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(p), QStringLiteral("-l"),
                                                  QString::number(p), out, QStringLiteral("-")});
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("第\\s*(\\d)\\s*頁")).match(text);
            order += m.hasMatch() ? m.captured(1) : QStringLiteral("?");
        }
        EXPECT_EQ(order, QString::fromLatin1(c.order));
    }
}

// The windows name their files as they always did: "temp\單據.rtf",
// main_app_path + "\temp\" + number + "_1.jpg".
TEST(ReportOutput, BackslashPathsLandInTheFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("temp")));
    QString base = dir.path() + QStringLiteral("/temp/");
    // Every separator in the target folder becomes a backslash; each exporter must still write
    // into temp.
    base.replace(u'/', u'\\');
    qrep::Report rep;
    prepareList(rep, 3);
    struct Case {
        const char *file;
        std::function<bool(const QString &)> write;
        const char *written;
    };
    // Single-file JPEG export inserts .1 before the extension, so D001.jpg becomes D001.1.jpg,
    // while a name callback is used as given; 72 is the resolution.
    const Case cases[] = {
        {"a.pdf", [&](const QString &p) { return rep.exportPdf(p); }, "a.pdf"},
        {"單據.rtf", [&](const QString &p) { return rep.exportRtf(p); }, "單據.rtf"},
        {"a.xlsx", [&](const QString &p) { return rep.exportXlsx(p); }, "a.xlsx"},
        {"D001.jpg", [&](const QString &p) { return rep.exportJpeg(p, 72).size() == 1; }, "D001.1.jpg"},
        {"D001_1.jpg", [&](const QString &p) { return rep.exportJpeg([&](int) { return p; }, 72).size() == 1; },
         "D001_1.jpg"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_TRUE(c.write(base + QString::fromUtf8(c.file))) << rep.lastError().toStdString();
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("temp/") + QString::fromUtf8(c.written))));
    }
}

// Pictures come from a fixed file beside the layout, from a field that
// holds the picture itself, or from a folder the window answers plus a
// file name field (the picture folder may be written with backslashes).
TEST(ReportOutput, PicturesFromFileFieldAndVariable)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("image"));
    auto picture = [](int w, int h) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::blue);
        return img;
    };
    ASSERT_TRUE(picture(30, 20).save(dir.filePath(QStringLiteral("logo.png"))));
    ASSERT_TRUE(picture(40, 10).save(dir.filePath(QStringLiteral("image/p1.jpg"))));
    QByteArray blob;
    QBuffer buffer(&blob);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture(12, 34).save(&buffer, "PNG"));

    // Each picture's source is resolved per row, and the image sizes tell them apart: logo 30x20,
    // stored blob 12x34, p1.jpg 40x10.
    qrep::Layout l = reptest::layout(R"(<report>
      <page width="100" height="100" left="0" top="0" right="0" bottom="0"/>
      <band type="masterData" name="D" height="20" dataset="t">
        <picture name="Fixed" x="0" y="0" w="20" h="20" file="logo.png"/>
        <picture name="Stored" x="20" y="0" w="20" h="20">[t."item_image"]</picture>
        <picture name="Named" x="40" y="0" w="20" h="20">[dbimage + t."item_pic"]</picture>
      </band>
    </report>)");
    l.baseDir = dir.path();
    qrep::Report rep;
    rep.setLayout(l);
    rep.addSource(QStringLiteral("t"),
                  table({"item_image", "item_pic"}, {{blob, "p1.jpg"}, {QByteArray(), "none.jpg"}}));
    QString folder = dir.filePath(QStringLiteral("image")) + u'/';
    // The folder is given with backslashes, so joining it with p1.jpg must still find
    // image/p1.jpg.
    folder.replace(u'/', u'\\');
    rep.setVariableHandler(
        [&](const QString &name) { return name == QLatin1String("dbimage") ? QVariant(folder) : QVariant(); });
    ASSERT_TRUE(rep.prepare()) << rep.lastError().toStdString();
    const auto &bands = rep.document().pages[0].bands;
    ASSERT_EQ(bands.size(), 2);
    auto sizes = [](const qrep::RenderBand &b) {
        QList<QSize> out;
        for (const auto &it : b.items)
            out.append(it.image.size());
        return out;
    };
    // Sizes come back in object order, Fixed, Stored, Named, for the first row.
    EXPECT_EQ(sizes(bands[0]), (QList<QSize>{QSize(30, 20), QSize(12, 34), QSize(40, 10)}));
    EXPECT_EQ(sizes(bands[1]), QList<QSize>{QSize(30, 20)}); // nothing stored, no such file: left out
}

} // namespace

namespace {

// A label sheet: four labels a row, the first ones left blank for a sheet
// already partly used (rows without a product number), then the products.
TEST(ReportOutput, LabelSheetLeavesBlanksThenPrintsBarcodes)
{
    qrep::Report rep;
    rep.setLayout(reptest::layout(R"(<report name="plabel_1">
      <page width="210" height="297" left="5" top="10" right="5" bottom="10"/>
      <band type="masterData" name="Label" height="34" dataset="frDBDataSet1" columns="4">
        <text name="Name" x="2" y="1" w="46" h="5">[P03]</text>
        <barcode name="Code" x="2" y="7" w="46" h="20" symbology="EAN13">[P02]</barcode>
        <text name="Price" x="2" y="28" w="46" h="5">[P04]</text>
      </band>
    </report>)"));
    // Three rows of empty strings fill the first three label positions without a usable barcode,
    // so the products start at the fourth label.
    const QVariantList blank = {"", "", ""};
    rep.addSource(QStringLiteral("frDBDataSet1"), table({"P02", "P03", "P04"}, {blank,
                                                                                blank,
                                                                                blank,
                                                                                {"4712345678900", "電鑽", "3,500"},
                                                                                {"4712345678900", "電鑽", "3,500"},
                                                                                {"9789573317241", "手冊", "80"}}));
    ASSERT_TRUE(rep.prepare());
    ASSERT_EQ(rep.pageCount(), 1);
    const auto &labels = rep.document().pages[0].bands;
    ASSERT_EQ(labels.size(), 6);
    // Labels are 200 / 4 = 50 mm wide within the 5 mm margins and 34 mm high; for example, label 5
    // sits at left 5 + 1 x 50 = 55 and top 10 + 1 x 34 = 44.
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        int codes = 0;
        for (const auto &it : labels[i].items)
            codes += it.type == qrep::ObjectType::Barcode && it.barcode && it.barcode->error.isEmpty();
        EXPECT_EQ(codes, i < 3 ? 0 : 1);
        EXPECT_DOUBLE_EQ(labels[i].rect.left(), 5 + (i % 4) * 50.0);
        EXPECT_DOUBLE_EQ(labels[i].rect.top(), 10 + (i / 4) * 34.0);
    }
    // Two texts a label, in Name then Price order: six empty strings for the blank labels, then
    // the three products.
    EXPECT_EQ(reptest::texts(rep.document().pages[0]),
              (QStringList{"", "", "", "", "", "", "電鑽", "3,500", "電鑽", "3,500", "手冊", "80"}));
}

} // namespace
