// The product catalogue: ten cards a page from the found list, holes for
// missing picture files, paging forward and back, the two searches, the
// category list, the fitted pictures, and printing the found list to PDF.

#include <QDir>
#include <QFile>
#include <QImage>

#include "common/globals.h"
#include "master/cataloguewindow.h"
#include "masterfixture.h"
#include "platform/report/preview.h"
#include "shell/windowregistry.h"

// Fixture for the catalogue window; every test gets a temporary program folder with an image
// subfolder that the pictures are saved to.
class CatalogueTest : public MasterTest {
protected:
    void SetUp() override
    {
        MasterTest::SetUp();
        // The program path points at the temporary folder and the picture path is relative to it,
        // so the window looks for pictures in that image folder.
        main_app_path = qtest::tempDir();
        link_pic_path = QStringLiteral(".\\image\\");
        QDir().mkpath(QDir(main_app_path).filePath(QStringLiteral("image")));
        // Remembered here and restored in TearDown.
        m_folder = QDir::currentPath();
    }
    void TearDown() override
    {
        QDir::setCurrent(m_folder); // the window makes the program folder current
        MasterTest::TearDown();
    }
    QString m_folder;
    /// Products N01..Nn with pictures n01.png..; the numbers in `missing`
    /// name a picture file that is not there.
    void products(int n, const QList<int> &missing = {}, const QString &cat = QStringLiteral("五金"))
    {
        // One 350 x 175 image is saved for every product whose file is not listed as missing; its
        // size drives the fitted geometry checked below.
        QImage image(350, 175, QImage::Format_RGB32);
        image.fill(Qt::blue);
        for (int i = 1; i <= n; ++i) {
            // Two-digit numbers, N01 to N25, so the list sorts as expected; the picture file name
            // is the number in lower case.
            const QString number = QStringLiteral("N%1").arg(i, 2, 10, QLatin1Char('0'));
            const QString pic = number.toLower() + QStringLiteral(".png");
            qtest::Product(number)
                .name(QStringLiteral("產品") + number)
                .category(cat)
                .set(QStringLiteral("item_label"), QStringLiteral("牌"))
                .picture(pic)
                .listPrice(12.5)
                .store(db(), kComp);
            if (!missing.contains(i)) {
                ASSERT_TRUE(image.save(QDir(main_app_path).filePath(QStringLiteral("image/") + pic), "PNG"));
            }
        }
    }
    /// The names on the visible cards, "-" for a hidden one.
    static QStringList page(const CatalogueWindow &w)
    {
        QStringList names;
        for (int slot = 0; slot < CatalogueWindow::CardsPerPage; ++slot) {
            const CatalogueWindow::Card &c = w.card(slot);
            // mid(2) drops the two leading characters of the card's name label and leaves the
            // number.
            names << (c.panel->isHidden() ? QStringLiteral("-") : c.name->text().mid(2));
        }
        return names;
    }
    // Numbers first to last, then the given count of hidden slots: numbers(21, 25, 5) is N21..N25
    // and five "-", and numbers(1, 0, 10) is ten hidden cards because the range is empty.
    static QStringList numbers(int first, int last, int hidden = 0)
    {
        QStringList list;
        for (int i = first; i <= last; ++i)
            list << QStringLiteral("N%1").arg(i, 2, 10, QLatin1Char('0'));
        for (int i = 0; i < hidden; ++i)
            list << QStringLiteral("-");
        return list;
    }
};

TEST_P(CatalogueTest, PagesOfTenCards)
{
    // The window is registered under the key catlog.
    EXPECT_TRUE(quelt::WindowRegistry::instance().contains(QStringLiteral("catlog")));
    products(25);
    CatalogueWindow w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("產品型錄"));
    EXPECT_EQ(page(w), numbers(1, 0, 10)); // nothing before the first search
    // Before a search, print is enabled but add and next record are not.
    EXPECT_TRUE(w.toolbar()->printButton()->isEnabled());
    EXPECT_FALSE(w.toolbar()->addButton()->isEnabled());
    EXPECT_FALSE(w.toolbar()->nextButton()->isEnabled());

    w.keywordEdit()->setText(QStringLiteral("產品"));
    w.keywordSearchButton()->click();
    EXPECT_EQ(page(w), numbers(1, 10));
    // Each step is a click on a page button and the ten slots it must leave shown. After the short
    // last page a step back shows N05..N14, not N11..N20; at the start a step back stays on
    // N01..N10; a step forward past N25 shows an empty page.
    const struct {
        QPushButton *button;
        QStringList shown;
    } steps[] = {{w.nextPageButton(), numbers(11, 20)},    {w.nextPageButton(), numbers(21, 25, 5)},
                 {w.previousPageButton(), numbers(5, 14)}, {w.previousPageButton(), numbers(1, 10)},
                 {w.previousPageButton(), numbers(1, 10)}, {w.nextPageButton(), numbers(11, 20)},
                 {w.nextPageButton(), numbers(21, 25, 5)}, {w.nextPageButton(), numbers(1, 0, 10)}};
    int step = 0;
    for (const auto &s : steps) {
        SCOPED_TRACE(step++);
        s.button->click();
        EXPECT_EQ(page(w), s.shown);
    }
}

TEST_P(CatalogueTest, MissingPictureFilesLeaveHolesAndCardsShowTheirLines)
{
    // Products 2, 5 and 9 have no picture file, and N00 has no picture name.
    products(12, {2, 5, 9});
    qtest::Product(QStringLiteral("N00")).name(QStringLiteral("無圖")).picture(QString()).store(db(), kComp);
    CatalogueWindow w;
    w.keywordEdit()->setText(QStringLiteral("N"));
    w.keywordSearchButton()->click();
    // Cards whose files are missing keep their slots but are hidden, while N00 takes no slot on
    // either page.
    EXPECT_EQ(page(w), (QStringList{"N01", "-", "N03", "N04", "-", "N06", "N07", "N08", "-", "N10"}));
    const CatalogueWindow::Card &first = w.card(0);
    // A card shows three lines: category, brand and list price.
    ASSERT_EQ(first.lines->count(), 3);
    EXPECT_EQ(first.lines->item(0)->text(), QStringLiteral("大類:五金"));
    EXPECT_EQ(first.lines->item(1)->text(), QStringLiteral("品牌:牌"));
    EXPECT_EQ(first.lines->item(2)->text(), QStringLiteral("定價:12.5"));
    // 350 x 175 fitted to 175 x 88 (87.5 to the even neighbour), top 44.
    EXPECT_EQ(first.picture->geometry(), QRect(1, 45, 175, 88));
    w.nextPageButton()->click();
    EXPECT_EQ(page(w), numbers(11, 12, 8));
}

TEST_P(CatalogueTest, CategoryAndBrandSearches)
{
    // The category and brand lists come from this company's catlog rows of types C and L; the
    // other company's category is left out, hence one entry.
    exec(QStringLiteral("insert into catlog (comp, cat_type, cat_name) values (?, 'C', '五金')"), {kComp});
    exec(QStringLiteral("insert into catlog (comp, cat_type, cat_name) values (?, 'L', '牌')"), {kComp});
    exec(QStringLiteral("insert into catlog (comp, cat_type, cat_name) values ('別家', 'C', '別類')"));
    products(3);
    // N02 moves to another category, so the category search finds N01 and N03, packed into the
    // first slots without a hole.
    exec(QStringLiteral("update item set item_cat = '文具' where item_no = 'N02'"));
    CatalogueWindow w;
    w.kindBox()->setCurrentText(QStringLiteral("產品大類"));
    EXPECT_EQ(w.valueBox()->count(), 1);
    EXPECT_EQ(w.valueBox()->itemText(0), QStringLiteral("五金"));
    w.valueBox()->setCurrentText(QStringLiteral("五金"));
    w.kindSearchButton()->click();
    EXPECT_EQ(page(w), (QStringList{"N01", "N03", "-", "-", "-", "-", "-", "-", "-", "-"}));
    w.kindBox()->setCurrentText(QStringLiteral("產品品牌"));
    EXPECT_EQ(w.valueBox()->itemText(0), QStringLiteral("牌"));
    w.valueBox()->setCurrentText(QStringLiteral("牌"));
    w.kindSearchButton()->click();
    // All three products carry the brand 牌.
    EXPECT_EQ(page(w), numbers(1, 3, 7));
}

TEST_P(CatalogueTest, PrintsTheFoundListToPdf)
{
    products(12);
    const QString rep = QDir(main_app_path).filePath(QStringLiteral("rep"));
    QDir().mkpath(rep);
    // The report layout is copied into a rep folder under the program path, where the print loads
    // it from.
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUELT_SOURCE_DIR "/rep/piclist.frf"), rep + QStringLiteral("/piclist.frf")));
    // The picture path handed to the report is the image folder as an absolute path with a
    // trailing slash.
    EXPECT_EQ(CatalogueWindow::reportVariable(QStringLiteral("picpath")).toString(),
              QDir(main_app_path).filePath(QStringLiteral("image")) + QLatin1Char('/'));
    CatalogueWindow w;
    w.keywordEdit()->setText(QStringLiteral("N"));
    w.keywordSearchButton()->click();
    const QString pdf = QDir(qtest::tempDir()).filePath(QStringLiteral("catalogue.pdf"));
    int pages = 0;
    // Printing opens the preview modally; the handler records its page count and exports it to
    // PDF.
    script->onModal([&](QDialog &d) {
        auto *preview = dynamic_cast<qrep::PreviewWindow *>(&d);
        EXPECT_NE(preview, nullptr);
        if (preview) {
            pages = preview->pageCount();
            EXPECT_TRUE(preview->exportTo(pdf));
        }
        return 0;
    });
    w.toolbar()->printButton()->click();
    EXPECT_EQ(pages, 2); // nine cards a printed page
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A PDF file starts with the bytes %PDF.
    EXPECT_TRUE(file.read(4) == "%PDF");
    // The page the window shows is where it was.
    EXPECT_EQ(page(w), numbers(1, 10));
}

QUELT_INSTANTIATE_ENGINES(CatalogueTest);
