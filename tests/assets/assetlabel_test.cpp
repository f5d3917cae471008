// The asset labels: the browser, the list, the label rows in print order,
// the counts, the sheets with zint's Code 39 bars, on both engines.

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zint.h>

#include "assetfixture.h"
#include "assets/assetbrowser.h"
#include "assets/assetlabeldialog.h"
#include "common/globals.h"
#include "platform/report/designer.h"
#include "platform/report/preview.h"
#include "platform/report/render.h"
#include "shell/mainwindow.h"
#include "shell/menu.h"
#include "shell/menutable.h"
#include "support/dialogscript.h"
#include "support/pickerinput.h"
#include "support/printtopdf.h"

namespace {

// Turns a UTF-8 literal into a QString, so the Chinese texts in the source keep their characters
// when they are compared with what the dialog and tables hold.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Seeds three labelled assets in the main company, one asset in another company and category rows
// in two companies. The browser and dialog tests then rely on exactly these rows: A1 carries a
// quantity of 2 and the rest carry 1.
class AssetLabelTest : public AssetTest {
protected:
    void SetUp() override
    {
        // A fatal failure in the base setup stops here, before any rows are seeded into a database
        // that may not exist.
        ASSERT_NO_FATAL_FAILURE(AssetTest::SetUp());
        // ownRows matches login_host against this value, so it has to be set before any rows are
        // read back.
        main_user_computer = QStringLiteral("PC1");
        // The three layouts that the format test opens, one for each label format.
        ASSERT_TRUE(qtest::copyLayouts({"flabel4.frf", "flabel5.frf", "flabel6.frf"}));
        // A2 is stored before A1, so the browser's row positions follow asset number, not
        // insertion order: row 1 is A1 and row 2 is A2.
        storeLabelled(QStringLiteral("A2"), 1, S("電腦"), S("王小明"), S("業務部"), S("二樓"));
        // A quantity of 2 is what later yields two A1 labels, because a picked row's count starts
        // at the asset's quantity.
        storeLabelled(QStringLiteral("A1"), 2, S("電腦"), S("李大同"), S("管理部"), S("一樓"));
        storeLabelled(QStringLiteral("C1"), 1, S("車輛"), S("陳先生"), S("業務部"), S("車庫"));
        // B1 belongs to kOtherComp, so it must never show in the browser or in the list.
        ASSERT_TRUE(Asset(QStringLiteral("B1"))
                        .set(QStringLiteral("for_cat"), S("電腦"))
                        .set(QStringLiteral("for_tal"), 1)
                        .store(db(), kOtherComp));
        // Only this company's FC rows should reach the browser's category box. The dep row and the
        // other company's 家具 row are there to be left out.
        const char *categories[][3] = {{"測試公司", "FC", "電腦"},
                                       {"測試公司", "FC", "車輛"},
                                       {"測試公司", "dep", "一樓"},
                                       {"乙公司", "FC", "家具"}};
        for (const auto &c : categories)
            exec(QStringLiteral("insert into catlog (comp, cat_type, cat_name) values (?, ?, ?)"),
                 {S(c[0]), S(c[1]), S(c[2])});
    }

    // Stores an asset in the main company with quantity, category, custodian, department and place
    // set. Any field not set keeps the Asset builder's value, such as the name 財產A1 that the row
    // texts show.
    void storeLabelled(const QString &number, double quantity, const QString &category, const QString &custodian,
                       const QString &department, const QString &place)
    {
        ASSERT_TRUE(Asset(number)
                        .set(QStringLiteral("for_tal"), quantity)
                        .set(QStringLiteral("for_cat"), category)
                        .set(QStringLiteral("for_care"), custodian)
                        .set(QStringLiteral("for_dep"), department)
                        .set(QStringLiteral("for_add"), place)
                        .store(db()));
    }

    /// Picks assets in the browser: the rows (1-based) clicked, then "選取後離開".
    void pick(AssetLabelDialog &d, const std::vector<int> &rows)
    {
        // The handler has to be registered before the click, because the pick button opens the
        // browser modally and the handler is what drives it.
        qtest::onDialog<AssetBrowser>(*script, [rows](AssetBrowser &browser) {
            browser.show();
            for (int row : rows)
                qtest::clickRow(browser.listGrid(), row);
            browser.chooseButton()->click();
            return 0;
        });
        // Opens the browser, which runs the handler above. The chosen assets are appended to the
        // dialog's list.
        d.pickButton()->click();
    }

    /// This login's rows of `table`: "P00:P01:P02:P03:P04:P05:P06" for the
    /// list, "P02:P03:P04:P05:P06" for the labels.
    QStringList ownRows(const QString &table)
    {
        // ptemp, the dialog's list, has seven columns P00 to P06, with P01 as the count. ptemp1,
        // the built labels, has five columns.
        const QString fields = table == QLatin1String("ptemp") ? QStringLiteral("P00, P01, P02, P03, P04, P05, P06")
                                                               : QStringLiteral("P02, P03, P04, P05, P06");
        // Ordering by qrowid compares the rows in the order the dialog wrote them, which for
        // ptemp1 is print order. The comp, account and host filter ignores rows from other logins.
        return rowTexts(QStringLiteral("select %1 from %2 where comp = ? and account = ? and login_host = ? "
                                       "order by qrowid")
                            .arg(fields, table),
                        {main_comp, main_user_no, main_user_computer});
    }

    static void setCount(AssetLabelDialog &d, int row, const QString &count)
    {
        // Edits the count column of a 1-based list row through the grid, as a user would.
        qtest::editRow(d.list(), row, QStringLiteral("P01"), count);
    }
};

TEST_P(AssetLabelTest, PickedAssetsGiveBlankPositionsThenCopiesInListOrder)
{
    // Another login's rows stay as they are.
    exec(QStringLiteral("insert into ptemp1 (comp, account, login_host, P02) values (?, 'other', 'PC2', 'X9')"),
         {kComp});
    AssetLabelDialog d;
    EXPECT_EQ(d.windowTitle(), S("財產標籤列印"));
    // The first of the three formats is chosen by default. Print and delete stay disabled until
    // the list has a row.
    EXPECT_EQ(d.formatBox()->currentText(), S("A4-(3X7)-Code39(有條碼)"));
    EXPECT_EQ(d.blankCountEdit()->text(), QStringLiteral("0"));
    EXPECT_FALSE(d.printButton()->isEnabled());
    EXPECT_FALSE(d.deleteButton()->isEnabled());

    pick(d, {2, 1}); // clicked A2 then A1: the list's order holds
    EXPECT_TRUE(d.printButton()->isEnabled());
    EXPECT_TRUE(d.deleteButton()->isEnabled());
    // P00 is 0 and P01 is the count, taken from the asset's quantity: A1 has 2 and A2 has 1.
    EXPECT_EQ(ownRows(QStringLiteral("ptemp")),
              (QStringList{S("0:2:A1:財產A1:李大同:管理部:一樓"), S("0:1:A2:財產A2:王小明:業務部:二樓")}));
    // With 3 blanks the labels start with three rows whose five fields are all empty, then two A1
    // copies for its count of 2, then one A2 copy.
    d.blankCountEdit()->setText(QStringLiteral("3"));
    // Writes ptemp1 from the list and the blank count without printing. The other tests use this
    // to inspect labels directly.
    ASSERT_TRUE(d.buildLabels());
    EXPECT_EQ(ownRows(QStringLiteral("ptemp1")),
              (QStringList{QStringLiteral("::::"), QStringLiteral("::::"), QStringLiteral("::::"),
                           S("A1:財產A1:李大同:管理部:一樓"), S("A1:財產A1:李大同:管理部:一樓"),
                           S("A2:財產A2:王小明:業務部:二樓")}));
    // The other login's label row is still there, so buildLabels removes only this login's rows.
    EXPECT_EQ(count(QStringLiteral("select count(*) from ptemp1 where account = 'other'")), 1);

    // Picking again adds to the list; deleting every row disables print and delete.
    pick(d, {3});
    EXPECT_EQ(d.list().recordCount(), 3);
    // Each click deletes the current row, so the cursor is moved to the first remaining row before
    // every delete.
    for (int left = 3; left > 0; --left) {
        d.list().first();
        d.deleteButton()->click();
    }
    EXPECT_TRUE(ownRows(QStringLiteral("ptemp")).isEmpty());
    EXPECT_FALSE(d.printButton()->isEnabled());
    EXPECT_FALSE(d.deleteButton()->isEnabled());
    EXPECT_TRUE(script->messages().empty());
}

TEST_P(AssetLabelTest, CountsAsTheGridHoldsThem)
{
    struct Case {
        const char *name;
        const char *count;
        const char *blanks;
        int labels;
        int blankRows;
    };
    // " 2 " gives 2 labels and 1 blank, so surrounding spaces are trimmed. A negative count or
    // blank count gives nothing, and an empty text counts as zero.
    const Case cases[] = {
        {"changed to 5", "5", "0", 5, 0}, {"spaces around", " 2 ", "1", 2, 1},
        {"zero", "0", "2", 0, 2},         {"below zero", "-1", "-2", 0, 0},
        {"empty", "", "", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AssetLabelDialog d;
        pick(d, {1});
        setCount(d, 1, S(c.count));
        // P01 reads back exactly as typed, spaces included. The trimming happens only when the
        // labels are built.
        EXPECT_EQ(scalar(QStringLiteral("select P01 from ptemp where account = ?"), {main_user_no}).toString(),
                  S(c.count)); // the edit reached the table at once
        d.blankCountEdit()->setText(S(c.blanks));
        ASSERT_TRUE(d.buildLabels());
        const QStringList labels = ownRows(QStringLiteral("ptemp1"));
        EXPECT_EQ(labels.count(QStringLiteral("::::")), c.blankRows);
        EXPECT_EQ(labels.count(S("A1:財產A1:李大同:管理部:一樓")), c.labels);
        EXPECT_EQ(labels.size(), c.blankRows + c.labels);
    }
}

TEST_P(AssetLabelTest, CountThatIsNoWholeNumberIsRefusedWithNothingWritten)
{
    struct Case {
        const char *count;
        const char *blanks;
        const char *message;
    };
    // A bad count names its 1-based list row and repeats the text. A bad blank count names the
    // field.
    const Case cases[] = {{"2.5", "0", "第 1 列的數量不是整數: 2.5"},
                          {"x", "0", "第 1 列的數量不是整數: x"},
                          {"1", "1.5", "「前面留空白」不是整數: 1.5"},
                          {"1", "三", "「前面留空白」不是整數: 三"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        script->clear();
        AssetLabelDialog d;
        pick(d, {1});
        ASSERT_TRUE(d.buildLabels()); // the labels printed last
        setCount(d, 1, S(c.count));
        d.blankCountEdit()->setText(S(c.blanks));
        int previews = 0;
        // Counts every modal dialog that opens. A refused print must open no preview.
        script->onModal([&previews](QDialog &) {
            ++previews;
            return 0;
        });
        d.printButton()->click();
        EXPECT_EQ(previews, 0);
        ASSERT_EQ(script->messages().size(), 1u);
        EXPECT_EQ(lastText(), S(c.message));
        EXPECT_EQ(lastCaption(), S("資料錯誤"));
        EXPECT_EQ(ownRows(QStringLiteral("ptemp1")), QStringList(2, S("A1:財產A1:李大同:管理部:一樓")));
        script->clear();
    }
}

TEST_P(AssetLabelTest, BrowserListsTheCompanysAssetsByKeywordAndCategory)
{
    AssetBrowser browser;
    EXPECT_EQ(browser.windowTitle(), S("選取產品"));
    // Only this company's assets, in number order. B1 from kOtherComp is missing.
    EXPECT_EQ(qtest::valuesOf(browser.resultList(), "for_no"),
              (QStringList{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("C1")}));
    QStringList categories;
    for (int i = 0; i < browser.categoryBox()->count(); ++i)
        categories << browser.categoryBox()->itemText(i);
    // The box lists this company's FC categories in the order 車輛, 電腦, not in their catlog
    // insertion order. The dep row and the other company's row are absent.
    EXPECT_EQ(categories, (QStringList{S("車輛"), S("電腦")}));
    // Choosing a category filters at once, without the search button.
    browser.categoryBox()->setCurrentText(S("電腦"));
    EXPECT_EQ(qtest::valuesOf(browser.resultList(), "for_no"),
              (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));

    struct Case {
        const char *keyword;
        QStringList numbers;
    };
    // The keyword matches number, category and name. 車 finds C1 even while 電腦 is still chosen, so
    // a search is not narrowed by the category box. "%" finds nothing, so the keyword is taken
    // literally and not as a LIKE wildcard.
    const Case cases[] = {{"C", {QStringLiteral("C1")}},
                          {"車", {QStringLiteral("C1")}},
                          {"財產A", {QStringLiteral("A1"), QStringLiteral("A2")}},
                          {"李大同", {}}, // custodians are not searched
                          {"%", {}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keyword);
        browser.keywordEdit()->setText(S(c.keyword));
        browser.searchButton()->click();
        EXPECT_EQ(qtest::valuesOf(browser.resultList(), "for_no"), c.numbers);
    }
    EXPECT_TRUE(browser.selectAllButton()->isEnabled());
}

TEST_P(AssetLabelTest, BrowserChoosesOnlyWithASelectionAndLeavingTakesNothing)
{
    AssetLabelDialog d;
    qtest::onDialog<AssetBrowser>(*script, [](AssetBrowser &browser) {
        browser.show();
        // With no row selected, choosing does nothing and the browser stays shown.
        browser.chooseButton()->click(); // nothing selected: stays open
        EXPECT_TRUE(browser.isVisible());
        browser.selectAllButton()->click();
        // Leaving after selecting every row hands back nothing, so the list stays empty and print
        // stays off.
        browser.leaveButton()->click();
        return 0;
    });
    d.pickButton()->click();
    EXPECT_TRUE(d.list().isEmpty());
    EXPECT_FALSE(d.printButton()->isEnabled());

    qtest::onDialog<AssetBrowser>(*script, [](AssetBrowser &browser) {
        browser.show();
        browser.selectAllButton()->click();
        browser.chooseButton()->click();
        return 0;
    });
    d.pickButton()->click();
    // Select-all followed by choose appends all three of the company's assets in number order.
    EXPECT_EQ(qtest::valuesOf(d.list(), "P02"),
              (QStringList{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("C1")}));
}

TEST_P(AssetLabelTest, EachFormatFillsSheetsOfTwentyOneAndOpensItsLayout)
{
    struct Case {
        const char *format;
        const char *layout;
        const char *shown; // a text only this layout prints
        int barcodes;      // on the first sheet
    };
    // One sheet holds 21 labels. One blank plus 21 copies makes 22, so a second page is needed,
    // and the first page has 1 blank and 20 labels with bars. flabel5 prints no bars.
    const Case cases[] = {{"A4-(3X7)-Code39(有條碼)", "flabel4.frf", "保管人: 李大同", 20},
                          {"A4-(3X7)-Code39(無條碼)", "flabel5.frf", "存放地點: 一樓", 0},
                          {"A4-(3X7)-Code39(含部門)", "flabel6.frf", "保管部門: 管理部", 20}};
    EXPECT_EQ(AssetLabelDialog::formats().size(), 3);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        const QString format = S(c.format);
        // Each case's position in the array must equal the format's index in formats().
        EXPECT_EQ(AssetLabelDialog::formats().indexOf(format), &c - cases);
        AssetLabelDialog d;
        d.formatBox()->setCurrentText(format);
        pick(d, {1});
        setCount(d, 1, QStringLiteral("21"));
        d.blankCountEdit()->setText(QStringLiteral("1")); // one label more than a sheet
        int pages = -1;
        script->onModal([&pages](QDialog &dialog) {
            // The modal that print opens is the preview. Its page count is read before it is
            // dismissed.
            pages = static_cast<qrep::PreviewWindow &>(dialog).pageCount();
            return 0;
        });
        d.printButton()->click();
        EXPECT_EQ(pages, 2);
        EXPECT_EQ(QFileInfo(d.report().layoutPath()).fileName(), S(c.layout));
        const qrep::Document &doc = d.report().document();
        int barcodes = 0;
        // Counts barcode items on the first page only. Each comparison adds 1 or 0.
        for (const qrep::RenderBand &band : doc.pages.at(0).bands)
            for (const qrep::RenderItem &item : band.items)
                barcodes += item.type == qrep::ObjectType::Barcode;
        EXPECT_EQ(barcodes, c.barcodes);
        EXPECT_TRUE(doc.pages.at(0).text().contains(S(c.shown)));

        QString designed;
        script->onModal([&designed](QDialog &dialog) {
            designed = QFileInfo(static_cast<qrep::DesignerWindow &>(dialog).path()).fileName();
            return 0;
        });
        // The designer opens the layout file of the selected format, the same one the print used.
        d.openDesigner();
        EXPECT_EQ(designed, S(c.layout));
    }
}

// The bars on the label are zint's own Code 39 of the asset number, inside
// its quiet zones.
TEST_P(AssetLabelTest, Code39OfTheAssetNumberIsZintsOwn)
{
    AssetLabelDialog d;
    pick(d, {3});
    // Dismisses the preview. No message may come, so the print ran without complaint.
    script->onModal([](QDialog &) { return 0; });
    d.printButton()->click();
    EXPECT_TRUE(script->messages().empty());
    const qrep::Document &doc = d.report().document();
    // C1 with count 1 and no blanks fills one page with one label.
    ASSERT_EQ(doc.pageCount(), 1);
    // Keeps the last barcode item found. With a single label there is only one.
    const qrep::BarcodeData *code = nullptr;
    for (const qrep::RenderBand &band : doc.pages.at(0).bands)
        for (const qrep::RenderItem &item : band.items)
            if (item.type == qrep::ObjectType::Barcode)
                code = item.barcode.get();
    ASSERT_TRUE(code);
    EXPECT_TRUE(code->error.isEmpty());
    EXPECT_EQ(code->data, QStringLiteral("C1"));

    // Builds the reference symbol with the same data, Code 39, quiet zones included.
    zint_symbol *symbol = ZBarcode_Create();
    symbol->symbology = BARCODE_CODE39;
    symbol->output_options |= BARCODE_QUIET_ZONES;
    const QByteArray data("C1");
    // Any result below ZINT_ERROR is success or only a warning, so the vector output is usable.
    ASSERT_LT(ZBarcode_Encode_and_Buffer_Vector(symbol, reinterpret_cast<const unsigned char *>(data.constData()),
                                                int(data.size()), 0),
              ZINT_ERROR);
    QList<QRectF> bars;
    // Divides each bar by the symbol's width and height to get fractions, the same units as the
    // rendered bars. Only x and width are compared below.
    for (const zint_vector_rect *r = symbol->vector->rectangles; r; r = r->next)
        bars << QRectF(r->x / symbol->vector->width, r->y / symbol->vector->height, r->width / symbol->vector->width,
                       r->height / symbol->vector->height);
    // The rectangles belong to the symbol, so they are copied out before it is deleted.
    ZBarcode_Delete(symbol);
    ASSERT_EQ(code->bars.size(), bars.size());
    for (int i = 0; i < bars.size(); ++i) {
        EXPECT_NEAR(code->bars.at(i).x(), bars.at(i).x(), 1e-6) << i;
        EXPECT_NEAR(code->bars.at(i).width(), bars.at(i).width(), 1e-6) << i;
    }
}

TEST_P(AssetLabelTest, BothMenuItemsOpenTheLabelsUnderTheRight)
{
    MainWindow form;
    // Both menu codes must open the same dialog and check the same right.
    for (const char *item : {"N271", "AA1"}) {
        SCOPED_TRACE(item);
        const quelt::MenuEntry *entry = quelt::findMenuEntry(QString::fromUtf8(item));
        ASSERT_NE(entry, nullptr);
        // With no right rows, running the entry shows "沒有權限!" and opens no dialog.
        exec(QStringLiteral("delete from acctright"));
        script->clear();
        bool opened = false;
        script->onModal([&opened](QDialog &dialog) {
            opened = dynamic_cast<AssetLabelDialog *>(&dialog) != nullptr;
            return 0;
        });
        quelt::runMenuEntry(form, *entry);
        EXPECT_EQ(lastText(), S("沒有權限!"));
        EXPECT_FALSE(opened);

        script->clear();
        // A right on program FT01 with view, add, delete, save and print set to Y opens the dialog
        // from both menu codes.
        exec(QStringLiteral("insert into acctright (comp, user_no, u_prog, u_view, u_add, u_delete, u_save, u_ptint, "
                            "u_lock, u_cost) values (?, 'tester', 'FT01', 'Y', 'Y', 'Y', 'Y', 'Y', 'N', 'N')"),
             {kComp});
        script->onModal([&opened](QDialog &dialog) {
            opened = dynamic_cast<AssetLabelDialog *>(&dialog) != nullptr;
            return 0;
        });
        quelt::runMenuEntry(form, *entry);
        EXPECT_TRUE(opened);
        EXPECT_TRUE(script->messages().empty());
    }
}

// TEST_P cases run only once the fixture is instantiated. This macro instantiates it over the
// engines.
QUELT_INSTANTIATE_ENGINES(AssetLabelTest);
