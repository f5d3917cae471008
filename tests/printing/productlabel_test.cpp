// The product-label dialog: the list, the label rows, the sheets and the
// exports, on both engines.

#include <QDir>
#include <QFile>

#include <zint.h>

#include "common/globals.h"
#include "master/productbrowser.h"
#include "printing/productlabeldialog.h"
#include "platform/office/sheetreader.h"
#include "platform/office/textcodec.h"
#include "platform/report/designer.h"
#include "platform/report/preview.h"
#include "platform/report/render.h"
#include "printfixture.h"
#include "shell/outputfile.h"

namespace {

// These tests drive ProductLabelDialog through its grid, its count fields and its buttons. They
// check the label rows it writes to ptemp1 for the current company, user and computer, the preview
// page count and layout file for each format, and the barcode geometry against zint built
// directly. They also check the spreadsheet and text exports. The product list lives in ptemp, a
// table shared by all logins and filtered by account and login_host, so some tests switch
// main_user_no to show that rows never mix. Dialogs and message boxes go through the fixture's
// script, which records messages and gives the answers the test sets.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// The special price defaults to 0 and the unit to empty, so the text export shows A002, built here
// with only a price of 5, as "5,0,,,": a zero special price, then an empty unit, colour and size.
PickedProduct product(const QString &number, const QString &name, double price, double special = 0,
                      const QString &unit = QString())
{
    PickedProduct p;
    p.number = number;
    p.name = name;
    p.listPrice = price;
    p.specialPrice = special;
    p.unit = unit;
    return p;
}

} // namespace

// Each test starts with the same print fixture, a fixed price format and the computer name PC1.
class ProductLabelTest : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        // With "%.0f" a price of 12 reads back as "12" in label rows and exports, so the expected
        // strings carry no decimals.
        main_price_fmt = QStringLiteral("%.0f");
        // PC1 is also the login_host of the rows the editor test inserts by hand, so those rows
        // count as this login's own.
        main_user_computer = QStringLiteral("PC1");
    }

    /// This login's label rows as "number|name|price|colour|size".
    QStringList labels()
    {
        QStringList out;
        // The filter values are read each time labels() runs, so setting main_user_no first reads
        // another login's labels. Ordering by qrowid keeps insertion order, which puts blank
        // labels first. A blank label has all five columns empty and joins as "||||".
        for (const auto &row : db().rows(QStringLiteral("select P02, P03, P04, P05, P06 from ptemp1 where comp = ? "
                                                        "and account = ? and login_host = ? order by qrowid"),
                                         {main_comp, main_user_no, main_user_computer})) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << v.toString();
            out << cells.join(u'|');
        }
        return out;
    }

    // Rows are 1-based, and P01 holds the number of labels for that product.
    static void setCount(ProductLabelDialog &d, int row, const QString &count)
    {
        qtest::editRow(d.list(), row, QStringLiteral("P01"), count);
    }
};

// The defaults are the first format, no blanks and one label per product. Trace: 3 blanks give
// three "||||". Row 1 set to 2 gives two A001 labels. Row 2 keeps the each-count of 1 and gives
// one A002. Row 3 set to 0 gives none. That makes six rows in all.
TEST_P(ProductLabelTest, BlankLabelsComeFirstThenEachRowItsCount)
{
    ProductLabelDialog d;
    EXPECT_EQ(d.formatBox()->currentText(), QStringLiteral("A4(4X8)-EAN13"));
    EXPECT_EQ(d.blankCountEdit()->text(), QStringLiteral("0"));
    EXPECT_EQ(d.eachCountEdit()->text(), QStringLiteral("1"));
    d.addProducts({product(QStringLiteral("A001"), S("螺絲"), 12), product(QStringLiteral("A002"), S("螺帽"), 5),
                   product(QStringLiteral("A003"), S("墊片"), 1)});
    setCount(d, 1, QStringLiteral("2"));
    setCount(d, 3, QStringLiteral("0")); // no label for this one
    d.blankCountEdit()->setText(QStringLiteral("3"));
    ASSERT_TRUE(d.buildLabels());
    EXPECT_EQ(labels(), (QStringList{QStringLiteral("||||"), QStringLiteral("||||"), QStringLiteral("||||"),
                                     S("A001|螺絲|12||"), S("A001|螺絲|12||"), S("A002|螺帽|5||")}));
    // The grid's edits reached the table at once.
    EXPECT_EQ(scalar(QStringLiteral("select P01 from ptemp where P02 = 'A001'")).toString(), QStringLiteral("2"));
    // A count of 0 is valid input, so no message is raised.
    EXPECT_TRUE(script->messages().empty());
}

TEST_P(ProductLabelTest, EachCountGoesToEveryPickedProduct)
{
    // Every item row gets item_open 'Y' before the browser searches, and the search then returns
    // the two products the list ends up with.
    exec(QStringLiteral("update item set item_open = 'Y'"));
    ProductLabelDialog d;
    d.eachCountEdit()->setText(QStringLiteral("2"));
    // The handler runs when the product browser opens modally. It searches, selects every result
    // and chooses them, and the 0 it returns becomes the modal result.
    script->onModal([](QDialog &dialog) {
        auto &browser = static_cast<ProductBrowser &>(dialog);
        browser.show();
        browser.searchButton()->click();
        browser.selectAllButton()->click();
        browser.chooseButton()->click();
        return 0;
    });
    d.pickButton()->click();
    // After picking, the current record is the first one. Each picked row is marked 'O' in P00 and
    // takes the each-count of 2, so the two rows build 4 labels.
    ASSERT_EQ(d.list().recordCount(), 2);
    EXPECT_EQ(d.list().recNo(), 1);
    for (int r = 1; r <= 2; ++r) {
        EXPECT_EQ(d.list().valueAt(r, QStringLiteral("P00")).toString(), QStringLiteral("O"));
        EXPECT_EQ(d.list().valueAt(r, QStringLiteral("P01")).toString(), QStringLiteral("2"));
    }
    ASSERT_TRUE(d.buildLabels());
    EXPECT_EQ(labels().size(), 4);
    // Deleting from the grid removes the row from ptemp at once, not only from the dataset.
    d.list().setRecNo(1);
    d.deleteButton()->click();
    EXPECT_EQ(d.list().recordCount(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ptemp")).toInt(), 1);
}

// The cases are a fractional row count, a non-numeric row count, a fractional blank count and a
// negative row count. Each one stops buildLabels with one message and writes no label rows at all,
// so the counts are validated before anything is written.
TEST_P(ProductLabelTest, CountThatIsNoWholeNumberStopsWithMessage)
{
    struct Case {
        const char *rowCount;
        const char *blanks;
    };
    const Case cases[] = {{"2.5", "0"}, {"x", "0"}, {"1", "1.5"}, {"-1", "0"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.rowCount) + " / " + c.blanks);
        // Messages from the previous case are cleared, so the size check counts only this case's
        // message.
        script->clear();
        ProductLabelDialog d;
        d.addProducts({product(QStringLiteral("A001"), S("螺絲"), 12)});
        setCount(d, 1, QString::fromUtf8(c.rowCount));
        d.blankCountEdit()->setText(QString::fromUtf8(c.blanks));
        EXPECT_FALSE(d.buildLabels());
        ASSERT_EQ(script->messages().size(), 1u);
        EXPECT_EQ(script->lastCaption(), S("資料錯誤"));
        EXPECT_TRUE(labels().isEmpty());
    }
}

// Three rows are written straight into ptemp. The first is this login's product row, with count 5
// and colour and size. The second has the same login but P00 is not 'O'. The third belongs to
// another account and computer. Only the first is listed, and it yields five labels that carry P05
// and P06.
TEST_P(ProductLabelTest, RowsHandedByAnEditorAreListedOnlyForThisLogin)
{
    const QString insert = QStringLiteral("insert into ptemp (comp, account, login_host, P00, P01, P02, P03, P04, P05, "
                                          "P06) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    exec(insert, {kComp, QStringLiteral("tester"), QStringLiteral("PC1"), QStringLiteral("O"), QStringLiteral("5"),
                  QStringLiteral("A001"), S("螺絲"), QStringLiteral("12"), S("紅"), QStringLiteral("L")});
    exec(insert, {kComp, QStringLiteral("tester"), QStringLiteral("PC1"), S("王先生"), QStringLiteral("0912"),
                  QStringLiteral("2024/5/17"), QString(), QString(), QString(), QString()}); // another window's row
    exec(insert, {kComp, QStringLiteral("other"), QStringLiteral("PC2"), QStringLiteral("O"), QStringLiteral("9"),
                  QStringLiteral("A002"), S("螺帽"), QStringLiteral("5"), QString(), QString()});
    ProductLabelDialog d;
    ASSERT_EQ(d.list().recordCount(), 1);
    ASSERT_TRUE(d.buildLabels());
    EXPECT_EQ(labels(), QStringList(5, S("A001|螺絲|12|紅|L")));
    // The other login's list and labels are untouched.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ptemp where account = 'other'")).toInt(), 1);
}

// Each dialog is opened under its own main_user_no. The global is restored before each build, so
// every build runs under the login that opened the dialog. Building the second login's labels
// first shows that a later build for tester leaves them in place.
TEST_P(ProductLabelTest, TwoLoginsFillLabelsAtOnceWithoutMixing)
{
    ProductLabelDialog first;
    first.addProducts({product(QStringLiteral("A001"), S("螺絲"), 12)});
    main_user_no = QStringLiteral("second");
    ProductLabelDialog second;
    second.addProducts({product(QStringLiteral("A002"), S("螺帽"), 5)});
    ASSERT_TRUE(second.buildLabels());
    main_user_no = QStringLiteral("tester");
    ASSERT_TRUE(first.buildLabels());
    EXPECT_EQ(labels(), QStringList{S("A001|螺絲|12||")});
    main_user_no = QStringLiteral("second");
    EXPECT_EQ(labels(), QStringList{S("A002|螺帽|5||")});
}

// Each case gives a format, the layout file it loads and the labels per sheet. The case order must
// match formats(), and the index computed as &c - cases checks that. A count of perSheet plus one
// blank fills one sheet and spills one label onto a second sheet. For example, 32 + 1 = 33 labels
// give 2 pages.
TEST_P(ProductLabelTest, EachFormatPrintsItsSheetAndOpensItsLayoutInTheDesigner)
{
    struct Case {
        const char *format;
        const char *layout;
        int perSheet;
    };
    const Case cases[] = {{"A4(4X8)-EAN13", "plabel_1.frf", 32},        {"A4(4X16)-EAN13", "plabel_6.frf", 64},
                          {"A4(5X11)-EAN13", "plabel_2.frf", 55},       {"A4(4X8)-code39", "plabel_3.frf", 32},
                          {"A4(4X8)-code39(規格)", "plabel_5.frf", 32}, {"A4(5X11)-code39", "plabel_4.frf", 55},
                          {"A4(4X9)-code93", "plabel_7.frf", 36}};
    EXPECT_EQ(ProductLabelDialog::formats().size(), 7);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        const QString format = QString::fromUtf8(c.format);
        EXPECT_EQ(ProductLabelDialog::formats().indexOf(format), &c - cases);
        ProductLabelDialog d;
        d.formatBox()->setCurrentText(format);
        d.addProducts({product(QStringLiteral("4710088000019"), S("螺絲"), 12)});
        setCount(d, 1, QString::number(c.perSheet));
        d.blankCountEdit()->setText(QStringLiteral("1")); // one label more than a sheet
        int pages = -1;
        QString designed;
        // Printing opens the preview modally, and the handler records its page count before
        // closing it.
        script->onModal([&pages](QDialog &dialog) {
            pages = static_cast<qrep::PreviewWindow &>(dialog).pageCount();
            return 0;
        });
        d.printButton()->click();
        EXPECT_EQ(pages, 2);
        EXPECT_EQ(QFileInfo(d.report().layoutPath()).fileName(), QString::fromUtf8(c.layout));
        // This handler replaces the preview one, so opening the designer records the path of the
        // layout it edits.
        script->onModal([&designed](QDialog &dialog) {
            designed = QFileInfo(static_cast<qrep::DesignerWindow &>(dialog).path()).fileName();
            return 0;
        });
        d.openDesigner();
        EXPECT_EQ(designed, QString::fromUtf8(c.layout));
    }
}

// The bars on the sheet are zint's own, inside their quiet zones; a code
// EAN-13 cannot take is named before printing, prints as its own text and
// the rest of the sheet still prints.
TEST_P(ProductLabelTest, BarcodesAreZintsAndABadEanPrintsAsText)
{
    // The first code is a valid EAN-13 and A002 is not.
    ProductLabelDialog d;
    d.addProducts(
        {product(QStringLiteral("4710088000019"), S("螺絲"), 12), product(QStringLiteral("A002"), S("螺帽"), 5)});
    ASSERT_TRUE(d.buildLabels());
    int previews = 0;
    script->onModal([&previews](QDialog &) {
        ++previews;
        return 0;
    });
    // Answering No to the confirmation cancels the print. The message names only the code that
    // cannot be encoded, and no preview opens. Answering Yes then prints and previews once.
    script->answer(QMessageBox::No);
    d.printButton()->click();
    ASSERT_EQ(script->messages().size(), 1u);
    EXPECT_TRUE(script->lastText().contains(S("A002")));
    EXPECT_FALSE(script->lastText().contains(S("4710088000019")));
    EXPECT_EQ(script->lastCaption(), S("列印確認"));
    EXPECT_EQ(previews, 0);
    script->answer(QMessageBox::Yes);
    d.printButton()->click();
    EXPECT_EQ(previews, 1);
    const qrep::Document &doc = d.report().document();
    EXPECT_EQ(doc.unencodedBarcodes(), QStringList{S("A002")});
    ASSERT_EQ(doc.pageCount(), 1);
    QList<const qrep::RenderItem *> codes;
    for (const qrep::RenderBand &band : doc.pages.at(0).bands)
        for (const qrep::RenderItem &item : band.items)
            if (item.type == qrep::ObjectType::Barcode)
                codes << &item;
    ASSERT_EQ(codes.size(), 2);
    ASSERT_TRUE(codes.at(0)->barcode);
    EXPECT_TRUE(codes.at(0)->barcode->error.isEmpty());

    // The same EAN symbol is built with zint directly, with quiet zones and vector output. A
    // result below ZINT_ERROR accepts warnings. The rendered bars must match it in count, and the
    // first bar's x must equal zint's x divided by the symbol width, so the bars are stored as
    // fractions of that width.
    zint_symbol *symbol = ZBarcode_Create();
    symbol->symbology = BARCODE_EANX;
    symbol->output_options |= BARCODE_QUIET_ZONES;
    const QByteArray data("4710088000019");
    ASSERT_LT(ZBarcode_Encode_and_Buffer_Vector(symbol, reinterpret_cast<const unsigned char *>(data.constData()),
                                                int(data.size()), 0),
              ZINT_ERROR);
    int bars = 0;
    double firstX = -1;
    for (const zint_vector_rect *r = symbol->vector->rectangles; r; r = r->next) {
        if (firstX < 0)
            firstX = r->x / symbol->vector->width;
        ++bars;
    }
    EXPECT_EQ(codes.at(0)->barcode->bars.size(), bars);
    EXPECT_NEAR(codes.at(0)->barcode->bars.at(0).x(), firstX, 1e-6);
    ZBarcode_Delete(symbol);

    // The unencodable code has an error and no bars, yet the page text still holds its product
    // name, so the rest of the label printed.
    ASSERT_TRUE(codes.at(1)->barcode);
    EXPECT_FALSE(codes.at(1)->barcode->error.isEmpty());
    EXPECT_TRUE(codes.at(1)->barcode->bars.isEmpty());
    EXPECT_TRUE(doc.pages.at(0).text().contains(S("螺帽")));

    // Painted, the unencodable code is black text: nothing red on the sheet.
    const QImage image = qrep::pageImage(doc.pages.at(0), 100);
    // A pixel counts as red when its red channel is above 200 and its green and blue are both
    // below 80.
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    EXPECT_EQ(red, 0);
}

// Code 39 keeps its quiet zone of ten narrow bars on each side inside the
// object, away from the label's edge and the text beside it.
TEST_P(ProductLabelTest, Code39KeepsItsQuietZone)
{
    // The only product is A002, which Code 39 can encode, so the document has no unencoded codes.
    ProductLabelDialog d;
    d.formatBox()->setCurrentText(S("A4(4X8)-code39"));
    d.addProducts({product(QStringLiteral("A002"), S("螺帽"), 5)});
    script->onModal([](QDialog &) { return 0; });
    d.printButton()->click();
    const qrep::Document &doc = d.report().document();
    ASSERT_TRUE(doc.unencodedBarcodes().isEmpty());
    const qrep::BarcodeData *code = nullptr;
    for (const qrep::RenderBand &band : doc.pages.at(0).bands)
        for (const qrep::RenderItem &item : band.items)
            if (item.type == qrep::ObjectType::Barcode && item.barcode && !item.barcode->bars.isEmpty())
                code = item.barcode.get();
    ASSERT_TRUE(code);
    // The bars lie between 0 and 1 of the object width. The starting values are the ends of that
    // range, so any bar tightens them. With a narrowest bar of 0.01, every bar must fall within
    // 0.1 to 0.9. The 1e-9 allows for rounding.
    double left = 1, right = 0, narrow = 1;
    for (const QRectF &bar : code->bars) {
        left = std::min(left, bar.left());
        right = std::max(right, bar.right());
        narrow = std::min(narrow, bar.width());
    }
    EXPECT_GE(left, 10 * narrow - 1e-9);
    EXPECT_LE(right, 1 - 10 * narrow + 1e-9);
}

// The first product has number "007", which must keep its zeros. It has special price 10 and a
// unit, and it gets colour and size through an edit and post on the grid dataset.
TEST_P(ProductLabelTest, ExportsReadBackWithoutHeadingAndWithTrailingCommas)
{
    ProductLabelDialog d;
    d.addProducts(
        {product(QStringLiteral("007"), S("螺絲"), 12, 10, S("個")), product(QStringLiteral("A002"), S("螺帽"), 5)});
    d.list().setRecNo(1);
    d.list().edit();
    d.list().fieldByName(QStringLiteral("P05")).setValue(S("紅"));
    d.list().fieldByName(QStringLiteral("P06")).setValue(QStringLiteral("L"));
    d.list().post();

    // The spreadsheet export reports the opened file's path in its message.
    d.spreadsheetButton()->click();
    ASSERT_EQ(script->messages().size(), 1u);
    EXPECT_EQ(script->lastText(), quelt::exportDoneText(opened.value(0)));
    EXPECT_EQ(script->lastCaption(), S("資料輸出發送"));
    ASSERT_EQ(opened.size(), 1);
    qoffice::Sheet sheet;
    ASSERT_TRUE(qoffice::readSheet(opened.at(0), QStringLiteral("Sheet1"), &sheet).ok);
    // The sheet has exactly two rows, with no heading row. Its columns are count, number, name,
    // price, special price, unit, colour and size.
    ASSERT_EQ(sheet.rowCount(), 2);
    const QStringList first{QStringLiteral("1"),
                            QStringLiteral("007"),
                            S("螺絲"),
                            QStringLiteral("12"),
                            QStringLiteral("10"),
                            S("個"),
                            S("紅"),
                            QStringLiteral("L")};
    for (int c = 1; c <= 8; ++c)
        EXPECT_EQ(sheet.text(1, c), first.at(c - 1)) << c;
    EXPECT_EQ(sheet.text(2, 2), QStringLiteral("A002"));

    // The text export writes lable.txt in Big5. Every line ends in a trailing comma and CRLF, and
    // missing unit, colour and size leave empty fields.
    d.textButton()->click();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(QFileInfo(opened.at(1)).fileName(), QStringLiteral("lable.txt"));
    QFile file(opened.at(1));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes,
              qoffice::encodeText(S("1,007,螺絲,12,10,個,紅,L,\r\n1,A002,螺帽,5,0,,,,\r\n"), qoffice::Encoding::Big5));
}

// An empty list gives one "沒有資料!" message per button, and no file is opened.
TEST_P(ProductLabelTest, EmptyListExportsNothing)
{
    ProductLabelDialog d;
    for (QPushButton *button : {d.spreadsheetButton(), d.textButton()}) {
        script->clear();
        button->click();
        ASSERT_EQ(script->messages().size(), 1u);
        EXPECT_EQ(script->lastText(), S("沒有資料!"));
        EXPECT_EQ(script->lastCaption(), S("資料錯誤"));
    }
    EXPECT_TRUE(opened.isEmpty());
}

// Each test runs on both engines.
QUELT_INSTANTIATE_ENGINES(ProductLabelTest);
