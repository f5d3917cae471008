/*
 * Checks the report layout model: a layout saved to XML and read back loses nothing and yields
 * identical bytes, and malformed XML is refused with a message and leaves the layout untouched. It
 * also checks that the shipped letterhead file matches the built-in one, and that prepared reports
 * place multi-column cards with pictures and draw charts. Each test builds or loads a Layout,
 * hands it with table sources to a Report, calls prepare() and then inspects the rendered pages or
 * the exported files.
 */
#include "reporttest.h"

#include "platform/report/export.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

// Folder of layout files in the source tree; file names are appended to it directly, so the
// trailing slash is required.
const QString kRep = QStringLiteral(QUELT_SOURCE_DIR "/rep/");

// Every field set below must be written by toXml and read by fromXml; a field added to the model
// but not serialised makes the second toXml differ from the first.
TEST(ReportLayout, XmlRoundTripKeepsEverything)
{
    qrep::Layout l;
    l.name = QStringLiteral("stock1");
    l.doublePass = true;
    l.page = qrep::PageSetup{210, 139.7, 8, 6, 8, 6};
    qrep::Band g;
    g.type = qrep::BandType::GroupHeader;
    g.name = QStringLiteral("G1");
    g.height = 22.5;
    g.condition = QStringLiteral("[frDBDataSet1.\"stock_no\"]");
    g.newPage = g.resetPageNumbers = g.repeatOnNewPage = true;
    qrep::Band d;
    d.type = qrep::BandType::MasterData;
    d.name = QStringLiteral("D1");
    d.dataset = QStringLiteral("frDBDataSet2");
    d.link = QStringLiteral("stock_no=stock_no");
    d.columns = 4;
    d.stretch = true;
    qrep::ReportObject t;
    t.name = QStringLiteral("amountText");
    t.rect = QRectF(1.5, 2, 30, 4.5);
    // Angle brackets, an ampersand, quotes and non-Latin text together exercise XML escaping of
    // object text.
    t.text = QStringLiteral("金額 <[Sum([amt])]> & \"引號\"");
    t.format = QStringLiteral("#,##0.00");
    t.font = qrep::FontSpec{QStringLiteral("新細明體"), 9.5, true, false, true};
    t.hAlign = 2;
    t.vAlign = 1;
    t.wordWrap = t.stretch = t.hideZeros = true;
    t.frame = qrep::FrameTop | qrep::FrameBottom;
    t.frameWidth = 0.5;
    t.fill = QColor(QStringLiteral("#c0dcc0"));
    t.printIf = QStringLiteral("[smoney] = 'Y'");
    qrep::ReportObject b;
    b.type = qrep::ObjectType::Barcode;
    b.name = QStringLiteral("Bar");
    b.symbology = QStringLiteral("Code93");
    b.showText = false;
    b.text = QStringLiteral("[P02]");
    qrep::ReportObject c;
    c.type = qrep::ObjectType::Chart;
    c.name = QStringLiteral("Chart1");
    c.chartType = QStringLiteral("pie");
    c.chartSource = QStringLiteral("sales");
    c.chartCategory = QStringLiteral("[cus_name]");
    c.chartValues = QStringLiteral("[amt];[qty]");
    c.chartTitles = QStringLiteral("金額;數量");
    c.chartTitle = QStringLiteral("客戶分析");
    // Objects keep their order, so when read back index 0 is the text, 1 the barcode and 2 the
    // chart.
    d.objects = {t, b, c};
    l.bands = {g, d};

    const QByteArray xml = l.toXml();
    qrep::Layout back;
    QString error;
    ASSERT_TRUE(back.fromXml(xml, &error)) << error.toStdString();
    // Byte equality of the re-serialised XML proves the output is stable, not only that the fields
    // checked below survive.
    EXPECT_EQ(back.toXml(), xml);
    EXPECT_EQ(back.page, l.page);
    ASSERT_EQ(back.bands.size(), 2);
    const qrep::ReportObject &t2 = back.bands[1].objects[0];
    EXPECT_EQ(t2.text, t.text);
    EXPECT_EQ(t2.font, t.font);
    EXPECT_EQ(t2.rect, t.rect);
    EXPECT_EQ(t2.frame, t.frame);
    EXPECT_TRUE(t2.hideZeros);
    EXPECT_EQ(t2.fill, t.fill);
    EXPECT_EQ(back.bands[1].objects[2].chartValues, c.chartValues);
    EXPECT_TRUE(back.bands[0].resetPageNumbers);
    EXPECT_EQ(back.bands[1].columns, 4);
    // One attribute a line is not asked; a band or object a line is what keeps diffs small.
    EXPECT_GE(xml.count('\n'), 6);
}

// Each case breaks one rule: input that is not XML, a wrong root element, an unknown band type, an
// object outside any band, a non-numeric size, a zero page width and an unterminated document.
TEST(ReportLayout, MalformedFilesAreRefusedWithAReason)
{
    struct Case {
        const char *name;
        const char *xml;
    };
    const Case cases[] = {
        {"not xml", "hello"},
        {"other root", "<html><body/></html>"},
        {"unknown band", "<report><band type=\"middle\" height=\"5\"/></report>"},
        {"object outside band", "<report><text x=\"0\" y=\"0\" w=\"1\" h=\"1\">a</text></report>"},
        {"bad number", "<report><band type=\"masterData\" height=\"abc\"/></report>"},
        {"zero page", "<report><page width=\"0\" height=\"10\"/></report>"},
        {"unclosed", "<report><band type=\"masterData\" height=\"5\">"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from the built-in letterhead, whose name is comp, shows that a failed parse
        // keeps the previous contents rather than clearing them.
        qrep::Layout l = qrep::letterheadLayout();
        QString error;
        EXPECT_FALSE(l.fromXml(QByteArray(c.xml), &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(l.name, QStringLiteral("comp")); // left as it was
    }
}

// Compares the letterhead file shipped in the rep folder with the built-in letterheadLayout field
// by field, so editing one requires editing the other; objects are matched by position, not by
// name.
TEST(ReportLayout, ShippedLetterheadIsTheBuiltInOne)
{
    qrep::Layout file;
    QString error;
    ASSERT_TRUE(file.load(kRep + QStringLiteral("comp.fr3"), &error)) << error.toStdString();
    const qrep::Layout builtIn = qrep::letterheadLayout();
    EXPECT_EQ(file.page, builtIn.page);
    ASSERT_EQ(file.bands.size(), 1);
    ASSERT_EQ(file.bands[0].objects.size(), builtIn.bands[0].objects.size());
    for (int i = 0; i < builtIn.bands[0].objects.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(file.bands[0].objects[i].rect, builtIn.bands[0].objects[i].rect);
        EXPECT_EQ(file.bands[0].objects[i].text, builtIn.bands[0].objects[i].text);
        EXPECT_EQ(file.bands[0].objects[i].font, builtIn.bands[0].objects[i].font);
    }
}

// Writes a wide red JPEG and a tall blue PNG into an image folder, then prints four catalogue rows
// through piclist.frf, whose picture path comes from the picpath variable.
TEST(ReportLayout, CatalogueCardsWithPictures)
{
    QTemporaryDir dir;
    const QString pics = dir.filePath(QStringLiteral("image"));
    QDir().mkpath(pics);
    QImage red(200, 100, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(pics + QStringLiteral("/p1.jpg")));
    QImage blue(80, 160, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(pics + QStringLiteral("/p2.png")));

    qrep::Report rep;
    ASSERT_TRUE(rep.loadLayout(kRep + QStringLiteral("piclist.frf"))) << rep.lastError().toStdString();
    QList<QVariantList> rows = {
        {"P001", "電鑽", "工具", "牧田", "p1.jpg", 3500.0, ""},
        {"P002", "扳手組", "工具", "世達", "p2.png", 1250.5, "特價"},
        {"P003", "手套", "耗材", "", "missing.jpg", 80.0, ""},
        {"P004", "鐵鎚", "工具", "", "p1.jpg", 300.0, ""},
    };
    rep.addSource(
        QStringLiteral("frDBDataSet1"),
        reptest::table({"item_no", "item_name", "item_cat", "item_label", "item_pic", "item_p0", "item_ps"}, rows));
    // Only picpath is answered; its trailing slash lets the item_pic file name be appended
    // directly, and any other name gets an empty QVariant.
    rep.setVariableHandler([&](const QString &name) -> QVariant {
        return name == QLatin1String("picpath") ? QVariant(pics + u'/') : QVariant();
    });
    ASSERT_TRUE(rep.prepare()) << rep.lastError().toStdString();
    ASSERT_EQ(rep.pageCount(), 1);
    const qrep::RenderPage &page = rep.document().pages[0];
    QList<const qrep::RenderBand *> cards;
    for (const auto &b : page.bands)
        if (b.name == QLatin1String("MasterData1"))
            cards.append(&b);
    ASSERT_EQ(cards.size(), 4);
    // Cards are 190/3 mm apart, so three fit across a 190 mm row and the fourth wraps back to the
    // first column on a lower row.
    EXPECT_DOUBLE_EQ(cards[1]->rect.left() - cards[0]->rect.left(), 190.0 / 3);
    EXPECT_DOUBLE_EQ(cards[3]->rect.left(), cards[0]->rect.left()); // fourth card opens a new row
    EXPECT_GT(cards[3]->rect.top(), cards[0]->rect.top());
    auto picture = [](const qrep::RenderBand *b) -> QImage {
        for (const auto &it : b->items)
            if (it.type == qrep::ObjectType::Picture)
                return it.image;
        return QImage();
    };
    // The picture sizes show that each card got the image named in its own row, loaded at its
    // pixel size: 200x100 for p1.jpg and 80x160 for p2.png.
    EXPECT_EQ(picture(cards[0]).size(), QSize(200, 100));
    EXPECT_EQ(picture(cards[1]).size(), QSize(80, 160));
    EXPECT_TRUE(picture(cards[2]).isNull()); // a missing picture leaves the card without one
    const QStringList texts = reptest::texts(page, QStringLiteral("MasterData1"));
    EXPECT_TRUE(texts.contains(QStringLiteral("定價:1,250.5")));
    EXPECT_TRUE(texts.contains(QStringLiteral("大類:耗材")));
    EXPECT_EQ(reptest::texts(page, QStringLiteral("PageFooter1")), QStringList{"第 1 頁 / 共 1 頁"});

    // The RTF carries the pictures as JPEG.
    const QString rtf = dir.filePath(QStringLiteral("cat.rtf"));
    ASSERT_TRUE(rep.exportRtf(rtf));
    QFile f(rtf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Cards 0, 1 and 3 have pictures (p1, p2, p1) and the third has none, giving 3 JPEG blips;
    // p2.png is among them, so PNG pictures are written as JPEG too.
    EXPECT_EQ(f.readAll().count("\\jpegblip"), 3);
}

TEST(ReportLayout, ChartIsDrawnIntoThePage)
{
    const char *xml = R"(<report>
      <page width="120" height="90" left="0" top="0" right="0" bottom="0"/>
      <band type="reportTitle" name="T" height="90">
        <chart name="C" x="0" y="0" w="120" h="90" chartType="bar" source="s" category="[m]" values="[v]" titles="金額"/>
      </band>
    </report>)";
    qrep::Report rep;
    rep.setLayout(reptest::layout(xml));
    // Three categories with one value column give a single series: 10, 30, 20.
    rep.addSource(QStringLiteral("s"), reptest::table({"m", "v"}, {{"1月", 10.0}, {"2月", 30.0}, {"3月", 20.0}}));
    ASSERT_TRUE(rep.prepare());
    const qrep::RenderItem &item = rep.document().pages[0].bands[0].items[0];
    ASSERT_TRUE(item.chart);
    EXPECT_EQ(item.chart->categories, (QStringList{"1月", "2月", "3月"}));
    EXPECT_EQ(item.chart->series.value(0), (QList<double>{10, 30, 20}));
    QTemporaryDir dir;
    // Exports at 100 dpi and quality 90; the single 120 by 90 mm page becomes one file.
    const QStringList files = rep.exportJpeg(dir.filePath(QStringLiteral("chart.jpg")), 100, 90);
    ASSERT_EQ(files.size(), 1);
    QImage img(files.first());
    ASSERT_FALSE(img.isNull());
    int coloured = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // Counts strongly saturated pixels; a white background and grey or black text and axes
            // have low saturation, so more than 500 means coloured bars were painted.
            coloured += c.saturation() > 80;
        }
    EXPECT_GT(coloured, 500); // the bars
}

} // namespace
