// Products: a new product with its lists saved in one go and read back, the
// prices a save fills in and the typed prices' rounding, the lists thinned
// and numbered, the refusals of the save and of the delete, a refused write
// that keeps everything typed, unit conversions, custom fields, components,
// and the list's search, reload, sort and rights.

#include <QApplication>
#include <QValidator>

#include "common/dbread.h"
#include "common/globals.h"
#include "master/codelistwindow.h"
#include "master/partypicker.h"
#include "master/productbrowser.h"
#include "master/productwindow.h"
#include "master/rownumbers.h"
#include "masterfixture.h"
#include "shell/stripedgrid.h"
#include "shell/windowregistry.h"
#include "support/builders.h"
#include "support/dialogscript.h"
#include "support/secondclerk.h"
#include "support/typing.h"

namespace {

using List = ProductWindow::DetailList;

// A fatal assertion in a helper that returns void only leaves the helper, so a failed setText is
// reported with the field's name and the calling test goes on.
void setText(qdb::Dataset &ds, const char *field, const QString &text)
{
    ASSERT_TRUE(ds.fieldByName(QString::fromLatin1(field)).setText(text)) << field;
}

/// Adds a row to a detail list through its button and types one value.
void addRow(ProductWindow &w, List list, qdb::Dataset &ds, const char *field, const QString &text)
{
    // Each list's add button must leave its dataset inserting a new row; one value is typed into
    // that row and the row is posted at once.
    w.addRowButton(list)->click();
    ASSERT_EQ(ds.state(), qdb::DatasetState::Insert);
    setText(ds, field, text);
    ds.post();
}

} // namespace

// Fixture for the product window: SetUp sets the program's format and rights globals and stores
// the units, a warehouse and a supplier that every test can use.
class ProductWindowTest : public MasterTest {
protected:
    void SetUp() override
    {
        MasterTest::SetUp();
        // Prices round to two decimals and quantities to none; the tests rely on this when 12.345
        // becomes 12.35 and 3.456 becomes 3.46.
        main_price_fmt = QStringLiteral("%.2f");
        main_qty_fmt = QStringLiteral("%.0f");
        // Cost is shown by default; the search and sort test turns it off to check that the cost
        // edit, its label and its grid column are hidden.
        main_u_cost = true;
        // The two units are stored as code-list entries of type P, which the window offers in its
        // unit box; the units test deletes them to start without any.
        for (const char *unit : {"個", "箱"})
            exec(QStringLiteral("insert into catlog (comp, cat_type, cat_name) values (?, 'P', ?)"),
                 {kComp, QString::fromUtf8(unit)});
        qtest::Warehouse(QStringLiteral("總倉")).store(db(), kComp);
        // S001 is the only supplier, so the party picker shows a single row when a quote is added.
        qtest::Party::supplier(QStringLiteral("S001"))
            .fullName(QStringLiteral("甲供應商股份有限公司"))
            .name(QStringLiteral("甲供應商"))
            .store(db(), kComp);
    }

    /// A product stored directly, with one colour.
    void seedProduct(const QString &number, const QString &comp = kComp)
    {
        // Stored directly, bypassing the window. The name is the prefix plus the number, which the
        // reload test compares against once typing is dropped.
        qtest::Product(number)
            .name(QStringLiteral("產品") + number)
            .listPrice(50)
            .colours({QStringLiteral("RD")})
            .store(db(), comp);
    }

    /// Starts a new product with number, name, list price and unit typed.
    void startProduct(ProductWindow &w, const QString &number, const QString &listPrice = QStringLiteral("100"))
    {
        // The add button must put the products dataset into Insert before fields are typed. The
        // four fields typed are the ones a save refuses to go without.
        w.toolbar()->addButton()->click();
        ASSERT_EQ(w.products().state(), qdb::DatasetState::Insert);
        setText(w.products(), "item_no", number);
        setText(w.products(), "item_name", QStringLiteral("螺絲"));
        setText(w.products(), "item_p0", listPrice);
        setText(w.products(), "item_ps", QStringLiteral("個"));
    }

    QStringList rowsOf(const QString &table, const QString &field, const QString &item)
    {
        // Gives each row as sn:value in sn order. The lists read this way store sn as two-digit
        // text, so a row reads like 01:RD.
        return column(QStringLiteral("select sn || ':' || %1 from %2 where comp = ? and item_no = ? order by sn")
                          .arg(field, table),
                      {kComp, item});
    }
};

TEST_P(ProductWindowTest, RegisteredUnderItsName)
{
    // The window must be registered under Tproduct.
    EXPECT_TRUE(quelt::WindowRegistry::instance().contains(QStringLiteral("Tproduct")));
}

TEST_P(ProductWindowTest, NewProductWithItsListsIsSavedInOneGoAndReadBack)
{
    // The company keeps its accounts in US$: a new supplier quote starts in it.
    ASSERT_TRUE(qtest::Company(kComp).set(QStringLiteral("comp_cur"), QStringLiteral("US$")).store(db()));
    ProductWindow w;
    startProduct(w, QStringLiteral("A100"));
    // A new product starts open (Y) and dated, and its number stays editable until it is saved.
    EXPECT_EQ(w.products().fieldByName(QStringLiteral("item_open")).asString(), QStringLiteral("Y"));
    EXPECT_EQ(w.products().fieldByName(QStringLiteral("item_date")).asString(), QStringLiteral("2024/05/17"));
    EXPECT_FALSE(w.numberEdit()->isReadOnly());

    addRow(w, List::Colours, w.colours(), "item_type", QStringLiteral("RD"));
    addRow(w, List::Sizes, w.sizes(), "item_type", QStringLiteral("M"));
    addRow(w, List::Sizes, w.sizes(), "item_type", QStringLiteral("L"));
    // A new bin row shows stock 0, not an empty field.
    w.addRowButton(List::Bins)->click();
    EXPECT_EQ(w.bins().fieldByName(QStringLiteral("item_stock")).asDouble(), 0.0); // a new bin shows 0
    setText(w.bins(), "store_no", QStringLiteral("總倉"));
    setText(w.bins(), "area", QStringLiteral("A-01"));
    w.bins().post();
    addRow(w, List::Descriptions, w.descriptions(), "spec_memo", QStringLiteral("不鏽鋼"));

    // onDialog answers the next PartyPicker, which the add-quote button opens. It checks that the
    // picker lists suppliers, with S001 as its only row, and chooses it.
    qtest::onDialog<PartyPicker>(*script, [](PartyPicker &picker) {
        EXPECT_EQ(picker.listGrid()->gridColumn(0).title, QStringLiteral("廠商編號"));
        EXPECT_EQ(picker.resultList().recordCount(), 1);
        picker.chooseButton()->click();
        return 0;
    });
    w.addRowButton(List::Quotes)->click();
    ASSERT_EQ(w.quotes().recordCount(), 1);
    // The new quote is filled in from the chosen supplier, with cus_main N, the fixture's date,
    // the product's unit and the company's currency.
    EXPECT_EQ(w.quotes().fieldByName(QStringLiteral("cus_no")).asString(), QStringLiteral("S001"));
    EXPECT_EQ(w.quotes().fieldByName(QStringLiteral("cus_name")).asString(), QStringLiteral("甲供應商"));
    EXPECT_EQ(w.quotes().fieldByName(QStringLiteral("cus_main")).asString(), QStringLiteral("N"));
    EXPECT_EQ(w.quotes().fieldByName(QStringLiteral("cus_date")).asString(), QStringLiteral("2024/05/17"));
    EXPECT_EQ(w.quotes().fieldByName(QStringLiteral("item_ps")).asString(), QStringLiteral("個"));
    EXPECT_EQ(w.quotes().fieldByName(QStringLiteral("item_cash")).asString(), QStringLiteral("US$"));
    // 12.345 is stored as 12.35, rounded to the two-decimal price format.
    setText(w.quotes(), "item_p", QStringLiteral("12.345"));
    w.quotes().post();

    // The conversion's count is typed in a second edit of the row already posted, and that edit
    // must be saved as well.
    addRow(w, List::Conversions, w.conversions(), "item_ps1", QStringLiteral("箱"));
    w.conversions().edit();
    setText(w.conversions(), "item_psnum", QStringLiteral("24"));
    w.conversions().post();

    // One save writes the product and all six lists together.
    w.toolbar()->saveButton()->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();

    // The save stamps item_chtime with the fixture's date.
    EXPECT_EQ(count(QStringLiteral("select count(*) from item where comp = ? and item_no = 'A100' and item_chtime = "
                                   "'2024/05/17'"),
                    {kComp}),
              1);
    // Each list is numbered from 01 in the order its rows were added.
    EXPECT_EQ(rowsOf(QStringLiteral("item_type1"), QStringLiteral("item_type"), QStringLiteral("A100")),
              QStringList{QStringLiteral("01:RD")});
    EXPECT_EQ(rowsOf(QStringLiteral("item_type2"), QStringLiteral("item_type"), QStringLiteral("A100")),
              (QStringList{QStringLiteral("01:M"), QStringLiteral("02:L")}));
    EXPECT_EQ(rowsOf(QStringLiteral("item_store"), QStringLiteral("store_no || area"), QStringLiteral("A100")),
              QStringList{QStringLiteral("01:總倉A-01")});
    EXPECT_EQ(rowsOf(QStringLiteral("item_spec"), QStringLiteral("spec_memo"), QStringLiteral("A100")),
              QStringList{QStringLiteral("01:不鏽鋼")});
    EXPECT_EQ(rowsOf(QStringLiteral("item_sup"), QStringLiteral("cus_no"), QStringLiteral("A100")),
              QStringList{QStringLiteral("01:S001")});
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select item_p from item_sup where item_no = 'A100'")).toDouble(),
                     12.35);
    // item_ps is numbered with integers, unlike the text-numbered lists, so its row is found with
    // sn = 1.
    EXPECT_EQ(db().scalar(QStringLiteral("select item_ps1 from item_ps where item_no = 'A100' and sn = 1")).toString(),
              QStringLiteral("箱"));
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select item_psnum from item_ps where item_no = 'A100'")).toDouble(),
                     24.0);

    // Read back: the window stands on the saved product with its lists.
    EXPECT_EQ(w.products().fieldByName(QStringLiteral("item_no")).asString(), QStringLiteral("A100"));
    EXPECT_EQ(w.sizes().recordCount(), 2);
    EXPECT_EQ(w.quotes().recordCount(), 1);
    // After the save the number is read-only, and save stays disabled until something changes.
    EXPECT_TRUE(w.numberEdit()->isReadOnly());
    EXPECT_FALSE(w.toolbar()->saveButton()->isEnabled());
    // A second window reads every list from the database, not from the first window.
    ProductWindow again;
    ASSERT_TRUE(again.products().locate(QStringLiteral("item_no"), {QStringLiteral("A100")}));
    EXPECT_EQ(again.colours().recordCount(), 1);
    EXPECT_EQ(again.bins().fieldByName(QStringLiteral("area")).asString(), QStringLiteral("A-01"));
    EXPECT_EQ(again.conversions().recordCount(), 1);
}

// When a product is saved, a price left empty takes the list price and a typed price is rounded to
// two decimals. Text that is not a number is stored as 0, and a typed 0 stays 0.
TEST_P(ProductWindowTest, EmptyPricesTakeTheListPriceAndTypedPricesAreRounded)
{
    struct Case {
        const char *field;
        const char *typed; // nullptr: left empty
        double stored;
    } cases[] = {
        {"item_p1", nullptr, 100}, {"item_p2", "0", 0},       {"item_p3", "12.346", 12.35},
        {"item_p4", "abc", 0},     {"item_pt", nullptr, 100}, {"item_cost", "7.004", 7.0},
    };
    ProductWindow w;
    // The list price 99.999 itself rounds to 100, and the empty prices then take that 100.
    startProduct(w, QStringLiteral("B200"), QStringLiteral("99.999"));
    for (const Case &c : cases) {
        // Fields whose typed text is nullptr are never touched, so they are still empty when the
        // save fills them in.
        if (c.typed)
            setText(w.products(), c.field, QString::fromUtf8(c.typed));
    }
    w.toolbar()->saveButton()->click();
    ASSERT_TRUE(script->messages().empty()) << lastText().toStdString();
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select item_p0 from item where item_no = 'B200'")).toDouble(), 100.0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_DOUBLE_EQ(
            db().scalar(QStringLiteral("select %1 from item where item_no = 'B200'").arg(QString::fromLatin1(c.field)))
                .toDouble(),
            c.stored);
    }
}

// Empty rows are thinned out of a list. A row posted empty goes at once, and a row emptied later
// goes at the save. The rows left are renumbered without gaps, so BL becomes 02 rather than 03.
TEST_P(ProductWindowTest, ColourRowsAreThinnedAndNumbered)
{
    ProductWindow w;
    startProduct(w, QStringLiteral("C1"));
    addRow(w, List::Colours, w.colours(), "item_type", QStringLiteral("RD"));
    // A row left empty goes at once; one emptied later goes at the save.
    w.addRowButton(List::Colours)->click();
    // Posting the untouched new row drops it, leaving only RD.
    w.colours().post();
    EXPECT_EQ(w.colours().recordCount(), 1);
    addRow(w, List::Colours, w.colours(), "item_type", QStringLiteral("XX"));
    addRow(w, List::Colours, w.colours(), "item_type", QStringLiteral("BL"));
    ASSERT_TRUE(w.colours().locate(QStringLiteral("item_type"), {QStringLiteral("XX")}));
    w.colours().edit();
    // The cleared value is never posted before the save, so the save has to take the pending edit
    // into account.
    w.colours().fieldByName(QStringLiteral("item_type")).setValue(QString());
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(rowsOf(QStringLiteral("item_type1"), QStringLiteral("item_type"), QStringLiteral("C1")),
              (QStringList{QStringLiteral("01:RD"), QStringLiteral("02:BL")}));

    // Twelve rows: "01" .. "12".
    for (int i = 1; i <= 11; ++i)
        addRow(w, List::Sizes, w.sizes(), "item_type", QStringLiteral("S%1").arg(i));
    // With twelve rows the numbers are two digits with a leading zero, 01 to 12, so their text
    // order matches their row order.
    addRow(w, List::Sizes, w.sizes(), "item_type", QStringLiteral("S12"));
    w.toolbar()->saveButton()->click();
    const QStringList sns = column(QStringLiteral("select sn from item_type2 where item_no = 'C1' order by sn"));
    ASSERT_EQ(sns.size(), 12);
    EXPECT_EQ(sns.first(), QStringLiteral("01"));
    EXPECT_EQ(sns.at(8), QStringLiteral("09"));
    EXPECT_EQ(sns.last(), QStringLiteral("12"));
}

// Each case leaves out one required field, or reuses a stored number, and expects exactly one
// refusal under the data-error caption. A fresh window for each case keeps the cases apart.
TEST_P(ProductWindowTest, SaveRefusals)
{
    seedProduct(QStringLiteral("DUP"));
    struct Case {
        const char *name;
        const char *number;
        const char *productName;
        const char *listPrice;
        const char *unit;
        const char *message;
    } cases[] = {
        {"no number", "", "螺絲", "10", "個", "產品編號及名稱不可以為空!"},
        {"no name", "N1", "", "10", "個", "產品編號及名稱不可以為空!"},
        {"no list price", "N1", "螺絲", "", "個", "產品定價不可以為空或0!"},
        {"list price 0", "N1", "螺絲", "0", "個", "產品定價不可以為空或0!"},
        {"no unit", "N1", "螺絲", "10", "", "產品單位定價不可為空!"},
        {"number in use", "DUP", "螺絲", "10", "個", "產品編號重覆!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Messages from the previous case are cleared so that the count covers only this save.
        script->clear();
        ProductWindow w;
        w.toolbar()->addButton()->click();
        setText(w.products(), "item_no", QString::fromUtf8(c.number));
        setText(w.products(), "item_name", QString::fromUtf8(c.productName));
        setText(w.products(), "item_p0", QString::fromUtf8(c.listPrice));
        setText(w.products(), "item_ps", QString::fromUtf8(c.unit));
        // A typed colour row shows that a refusal keeps the detail lists as well as the product's
        // fields.
        addRow(w, List::Colours, w.colours(), "item_type", QStringLiteral("GR"));
        w.toolbar()->saveButton()->click();
        EXPECT_EQ(lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
        EXPECT_EQ(script->messages().size(), 1u);
        // The refused product and its typed rows stay to be corrected.
        EXPECT_EQ(w.colours().recordCount(), 1);
        EXPECT_EQ(w.colours().fieldByName(QStringLiteral("item_type")).asString(), QStringLiteral("GR"));
        // The number stays editable so that it can be corrected.
        EXPECT_FALSE(w.numberEdit()->isReadOnly());
    }
    // Only the seeded product is in item, and GR was never written: a refused save writes nothing.
    EXPECT_EQ(count(QStringLiteral("select count(*) from item")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from item_type1 where item_type = 'GR'")), 0);
}

// After a duplicate-number refusal, the number can be changed and saved in the same window. The
// other company's OTHER does not block it, because numbers are checked within the company.
TEST_P(ProductWindowTest, RepeatedNumberCanBeCorrectedAndAnotherCompanyMayUseIt)
{
    seedProduct(QStringLiteral("DUP"));
    seedProduct(QStringLiteral("OTHER"), QStringLiteral("別家公司"));
    ProductWindow w;
    startProduct(w, QStringLiteral("DUP"));
    addRow(w, List::Colours, w.colours(), "item_type", QStringLiteral("GR"));
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("產品編號重覆!"));
    setText(w.products(), "item_no", QStringLiteral("OTHER"));
    script->clear();
    w.toolbar()->saveButton()->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    // Two colour rows now exist for OTHER: the other company's seeded RD, and this company's GR,
    // numbered 01.
    EXPECT_EQ(count(QStringLiteral("select count(*) from item_type1 where item_no = 'OTHER'")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from item_type1 where comp = ? and item_no = 'OTHER' and "
                                   "item_type = 'GR' and sn = '01'"),
                    {kComp}),
              1);
}

// With item_def renamed away, the last table of the save cannot be written. Nothing earlier in the
// same save stays in the database: no product row and no colour rows. The window still holds every
// typed row and keeps save enabled, so the same save can be tried again once the table is back.
TEST_P(ProductWindowTest, RefusedWriteWritesNothingAndKeepsWhatWasTyped)
{
    ProductWindow w;
    startProduct(w, QStringLiteral("W1"));
    addRow(w, List::Colours, w.colours(), "item_type", QStringLiteral("RD"));
    addRow(w, List::CustomFields, w.customFields(), "def_name", QStringLiteral("材質"));
    // The last table written is gone for a moment.
    exec(QStringLiteral("alter table item_def rename to item_def_away"));
    db().clearTableCache();
    w.toolbar()->saveButton()->click();
    // This failure is reported with the changed-meanwhile message under the data-error caption.
    EXPECT_EQ(lastText(), QStringLiteral("資料同步修改鎖定中, 資料重新更新後請重新輸入!"));
    EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
    exec(QStringLiteral("alter table item_def_away rename to item_def"));
    db().clearTableCache();
    EXPECT_EQ(count(QStringLiteral("select count(*) from item")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from item_type1")), 0);
    EXPECT_EQ(w.colours().recordCount(), 1);
    EXPECT_EQ(w.customFields().recordCount(), 1);
    EXPECT_TRUE(w.toolbar()->saveButton()->isEnabled());

    // With the table back, the same typing saves the product, its colour and its custom field.
    script->clear();
    w.toolbar()->saveButton()->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from item where item_no = 'W1'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from item_type1 where item_no = 'W1'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from item_def where item_no = 'W1' and def_name = '材質'")), 1);
}

// A product named on any document line cannot be deleted; a product with no documents is deleted
// only after the question is answered Yes.
TEST_P(ProductWindowTest, DeletionIsRefusedOnceADocumentLineNamesTheProduct)
{
    seedProduct(QStringLiteral("D1"));
    seedProduct(QStringLiteral("D2"));
    // Q1 has one line naming D1, and that line is what blocks the deletion.
    qtest::Document(QStringLiteral("報價"), QStringLiteral("Q1"))
        .line(QStringLiteral("D1"), 1, 0)
        .storeLines(db(), kComp);
    // D2 gets a bare row in five detail tables, to show which of them a deletion clears.
    for (const char *table : {"item_sup", "item_def", "item_ps", "item_spec", "item_store"})
        exec(QStringLiteral("insert into %1 (comp, item_no) values (?, 'D2')").arg(QString::fromLatin1(table)),
             {kComp});
    ProductWindow w;
    // The window opens on the first product, D1.
    ASSERT_EQ(w.products().fieldByName(QStringLiteral("item_no")).asString(), QStringLiteral("D1"));
    w.toolbar()->deleteButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("已有單據不可刪除!"));
    EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from item where item_no = 'D1'")), 1);

    w.toolbar()->nextButton()->click();
    ASSERT_EQ(w.products().fieldByName(QStringLiteral("item_no")).asString(), QStringLiteral("D2"));
    script->clear();
    // Answering No to the question leaves D2 in place.
    script->answer(QMessageBox::No);
    w.toolbar()->deleteButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("確定要刪除嗎?"));
    EXPECT_EQ(lastCaption(), QStringLiteral("刪除確認"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from item where item_no = 'D2'")), 1);
    script->answer(QMessageBox::Yes);
    // With Yes, the product's rows in item, item_type1, item_spec and item_store are removed,
    // while its rows in item_sup, item_def and item_ps stay.
    w.toolbar()->deleteButton()->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from item where item_no = 'D2'")), 0);
    for (const char *table : {"item_type1", "item_spec", "item_store"})
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where item_no = 'D2'").arg(QString::fromLatin1(table))),
                  0)
            << table;
    for (const char *table : {"item_sup", "item_def", "item_ps"})
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where item_no = 'D2'").arg(QString::fromLatin1(table))),
                  1)
            << table;
    // The window is left on the one product remaining.
    EXPECT_EQ(w.products().recordCount(), 1);
}

// Conversions are numbered with integers that continue from the highest stored number. The window
// opens on conversion 2, a new row gets 3 and the next one 4, and each new row has its unit filled
// in.
TEST_P(ProductWindowTest, UnitConversionsContinueTheirNumbersAndMakeTheProductUnsaved)
{
    seedProduct(QStringLiteral("U1"));
    for (int sn : {1, 2})
        exec(QStringLiteral("insert into item_ps (comp, item_no, item_ps1, item_psnum, item_ps, sn) "
                            "values (?, 'U1', '箱', 10, '個', ?)"),
             {kComp, sn});
    ProductWindow w;
    EXPECT_EQ(w.conversions().fieldByName(QStringLiteral("sn")).asInteger(), 2);
    addRow(w, List::Conversions, w.conversions(), "item_ps1", QStringLiteral("打"));
    EXPECT_EQ(w.conversions().fieldByName(QStringLiteral("sn")).asInteger(), 3);
    // The new row's unit is already set before anything is typed in it.
    EXPECT_EQ(w.conversions().fieldByName(QStringLiteral("item_ps")).asString(), QStringLiteral("個"));
    addRow(w, List::Conversions, w.conversions(), "item_ps1", QStringLiteral("盒"));
    EXPECT_EQ(w.conversions().fieldByName(QStringLiteral("sn")).asInteger(), 4);
    // Adding a detail row puts the product itself into Edit, so leaving now counts as unsaved.
    EXPECT_EQ(w.products().state(), qdb::DatasetState::Edit);
    // Answering No to the unsaved question keeps the window, so the save that follows still has
    // both new rows.
    script->answer(QMessageBox::No);
    w.toolbar()->exitButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("尚未存檔確定要離開嗎?"));
    w.toolbar()->saveButton()->click();
    // Both stored rows stay, and the two new ones follow in number order.
    EXPECT_EQ(column(QStringLiteral("select item_ps1 from item_ps where item_no = 'U1' order by sn")),
              (QStringList{QStringLiteral("箱"), QStringLiteral("箱"), QStringLiteral("打"), QStringLiteral("盒")}));
}

// The load-fields button adds a row, with empty text, for each custom field name the company uses
// on any product. A second click adds nothing, because names already in the list are not repeated.
TEST_P(ProductWindowTest, CustomFieldsLoadTheCompanysNamesOnce)
{
    seedProduct(QStringLiteral("F1"));
    seedProduct(QStringLiteral("F2"));
    exec(QStringLiteral("insert into item_def (comp, item_no, def_name, def_text) values (?, 'F2', '材質', '鐵')"),
         {kComp});
    exec(QStringLiteral("insert into item_def (comp, item_no, def_name, def_text) values (?, 'F2', '產地', '台灣')"),
         {kComp});
    ProductWindow w;
    ASSERT_EQ(w.products().fieldByName(QStringLiteral("item_no")).asString(), QStringLiteral("F1"));
    w.loadFieldsButton()->click();
    EXPECT_EQ(w.customFields().recordCount(), 2);
    w.loadFieldsButton()->click();
    EXPECT_EQ(w.customFields().recordCount(), 2);
    EXPECT_TRUE(w.customFields().fieldByName(QStringLiteral("def_text")).asString().isEmpty());

    // Deleting the only row leaves an empty one, which goes when it is left.
    w.toolbar()->cancelButton()->click();
    // After cancelling, a row is added and then deleted. Deleting the only row leaves an empty row
    // in edit, and posting that empty row removes it, leaving the list empty.
    addRow(w, List::CustomFields, w.customFields(), "def_name", QStringLiteral("顏色"));
    w.deleteRowButton(List::CustomFields)->click();
    EXPECT_EQ(w.customFields().recordCount(), 1);
    EXPECT_TRUE(w.customFields().isEditing());
    w.customFields().post();
    EXPECT_EQ(w.customFields().recordCount(), 0);
}

// Three rows are chosen in the product browser, and only K3 is added to K1's bill.
TEST_P(ProductWindowTest, ComponentsSkipTheProductItselfAndOnesAlreadyThere)
{
    seedProduct(QStringLiteral("K1"));
    seedProduct(QStringLiteral("K2"));
    seedProduct(QStringLiteral("K3"));
    exec(QStringLiteral("update item set item_cost = 3.456 where item_no = 'K3'"));
    exec(QStringLiteral("insert into item_bom (comp, item_no, item_ano, item_q) values (?, 'K1', 'K2', 2)"), {kComp});
    ProductWindow w;
    // K1's stored component K2 is loaded with the window.
    ASSERT_EQ(w.components().recordCount(), 1);
    qtest::onDialog<ProductBrowser>(*script, [](ProductBrowser &browser) {
        for (int row : {1, 2, 3})
            browser.listGrid()->setRowSelected(row, true);
        browser.chooseButton()->click();
        return 0;
    });
    w.addRowButton(List::Components)->click();
    ASSERT_EQ(w.components().recordCount(), 2);
    ASSERT_TRUE(w.components().locate(QStringLiteral("item_ano"), {QStringLiteral("K3")}));
    // A new component starts at quantity 1 with the component's cost, 3.456 rounded to 3.46 by the
    // price format, and with a unit filled in.
    EXPECT_DOUBLE_EQ(w.components().fieldByName(QStringLiteral("item_q")).asDouble(), 1.0);
    EXPECT_DOUBLE_EQ(w.components().fieldByName(QStringLiteral("item_cost")).asDouble(), 3.46);
    EXPECT_EQ(w.components().fieldByName(QStringLiteral("item_ps")).asString(), QStringLiteral("個"));
    // The save writes the added component next to the one already stored.
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(column(QStringLiteral("select item_ano from item_bom where item_no = 'K1' order by item_ano")),
              (QStringList{QStringLiteral("K2"), QStringLiteral("K3")}));
}

// The search matches the category as well as the number: A1 finds A1X by its number and B2 by its
// category. Reload brings back all three products and stays on the current one, B2.
TEST_P(ProductWindowTest, SearchReloadSortAndCostRight)
{
    seedProduct(QStringLiteral("A1X"));
    seedProduct(QStringLiteral("B2"));
    exec(QStringLiteral("update item set item_cat1 = '小A1類' where item_no = 'B2'"));
    seedProduct(QStringLiteral("C3"));
    ProductWindow w;
    w.toolbar()->searchEdit()->setText(QStringLiteral("A1"));
    w.toolbar()->searchButton()->click();
    EXPECT_EQ(w.products().recordCount(), 2);
    // last() moves to B2, the last product found, to show that reload keeps the current product.
    w.products().last();
    w.toolbar()->reloadButton()->click();
    EXPECT_EQ(w.products().recordCount(), 3);
    EXPECT_EQ(w.products().fieldByName(QStringLiteral("item_no")).asString(), QStringLiteral("B2"));

    // The first sort of a column is descending and marked ▼; sorting by the same title again
    // reverses it and marks it ▲.
    w.sortByTitle(1);
    EXPECT_EQ(w.productGrid()->gridColumn(1).title, QStringLiteral("產品名稱 ▼"));
    EXPECT_EQ(w.products().fieldByName(QStringLiteral("item_no")).asString(), QStringLiteral("C3"));
    w.sortByTitle(1);
    EXPECT_EQ(w.productGrid()->gridColumn(1).title, QStringLiteral("產品名稱 ▲"));
    EXPECT_EQ(w.products().fieldByName(QStringLiteral("item_no")).asString(), QStringLiteral("A1X"));

    // Without the cost right, a window created afterwards hides the cost edit, its label and grid
    // column 12.
    main_u_cost = false;
    ProductWindow plain;
    EXPECT_FALSE(plain.costEdit()->isVisibleTo(&plain));
    EXPECT_FALSE(plain.costLabel()->isVisibleTo(&plain));
    EXPECT_FALSE(plain.productGrid()->gridColumn(12).visible);
}

// "重讀" asks before it drops what was typed, and leaves nothing half in edit.
TEST_P(ProductWindowTest, ReloadAsksFirstAndLeavesNoHalfEdit)
{
    seedProduct(QStringLiteral("A1"));
    ProductWindow w;
    w.products().edit();
    setText(w.products(), "item_name", QStringLiteral("改名"));
    // With No, the question is asked and the typed name is kept.
    script->answer(QMessageBox::No);
    w.toolbar()->reloadButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("尚未存檔確定要離開嗎?"));
    EXPECT_EQ(w.products().fieldByName(QStringLiteral("item_name")).asString(), QStringLiteral("改名"));

    script->clear();
    script->answer(QMessageBox::Yes);
    // With Yes, exactly one question is asked, the product goes back to Browse with its stored
    // name, and save is disabled.
    w.toolbar()->reloadButton()->click();
    EXPECT_EQ(script->messages().size(), 1u);
    EXPECT_EQ(w.products().state(), qdb::DatasetState::Browse);
    EXPECT_EQ(w.products().fieldByName(QStringLiteral("item_name")).asString(), QStringLiteral("產品A1"));
    EXPECT_FALSE(w.toolbar()->saveButton()->isEnabled());

    // A new product given up by "重讀": the next one is added and saved.
    startProduct(w, QStringLiteral("N1"));
    script->clear();
    script->answer(QMessageBox::Yes);
    // Giving up a new product leaves the list with the one stored product, its number read-only
    // again and add enabled, so a following add and save work normally.
    w.toolbar()->reloadButton()->click();
    EXPECT_EQ(w.products().recordCount(), 1);
    EXPECT_TRUE(w.numberEdit()->isReadOnly());
    EXPECT_TRUE(w.toolbar()->addButton()->isEnabled());
    startProduct(w, QStringLiteral("N2"));
    script->clear();
    w.toolbar()->saveButton()->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    // Only A1 and N2 are stored; N1 was dropped, not saved.
    EXPECT_EQ(column(QStringLiteral("select item_no from item order by item_no")),
              (QStringList{QStringLiteral("A1"), QStringLiteral("N2")}));

    // Nothing typed: "重讀" asks nothing.
    script->clear();
    // With nothing typed since the last reload, no question is asked.
    w.toolbar()->reloadButton()->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
}

// A company without units: the box says where units come from, the refusal
// points at it, and units saved meanwhile in the code lists are offered.
TEST_P(ProductWindowTest, UnitsAddedInTheCodeListsAreOffered)
{
    // Without any units the box is empty, and its placeholder names the settings where units are
    // kept.
    exec(QStringLiteral("delete from catlog"));
    QWidget top; // focus is followed only in a shown window
    auto *w = new ProductWindow(&top);
    top.show();
    QApplication::setActiveWindow(&top);
    EXPECT_EQ(w->unitBox()->count(), 0);
    EXPECT_TRUE(w->unitBox()->placeholderText().contains(QStringLiteral("常用資料設定")));
    startProduct(*w, QStringLiteral("N1"));
    setText(w->products(), "item_ps", QString());
    // The unit refusal moves the focus to the unit box.
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("產品單位定價不可為空!"));
    EXPECT_EQ(QApplication::focusWidget(), w->unitBox());

    // A unit added and saved in the code-list window appears at once in the open product window's
    // box, and the placeholder goes.
    CodeListWindow codes;
    // The tab is found by its text, not by a fixed index.
    for (int i = 0; i < codes.kindTabs()->count(); ++i)
        if (codes.kindTabs()->tabText(i) == QStringLiteral("產品單位"))
            codes.kindTabs()->setCurrentIndex(i);
    codes.toolbar()->addButton()->click();
    codes.entries().fieldByName(QStringLiteral("cat_name")).setText(QStringLiteral("個"));
    codes.toolbar()->saveButton()->click();
    ASSERT_EQ(w->unitBox()->count(), 1);
    EXPECT_EQ(w->unitBox()->itemText(0), QStringLiteral("個"));
    EXPECT_TRUE(w->unitBox()->placeholderText().isEmpty());

    // "重讀" reads the lists again as well.
    exec(QStringLiteral("insert into catlog (comp, cat_type, cat_name) values (?, 'P', '箱')"), {kComp});
    // A unit inserted straight into the table appears only after a reload. The reload asks first
    // (answered Yes) and reads the unit list again.
    script->answer(QMessageBox::Yes);
    w->toolbar()->reloadButton()->click();
    EXPECT_EQ(w->unitBox()->count(), 2);
}

// A reload must not leave the mark of the earlier sort behind. Sorting by another column
// afterwards clears it, and the next sort by column 1 starts again as descending.
TEST_P(ProductWindowTest, ReadingTheListAgainLeavesNoStaleSortMark)
{
    seedProduct(QStringLiteral("A1"));
    seedProduct(QStringLiteral("B2"));
    ProductWindow w;
    w.sortByTitle(1);
    w.toolbar()->reloadButton()->click();
    // The mark of the earlier sort goes when another title is clicked.
    w.sortByTitle(0);
    EXPECT_EQ(w.productGrid()->gridColumn(1).title, QStringLiteral("產品名稱"));
    EXPECT_EQ(w.productGrid()->gridColumn(0).title, QStringLiteral("產品編號 ▼"));
    w.sortByTitle(1);
    EXPECT_EQ(w.productGrid()->gridColumn(1).title, QStringLiteral("產品名稱 ▼"));
}

// The print button opens Tplabel and the stock button opens checkstock, each as a modal dialog;
// one handler is queued for each. The current product's number is handed on in main_item_no.
TEST_P(ProductWindowTest, LabelsAndStockLookupOpenModally)
{
    seedProduct(QStringLiteral("L1"));
    ProductWindow w;
    QStringList opened;
    for (int i = 0; i < 2; ++i)
        script->onModal([&opened](QDialog &d) {
            opened << d.objectName();
            return 0;
        });
    w.toolbar()->printButton()->click();
    w.findChild<QPushButton *>(QStringLiteral("stockButton"))->click();
    EXPECT_EQ(opened, (QStringList{QStringLiteral("Tplabel"), QStringLiteral("checkstock")}));
    EXPECT_EQ(main_item_no, QStringLiteral("L1"));
}

TEST_P(ProductWindowTest, ProductNumbersTakeOnlyTheirCharacters)
{
    ProductWindow w;
    // The number edit carries a validator and a maximum length of 20.
    const QValidator *keys = w.numberEdit()->validator();
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(w.numberEdit()->maxLength(), 20);
    const struct {
        const char *text;
        bool accepted;
    } cases[] = {{"AZaz09#+-./@_", true}, {"A B", false}, {"螺絲", false}, {"A,1", false}, {"", true}};
    // Letters, digits and #+-./@_ are accepted; a space, Chinese characters or a comma are not.
    // Empty text passes here, because the save refuses it separately.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        QString text = QString::fromUtf8(c.text);
        int pos = 0;
        // Only Acceptable counts as accepted; Intermediate counts as refused.
        EXPECT_EQ(keys->validate(text, pos) == QValidator::Acceptable, c.accepted);
    }
}

// A number left in main_stock_no opens the window on that product and is then cleared, so it is
// used only once. An unknown number falls back to the first product.
TEST_P(ProductWindowTest, OpensOnTheProductHandedOver)
{
    seedProduct(QStringLiteral("H1"));
    seedProduct(QStringLiteral("H2"));
    main_stock_no = QStringLiteral("H2");
    ProductWindow w;
    EXPECT_EQ(w.products().fieldByName(QStringLiteral("item_no")).asString(), QStringLiteral("H2"));
    EXPECT_TRUE(main_stock_no.isEmpty());
    main_stock_no = QStringLiteral("NONE");
    ProductWindow first;
    EXPECT_EQ(first.products().fieldByName(QStringLiteral("item_no")).asString(), QStringLiteral("H1"));
}

// A and B show a stored product with its lists. A, another clerk, saves a
// change of one list (a row deleted and the rest renumbered, a figure
// changed, a unit conversion added after the last); B, still showing the old
// lists, changes a row of it and saves: refused in the changed-meanwhile
// words, nothing of B's save written (the product's row neither), and B
// shows the product as stored. B's change typed again is stored, and B's
// next save goes through.
TEST_P(ProductWindowTest, ASaveOverListsAnotherClerkSavedIsRefusedAndShowsThem)
{
    // Each detail table, with the columns compared and the order in which the window shows its
    // rows: custom fields by name, unit conversions by number descending.
    struct Table {
        const char *name;
        const char *fields; // as shown and compared, in the window's order
        const char *order;
    };
    const Table tables[] = {{"item_type1", "sn, item_type", "sn"},
                            {"item_type2", "sn, item_type", "sn"},
                            {"item_store", "sn, store_no, area, item_stock", "sn"},
                            {"item_spec", "sn, spec_type, spec_memo", "sn"},
                            {"item_sup", "sn, cus_no, item_memo, item_p", "sn"},
                            {"item_def", "sn, def_name, def_text", "def_name"},
                            {"item_ps", "sn, item_ps1, item_psnum", "sn desc"}};
    // Seeds two rows in each of the seven lists for P1. The %1 in each table text becomes the key
    // columns, and the rows are split at |.
    const auto seed = [this] {
        const QString key = QStringLiteral("comp, item_no, ");
        const std::pair<const char *, QString> rows[] = {
            {"item_type1 (%1sn, item_type)", QStringLiteral("'01', 'RD'|'02', 'BL'")},
            {"item_type2 (%1sn, item_type)", QStringLiteral("'01', 'S'|'02', 'M'")},
            {"item_store (%1sn, store_no, area, item_stock)", QStringLiteral("'01', '總倉', '', 5|'02', 'W2', '', 0")},
            {"item_spec (%1sn, spec_type, spec_memo)", QStringLiteral("'01', '', 'first'|'02', '', 'second'")},
            {"item_sup (%1sn, cus_no, item_memo, item_p)", QStringLiteral("'01', 'S001', '', 10|'02', 'S002', '', 20")},
            {"item_def (%1sn, def_name, def_text)", QStringLiteral("'01', 'A', ''|'02', 'B', ''")},
            {"item_ps (%1sn, item_ps1, item_psnum, item_ps)", QStringLiteral("1, '箱', 10, '個'|2, '盒', 5, '個'")}};
        for (const auto &[table, values] : rows)
            for (const QString &row : values.split(u'|'))
                exec(QStringLiteral("insert into ") + QString::fromLatin1(table).arg(key)
                         + QStringLiteral(" values (?, 'P1', ") + row + QStringLiteral(")"),
                     {kComp});
    };
    // Every list as stored and as the window shows it, each row's values
    // joined, so that a failure prints them.
    const auto stored = [this, &tables] {
        QStringList lists;
        for (const Table &t : tables) {
            QStringList rows;
            for (const QVariantList &row : db().rows(
                     QStringLiteral("select %1 from %2 where comp = ? and item_no = 'P1' order by %3")
                         .arg(QString::fromLatin1(t.fields), QString::fromLatin1(t.name), QString::fromLatin1(t.order)),
                     {kComp})) {
                QStringList values;
                for (const QVariant &v : row)
                    values << (v.isNull() ? QString() : v.toString());
                rows << values.join(u'|');
            }
            // Each list reads as its name, then its rows joined by commas with their values joined
            // by |, and the lists are joined by semicolons. shown() builds the same form, so
            // stored and shown lists compare as plain strings.
            lists << QString::fromLatin1(t.name) + QStringLiteral(": ") + rows.join(QStringLiteral(", "));
        }
        return lists.join(QStringLiteral("; ")).toStdString();
    };
    const auto shown = [&tables](ProductWindow &w) {
        // The datasets must be in the same order as tables, because entry i is labelled and
        // compared as table i.
        qdb::Dataset *const lists[] = {&w.colours(), &w.sizes(),        &w.bins(),       &w.descriptions(),
                                       &w.quotes(),  &w.customFields(), &w.conversions()};
        QStringList out;
        for (size_t i = 0; i < std::size(tables); ++i)
            out << QString::fromLatin1(tables[i].name) + QStringLiteral(": ")
                       + qtest::rowsOf(*lists[i], QString::fromLatin1(tables[i].fields).split(QStringLiteral(", ")))
                             .join(QStringLiteral(", "));
        return out.join(QStringLiteral("; ")).toStdString();
    };
    // Gives P1's name and change time, to show whether a save touched the product's own row.
    const auto product = [this] {
        return column(QStringLiteral("select coalesce(item_name, '') || '|' || coalesce(item_chtime, '') from item "
                                     "where comp = ? and item_no = 'P1'"),
                      {kComp})
            .join(u',')
            .toStdString();
    };
    // The grid of a list, its page shown.
    const auto gridOf = [](ProductWindow &w, const char *table) {
        // Found by object name, the table name followed by Grid; the page that contains it is made
        // current.
        qui::DBGrid *grid = w.findChild<StripedGrid *>(QString::fromLatin1(table) + QStringLiteral("Grid"))->grid();
        for (int i = 0; i < w.pages()->count(); ++i)
            if (w.pages()->widget(i)->isAncestorOf(grid))
                w.pages()->setCurrentIndex(i);
        return grid;
    };
    // The last row of a list typed into.
    const auto typeLast = [&gridOf](const char *table, const char *field, const QString &text) {
        // Builds B's change: a value typed into the last row of the named list, as the list stands
        // when the change is made.
        return [=, &gridOf](ProductWindow &w) {
            qui::DBGrid *grid = gridOf(w, table);
            ASSERT_TRUE(qtest::typeIntoCell(grid, grid->dataset()->recordCount() - 1, field, text));
        };
    };
    const auto deleteFirst = [](qdb::Dataset &rows) {
        // The other clerk's change: the first row is dropped and sn is renumbered as text, so the
        // old 02 becomes 01.
        rows.first();
        rows.remove();
        quelt::numberRowsAsText(rows, QStringLiteral("sn"));
    };
    // For each list: the other clerk's change, B's change, and the rows expected once B types the
    // change again. For bins, the other clerk sets the first bin's stock to 8 and B types area B-2
    // on the second bin. For conversions, the other clerk adds number 3, and B's new row becomes
    // 4, shown first in descending order.
    const struct {
        const char *table;
        std::function<void(qdb::Dataset &)> theirs;
        std::function<void(ProductWindow &)> mine;
        const char *rows; // the list stored after B's change typed again
    } cases[] = {
        {"item_type1", deleteFirst, typeLast("item_type1", "item_type", QStringLiteral("GR")), "01|GR"},
        {"item_type2", deleteFirst, typeLast("item_type2", "item_type", QStringLiteral("L")), "01|L"},
        {"item_store", [](qdb::Dataset &rows) { qtest::editRow(rows, 1, QStringLiteral("item_stock"), 8); },
         typeLast("item_store", "area", QStringLiteral("B-2")), "01|總倉||8, 02|W2|B-2|0"},
        {"item_spec", deleteFirst, typeLast("item_spec", "spec_type", QStringLiteral("注意")), "01|注意|second"},
        {"item_sup", deleteFirst, typeLast("item_sup", "item_memo", QStringLiteral("急")), "01|S002|急|20"},
        {"item_def", deleteFirst, typeLast("item_def", "def_text", QStringLiteral("x")), "01|B|x"},
        {"item_ps",
         [](qdb::Dataset &rows) {
             // The other clerk appends conversion 3, with every key field set, after the two
             // seeded ones.
             rows.append();
             for (const auto &[field, value] :
                  std::initializer_list<std::pair<const char *, QVariant>>{{"comp", kComp},
                                                                           {"item_no", QStringLiteral("P1")},
                                                                           {"sn", 3},
                                                                           {"item_ps1", QStringLiteral("打")},
                                                                           {"item_psnum", 12},
                                                                           {"item_ps", QStringLiteral("個")}})
                 rows.fieldByName(QString::fromLatin1(field)).setValue(value);
             rows.post();
         },
         [&gridOf](ProductWindow &w) {
             qui::DBGrid *grid = gridOf(w, "item_ps");
             w.addRowButton(List::Conversions)->click();
             // The added row is where the dataset stands. recNo counts from 1 and grid rows from
             // 0, as typeLast's recordCount() - 1 also shows.
             const int row = w.conversions().recNo() - 1;
             ASSERT_TRUE(qtest::typeIntoCell(grid, row, "item_ps1", QStringLiteral("DZ")));
             ASSERT_TRUE(qtest::typeIntoCell(grid, row, "item_psnum", QStringLiteral("6")));
         },
         "4|DZ|6, 3|打|12, 2|盒|5, 1|箱|10"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        // Every table is emptied and P1 stored again for each case, so no case sees another case's
        // rows.
        exec(QStringLiteral("delete from item"));
        for (const Table &t : tables)
            exec(QStringLiteral("delete from ") + QString::fromLatin1(t.name));
        ASSERT_TRUE(qtest::Product(QStringLiteral("P1")).name(QStringLiteral("螺絲")).listPrice(50).store(db(), kComp));
        seed();
        // P1's row as stored, which the refused save must leave untouched.
        const std::string before = product();

        ProductWindow w;
        // The window is sized, shown and made active so that typing into grid cells reaches it.
        w.resize(1200, 800);
        w.show();
        QApplication::setActiveWindow(&w);
        // anotherClerkSaves applies theirs to the rows of that select and saves them, after the
        // window has already read its lists.
        ASSERT_NO_FATAL_FAILURE(
            anotherClerkSaves(QStringLiteral("select * from %1 where comp = ? and item_no = 'P1' order by sn")
                                  .arg(QString::fromLatin1(c.table)),
                              c.theirs));
        // Every list as stored after the other clerk's save.
        const std::string theirs = stored();

        script->clear();
        // B's change is made on lists read before the other clerk's save.
        ASSERT_NO_FATAL_FAILURE(c.mine(w));
        // B's typing must leave the window unsaved; otherwise the refusal would test nothing.
        ASSERT_TRUE(w.toolbar()->saveButton()->isEnabled());
        w.toolbar()->saveButton()->click();
        // The refusal uses kChangedMeanwhile, and neither the lists nor the product's row are
        // written.
        EXPECT_EQ(lastText().toStdString(), quelt::kChangedMeanwhile.toStdString());
        EXPECT_EQ(stored(), theirs);
        EXPECT_EQ(product(), before);
        // Shown as stored, the typing dropped.
        EXPECT_EQ(shown(w), theirs);
        EXPECT_FALSE(w.toolbar()->saveButton()->isEnabled());

        script->clear();
        // B's change typed again over the refreshed lists is saved without a message.
        ASSERT_NO_FATAL_FAILURE(c.mine(w));
        w.toolbar()->saveButton()->click();
        EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
        const std::string after = stored();
        // A semicolon is appended so the expected rows must end where the list ends; the last list
        // has no semicolon of its own.
        EXPECT_NE((after + ";").find(std::string(c.table) + ": " + c.rows + ";"), std::string::npos) << after;
        // The window shows what was just stored.
        EXPECT_EQ(shown(w), after);

        // The clerk's own next save is no change of another's.
        qtest::typeInto(w.nameEdit(), QStringLiteral("六角螺絲"));
        qtest::leave(w.nameEdit());
        w.toolbar()->saveButton()->click();
        EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
        EXPECT_EQ(product(), "六角螺絲|2024/05/17");
        EXPECT_EQ(stored(), after);
    }
}

// A and B show product P003 with its components P001 1 and P002 1, each on
// a connection of its own. B types P002 as 3 and saves; A, still showing 1,
// types 4 over it or deletes the row and saves: refused in the
// changed-meanwhile words, B's 3 stays, and A shows the components as
// stored. A's change made again is then saved.
TEST_P(ProductWindowTest, ComponentsSavedOverAnotherClerksAreRefusedAndShownAsStored)
{
    // Finds the components grid by its object name and makes its page current.
    const auto gridOf = [](ProductWindow &w) {
        qui::DBGrid *grid = w.findChild<StripedGrid *>(QStringLiteral("item_bomGrid"))->grid();
        for (int i = 0; i < w.pages()->count(); ++i)
            if (w.pages()->widget(i)->isAncestorOf(grid))
                w.pages()->setCurrentIndex(i);
        return grid;
    };
    // Two ways A overwrites B's saved row. Typing 4 over P002's quantity is stored as 4 after the
    // retry. Deleting P002's row leaves only P001.
    const struct {
        const char *name;
        std::function<void(ProductWindow &)> mine; // on the row of P002
        QStringList after;                         // stored once made again
    } cases[] = {
        {"a quantity typed over theirs",
         [&gridOf](ProductWindow &w) { ASSERT_TRUE(qtest::typeIntoCell(gridOf(w), 1, "item_q", QStringLiteral("4"))); },
         {QStringLiteral("P001:1"), QStringLiteral("P002:4")}},
        {"their row deleted",
         [&gridOf](ProductWindow &w) {
             ASSERT_NO_FATAL_FAILURE(qtest::clickCell(gridOf(w), 1, "item_ano"));
             w.deleteRowButton(List::Components)->click();
         },
         {QStringLiteral("P001:1")}},
    };
    // Gives component:quantity in component order. QString::number prints 1.0 as 1, so rows read
    // like P002:3.
    const auto stored = [this] {
        QStringList rows;
        for (const QVariantList &row :
             db().rows(QStringLiteral("select item_ano, item_q from item_bom where comp = ? and item_no = 'P003' "
                                      "order by item_ano"),
                       {kComp}))
            rows << row.at(0).toString() + QLatin1Char(':') + QString::number(row.at(1).toDouble());
        return rows;
    };
    const auto shown = [](ProductWindow &w) {
        QStringList rows;
        const qdb::Dataset &list = w.components();
        // valueAt counts rows from 1 up to recordCount.
        for (int r = 1; r <= list.recordCount(); ++r)
            rows << list.valueAt(r, QStringLiteral("item_ano")).toString() + QLatin1Char(':')
                        + QString::number(list.valueAt(r, QStringLiteral("item_q")).toDouble());
        return rows;
    };
    // Makes w active, clears earlier messages and clicks the button with the mouse, as a user
    // would.
    const auto press = [this](ProductWindow &w, QAbstractButton *button) {
        QApplication::setActiveWindow(&w);
        script->clear();
        QTest::mouseClick(button, Qt::LeftButton);
    };
    // Clicks row 2 of the product list, the third product, and checks that it is P003.
    const auto openOnP003 = [](ProductWindow &w) {
        w.resize(1200, 800);
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_NO_FATAL_FAILURE(qtest::clickCell(w.productGrid(), 2, "item_no"));
        ASSERT_EQ(w.products().fieldByName(QStringLiteral("item_no")).asString(), QStringLiteral("P003"));
    };
    for (const char *number : {"P001", "P002", "P003"})
        seedProduct(QString::fromLatin1(number));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("delete from item_bom"));
        for (const char *component : {"P001", "P002"})
            exec(QStringLiteral("insert into item_bom (comp, item_no, item_ano, item_q) values (?, 'P003', ?, 1)"),
                 {kComp, QString::fromLatin1(component)});
        // A's program is set up before window a, and B's after a but before b; the test then
        // asserts that the two windows' datasets hold different connections. Declared before the
        // windows, both programs outlive the windows within each case.
        const std::unique_ptr<Connections> programA = qtest::clerksProgram(*m_db);
        std::unique_ptr<Connections> programB;
        ProductWindow a;
        ASSERT_NO_FATAL_FAILURE(openOnP003(a));
        programB = qtest::clerksProgram(*m_db);
        ProductWindow b;
        ASSERT_NO_FATAL_FAILURE(openOnP003(b));
        ASSERT_NE(a.products().connection(), b.products().connection());
        ASSERT_EQ(shown(a), (QStringList{QStringLiteral("P001:1"), QStringLiteral("P002:1")}));

        QApplication::setActiveWindow(&b);
        // B types 3 on P002's row (grid row 1, counting from 0) and saves, so the stored quantity
        // becomes 3.
        ASSERT_TRUE(qtest::typeIntoCell(gridOf(b), 1, "item_q", QStringLiteral("3")));
        press(b, b.toolbar()->saveButton());
        ASSERT_TRUE(script->messages().empty()) << lastText().toStdString();
        const QStringList theirs{QStringLiteral("P001:1"), QStringLiteral("P002:3")};
        ASSERT_EQ(stored(), theirs);

        QApplication::setActiveWindow(&a);
        // A still shows 1 when it makes its change and saves. The save is refused, B's 3 stays, A
        // shows the stored components, and save is disabled.
        ASSERT_NO_FATAL_FAILURE(c.mine(a));
        press(a, a.toolbar()->saveButton());
        EXPECT_EQ(lastText(), quelt::kChangedMeanwhile);
        EXPECT_EQ(stored(), theirs);
        EXPECT_EQ(shown(a), theirs);
        EXPECT_FALSE(a.toolbar()->saveButton()->isEnabled());

        QApplication::setActiveWindow(&a);
        // Made again over the refreshed rows, A's change saves without a message.
        ASSERT_NO_FATAL_FAILURE(c.mine(a));
        press(a, a.toolbar()->saveButton());
        EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
        EXPECT_EQ(stored(), c.after);
        EXPECT_EQ(shown(a), c.after);
    }
}

// Without this instantiation the TEST_P cases of ProductWindowTest would not run.
QUELT_INSTANTIATE_ENGINES(ProductWindowTest);
