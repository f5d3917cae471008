// Batch price setting: loading a range, prices derived from the list price
// by percentages and written together by one save, the list price scaled,
// "取消" restoring every row, the percentage fields, the range pickers and
// the export.

#include <QApplication>
#include <QFile>
#include <QKeyEvent>

#include "common/globals.h"
#include "master/pricesettingwindow.h"
#include "master/productpicker.h"
#include "masterfixture.h"
#include "shell/systools.h"
#include "shell/windowregistry.h"
#include "support/dialogscript.h"
#include "shell/outputfile.h"

namespace {

/// Types a text key by key, as a user would.
void typeKeys(QWidget *w, const QString &text)
{
    // Sends one KeyPress per character with key code 0 and the character as its text, so the
    // widget's own key handling filters each character, unlike setText.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

} // namespace

class PriceSettingTest : public MasterTest {
protected:
    void SetUp() override
    {
        // Prices format to two decimals unless a test changes it, and the application path points
        // at a temporary folder, which the export test relies on.
        MasterTest::SetUp();
        main_price_fmt = QStringLiteral("%.2f");
        main_app_path = qtest::tempDir();
    }
    void product(const QString &number, double listPrice, const QString &cat = QString(),
                 const QString &brand = QString())
    {
        // Level price 1 and cost start at 1, the special flag at N, and the change time at a fixed
        // stamp, so the tests can tell a derived or restored value from the seeded one; the brand
        // goes into item_label.
        qtest::Product(number)
            .name(QStringLiteral("產品") + number)
            .listPrice(listPrice)
            .levelPrice(1, 1)
            .cost(1)
            .set(QStringLiteral("item_pts"), QStringLiteral("N"))
            .category(cat)
            .set(QStringLiteral("item_label"), brand)
            .set(QStringLiteral("item_chtime"), QStringLiteral("2020/01/01"))
            .store(db(), kComp);
    }
    // Reads a column straight from the item table, bypassing the window's dataset, so it shows
    // only what a save wrote; the field name is spliced into the SQL text, so only the column
    // names the tests pass belong here.
    double stored(const QString &number, const QString &field)
    {
        return db()
            .scalar(QStringLiteral("select %1 from item where comp = ? and item_no = ?").arg(field), {kComp, number})
            .toDouble();
    }
};

TEST_P(PriceSettingTest, RegisteredAndItsButtons)
{
    EXPECT_TRUE(quelt::WindowRegistry::instance().contains(QStringLiteral("itembase")));
    PriceSettingWindow w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("產品價格設定"));
    // Before any load, export and the toolbar's add, delete, save and cancel are all disabled.
    EXPECT_FALSE(w.exportButton()->isEnabled());
    for (QToolButton *b : {w.toolbar()->addButton(), w.toolbar()->deleteButton(), w.toolbar()->saveButton(),
                           w.toolbar()->cancelButton()})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_EQ(w.grid()->gridColumn(3).title, QStringLiteral("優惠價1"));
}

TEST_P(PriceSettingTest, PercentagesOfTheListPriceInOneWrite)
{
    const struct {
        const char *format;
        double level1;
    } cases[] = {{"%.2f", 179.10}, {"%.0f", 179}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        exec(QStringLiteral("delete from item"));
        main_price_fmt = QString::fromLatin1(c.format);
        product(QStringLiteral("P1"), 199);
        product(QStringLiteral("P2"), 100);
        PriceSettingWindow w;
        w.loadButton()->click();
        ASSERT_EQ(w.products().recordCount(), 2);
        EXPECT_TRUE(w.exportButton()->isEnabled());
        // Level price 1 at 90%, special price at 80% and cost at 60%; for P2 with list price 100
        // these give 90, 80 and 60.
        w.percentageEdit(PriceSettingWindow::LevelPrice1)->setText(QStringLiteral("90"));
        w.percentageEdit(PriceSettingWindow::SpecialPrice)->setText(QStringLiteral("80"));
        w.percentageEdit(PriceSettingWindow::Cost)->setText(QStringLiteral("60"));
        w.quickSetButton()->click();
        // Nothing is written before "存檔".
        EXPECT_DOUBLE_EQ(stored(QStringLiteral("P1"), QStringLiteral("item_p1")), 1);
        EXPECT_TRUE(w.toolbar()->saveButton()->isEnabled());
        EXPECT_TRUE(w.toolbar()->cancelButton()->isEnabled());
        w.toolbar()->saveButton()->click();
        EXPECT_FALSE(w.products().hasPendingChanges());
        EXPECT_DOUBLE_EQ(stored(QStringLiteral("P1"), QStringLiteral("item_p1")), c.level1);
        // The list price itself is not touched by the percentages.
        EXPECT_DOUBLE_EQ(stored(QStringLiteral("P1"), QStringLiteral("item_p0")), 199);
        EXPECT_DOUBLE_EQ(stored(QStringLiteral("P2"), QStringLiteral("item_p1")), 90);
        EXPECT_DOUBLE_EQ(stored(QStringLiteral("P2"), QStringLiteral("item_pt")), 80);
        EXPECT_DOUBLE_EQ(stored(QStringLiteral("P2"), QStringLiteral("item_cost")), 60);
        EXPECT_DOUBLE_EQ(stored(QStringLiteral("P2"), QStringLiteral("item_p2")), 0); // its field was empty
        // The save rewrites the change time of both rows with the same stamp from the fixture's
        // clock, replacing the seeded one.
        EXPECT_EQ(column(QStringLiteral("select item_chtime from item order by item_no")),
                  (QStringList{QStringLiteral("2024/05/17"), QStringLiteral("2024/05/17")}));
    }
}

TEST_P(PriceSettingTest, CancelRestoresEveryRow)
{
    product(QStringLiteral("P1"), 199);
    product(QStringLiteral("P2"), 100);
    product(QStringLiteral("P3"), 50);
    PriceSettingWindow w;
    w.loadButton()->click();
    // Marks the special flag Y and level price 2 at 50% on every row, then puts a non-number into
    // row 2's list price, which reads back as 0.
    w.specialFlagBox()->setCurrentText(QStringLiteral("Y"));
    w.percentageEdit(PriceSettingWindow::LevelPrice2)->setText(QStringLiteral("50"));
    w.quickSetButton()->click();
    w.products().setRecNo(2);
    w.products().edit();
    w.products().fieldByName(QStringLiteral("item_p0")).setText(QStringLiteral("abc")); // not a number: 0
    EXPECT_DOUBLE_EQ(w.products().fieldByName(QStringLiteral("item_p0")).asDouble(), 0);
    w.toolbar()->cancelButton()->click();
    EXPECT_FALSE(w.products().hasPendingChanges());
    // Cancel undoes all of it on each row: the flag returns to N, item_p2 is null again and the
    // seeded change time is back.
    for (int r = 1; r <= 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(w.products().valueAt(r, QStringLiteral("item_pts")).toString(), QStringLiteral("N"));
        EXPECT_TRUE(w.products().valueAt(r, QStringLiteral("item_p2")).isNull());
        EXPECT_EQ(w.products().valueAt(r, QStringLiteral("item_chtime")).toString(), QStringLiteral("2020/01/01"));
    }
    // P2's list price is 100 again after the "abc" edit.
    EXPECT_DOUBLE_EQ(w.products().valueAt(2, QStringLiteral("item_p0")).toDouble(), 100);
    EXPECT_FALSE(w.toolbar()->saveButton()->isEnabled());
}

TEST_P(PriceSettingTest, ListPriceAdjustedThenCostDerivedFromIt)
{
    product(QStringLiteral("P1"), 100);
    PriceSettingWindow w;
    w.loadButton()->click();
    // 110% of 100 gives a list price of 110, while the other prices keep their seeded 1.
    w.listPricePercentageEdit()->setText(QStringLiteral("110"));
    w.listPriceSetButton()->click();
    EXPECT_DOUBLE_EQ(w.products().fieldByName(QStringLiteral("item_p0")).asDouble(), 110);
    EXPECT_DOUBLE_EQ(w.products().fieldByName(QStringLiteral("item_p1")).asDouble(), 1); // not recomputed
    w.percentageEdit(PriceSettingWindow::Cost)->setText(QStringLiteral("60"));
    w.quickSetButton()->click();
    // Cost at 60% uses the adjusted list price in the window: 60% of 110 is 66.
    EXPECT_DOUBLE_EQ(w.products().fieldByName(QStringLiteral("item_cost")).asDouble(), 66);
    w.toolbar()->saveButton()->click();
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("P1"), QStringLiteral("item_p0")), 110);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("P1"), QStringLiteral("item_cost")), 66);
}

// The percentages and the list price adjustment work from the list price
// as loaded: another clerk's list price since then refuses the save of the
// products whose prices change, nothing written, and the range is shown as
// stored; set again, the prices come from the stored list price. A list
// price changed on a product this save leaves alone refuses nothing.
TEST_P(PriceSettingTest, PricesFromAListPriceChangedMeanwhileAreRefusedThenSetFromTheStoredOne)
{
    const struct {
        const char *name;
        std::function<void(PriceSettingWindow &)> set;
        bool refused;
        const char *field;
        // Another connection sets P1's list price to 150. Refused cases are then set again from
        // 150: 90% gives 135 and 110% gives 165, and P2 from its 200 gives 180 and 220. The third
        // case changes only P2, so P1 keeps its seeded 1 and P2 gets 170.
        double p1, p2; // the field of P1 and P2 stored in the end
    } cases[] = {
        {"percentages of the list price",
         [](PriceSettingWindow &w) {
             w.percentageEdit(PriceSettingWindow::LevelPrice1)->clear();
             // Cleared first so the second run, after a refusal, types into an empty field rather
             // than appending.
             typeKeys(w.percentageEdit(PriceSettingWindow::LevelPrice1), QStringLiteral("90"));
             w.quickSetButton()->click();
         },
         true, "item_p1", 135, 180},
        {"the list price adjusted",
         [](PriceSettingWindow &w) {
             w.listPricePercentageEdit()->clear();
             typeKeys(w.listPricePercentageEdit(), QStringLiteral("110"));
             w.listPriceSetButton()->click();
         },
         true, "item_p0", 165, 220},
        {"another product's price typed",
         [](PriceSettingWindow &w) {
             w.products().setRecNo(2);
             w.products().edit();
             w.products().fieldByName(QStringLiteral("item_p1")).setText(QStringLiteral("170"));
             w.products().post();
         },
         false, "item_p1", 1, 170},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("delete from item"));
        product(QStringLiteral("P1"), 100);
        product(QStringLiteral("P2"), 200);
        PriceSettingWindow w;
        w.loadButton()->click();
        ASSERT_EQ(w.products().recordCount(), 2);
        {
            // A second connection writes P1's list price as 150 through its own cached dataset and
            // commits it with updateBatch before the window saves.
            std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
            qdb::Dataset products(other.get());
            products.setCachedUpdates(true);
            products.setUpdateTable(QStringLiteral("item"));
            products.setKeyFields({QStringLiteral("comp"), QStringLiteral("item_no")});
            products.setSql(QStringLiteral("select * from item where comp = ? and item_no = 'P1'"));
            products.setParams({kComp});
            ASSERT_TRUE(products.open()) << products.lastError().toStdString();
            products.edit();
            products.fieldByName(QStringLiteral("item_p0")).setValue(150);
            products.post();
            ASSERT_TRUE(products.updateBatch()) << products.lastError().toStdString();
        }
        const QString field = QString::fromLatin1(c.field);

        // Cleared so lastText shows only the message from this save.
        script->clear();
        c.set(w);
        w.toolbar()->saveButton()->click();
        if (c.refused) {
            EXPECT_EQ(lastText(), QStringLiteral("資料已被其他使用者修改，請重新查詢！"));
            // Nothing of the refused save is stored: P1 keeps the other connection's 150 and its
            // level price 1.
            EXPECT_DOUBLE_EQ(stored(QStringLiteral("P1"), QStringLiteral("item_p0")), 150);
            EXPECT_DOUBLE_EQ(stored(QStringLiteral("P1"), QStringLiteral("item_p1")), 1);
            // P2 keeps its stored value in the changed field: list price 200, or the seeded level
            // price 1.
            EXPECT_DOUBLE_EQ(stored(QStringLiteral("P2"), field), field == QLatin1String("item_p0") ? 200 : 1);
            EXPECT_FALSE(w.products().hasPendingChanges());
            // The window drops its pending changes and shows the stored list price, 150, for P1.
            EXPECT_DOUBLE_EQ(w.products().valueAt(1, QStringLiteral("item_p0")).toDouble(), 150);
            script->clear();
            c.set(w);
            w.toolbar()->saveButton()->click();
        }
        // The final save, whether the second try or the only one, shows no message.
        EXPECT_TRUE(lastText().isEmpty()) << lastText().toStdString();
        EXPECT_FALSE(w.products().hasPendingChanges());
        EXPECT_DOUBLE_EQ(stored(QStringLiteral("P1"), field), c.p1);
        EXPECT_DOUBLE_EQ(stored(QStringLiteral("P2"), field), c.p2);
    }
}

TEST_P(PriceSettingTest, PercentagesAreWholeNumbers)
{
    PriceSettingWindow w;
    for (QLineEdit *e : {w.percentageEdit(PriceSettingWindow::LevelPrice1), w.listPricePercentageEdit()}) {
        // Typing "9.5" drops the point and leaves "95": these edits keep digits only.
        typeKeys(e, QStringLiteral("9.5"));
        EXPECT_EQ(e->text(), QStringLiteral("95"));
    }
    // Before any load the settings do nothing.
    w.quickSetButton()->click();
    w.listPriceSetButton()->click();
    // Neither button raises a message.
    EXPECT_TRUE(script->messages().empty());
}

TEST_P(PriceSettingTest, RangeAndCodeConditions)
{
    // Two categories, so the category box offers exactly two entries and starts with none chosen.
    for (const char *c : {"五金", "文具"})
        exec(QStringLiteral("insert into catlog (comp, cat_type, cat_name) values (?, 'C', ?)"),
             {kComp, QString::fromUtf8(c)});
    product(QStringLiteral("P1"), 10, QStringLiteral("五金"), QStringLiteral("甲"));
    product(QStringLiteral("P2"), 10, QStringLiteral("文具"), QStringLiteral("乙"));
    product(QStringLiteral("P3"), 10, QStringLiteral("五金"), QStringLiteral("乙"));
    PriceSettingWindow w;
    EXPECT_EQ(w.categoryBox()->count(), 2);
    EXPECT_TRUE(w.categoryBox()->currentText().isEmpty());
    // "瀏覽" of the first end fills both ends.
    qtest::onDialog<ProductPicker>(*script, [](ProductPicker &picker) {
        // Record 2 of the picker's list is P2.
        picker.resultList().setRecNo(2);
        picker.chooseButton()->click();
        return 0;
    });
    w.browseFirstButton()->click();
    EXPECT_EQ(w.firstNumberEdit()->text(), QStringLiteral("P2"));
    EXPECT_EQ(w.lastNumberEdit()->text(), QStringLiteral("P2"));
    const struct {
        const char *first, *last, *cat, *brand;
        int rows;
    } cases[] = {{"P2", "P2", "", "", 1}, {"", "", "", "", 3},       {"P2", "", "", "", 2},
                 {"", "", "五金", "", 2}, {"", "", "五金", "乙", 1}, {"", "P1", "文具", "", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.first) + c.last + c.cat + c.brand);
        w.firstNumberEdit()->setText(QString::fromLatin1(c.first));
        w.lastNumberEdit()->setText(QString::fromLatin1(c.last));
        w.categoryBox()->setEditText(QString::fromUtf8(c.cat));
        w.brandBox()->setEditText(QString::fromUtf8(c.brand));
        // Reload reads again with the edits and boxes as they stand now.
        w.toolbar()->reloadButton()->click();
        EXPECT_EQ(w.products().recordCount(), c.rows);
    }
}

TEST_P(PriceSettingTest, ExportOfTheFirstTenColumns)
{
    // A number with leading zeros in the exported row.
    product(QStringLiteral("007"), 12.5);
    QStringList opened;
    // Swaps the document opener for a hook that records the path and reports success, and puts it
    // back right after the export so a failed expectation below cannot leave the hook installed.
    auto opener = quelt::sysToolHooks().openDocument;
    quelt::sysToolHooks().openDocument = [&](const QString &path) {
        opened << path;
        return true;
    };
    PriceSettingWindow w;
    w.loadButton()->click();
    w.exportButton()->click();
    quelt::sysToolHooks().openDocument = opener;
    EXPECT_EQ(lastText(), quelt::exportDoneText(PriceSettingWindow::exportPath()));
    ASSERT_EQ(opened, QStringList{PriceSettingWindow::exportPath()});
    // The file lands in a temp folder under the application path from SetUp, named after the
    // window title with a time stamp from the fixture's clock.
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral("/temp/產品價格設定_20240517-090000.xlsx")));
    EXPECT_TRUE(QFile::exists(opened[0]));
}

QUELT_INSTANTIATE_ENGINES(PriceSettingTest);
