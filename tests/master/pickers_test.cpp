// The shared pickers: the bounded opening lists, the field chooser and
// keyword, title sorting, the choice handed back (one row, several rows in
// click order, or nothing after "離開"), the custom-field search and the
// supplier quotes.

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include "common/globals.h"
#include "master/partybrowser.h"
#include "master/partypicker.h"
#include "master/productbrowser.h"
#include "master/productfieldsearch.h"
#include "master/productpicker.h"
#include "master/supplierquotepicker.h"
#include "masterfixture.h"
#include "support/pickerinput.h"

namespace {

// Thin wrapper over the shared click helper so the browser tests read as clicks on a grid row; in
// these tests row 3 yields P0003, so rows count from 1.
void click(qui::DBGrid *grid, int row)
{
    qtest::clickRow(grid, row);
}

// Reduces a pick to its product numbers so a whole result, order included, compares in one
// EXPECT_EQ; an empty pick gives an empty list.
QStringList numbers(const QList<PickedProduct> &products)
{
    QStringList list;
    for (const PickedProduct &p : products)
        list << p.number;
    return list;
}

} // namespace

class PickersTest : public MasterTest {
protected:
    // Sets the global price mask after the fixture's own setup, so every picker built in a test
    // starts from the same mask.
    void SetUp() override
    {
        MasterTest::SetUp();
        main_price_mask = QStringLiteral("#,##0.00");
    }
    // Stores n products in one transaction, numbered from `from` with four-digit zero padding
    // (from = 1, n = 3 gives P0001 to P0003); the name carries the unpadded number, odd numbers
    // get 五金 and even ones 文具, the list price is i × 1.5 (P0002 costs 3.0), and the product is
    // open only for the exact text "Y". ASSERT_TRUE in a void helper returns from the helper only,
    // so a failed begin skips the inserts without ending the test.
    void seedProducts(int n, const QString &open = QStringLiteral("Y"), int from = 1)
    {
        ASSERT_TRUE(db().begin());
        for (int i = from; i < from + n; ++i)
            qtest::Product(QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0')))
                .name(QStringLiteral("產品%1").arg(i))
                .category(i % 2 ? QStringLiteral("五金") : QStringLiteral("文具"))
                .listPrice(i * 1.5)
                .open(open == QLatin1String("Y"))
                .store(db(), kComp);
        ASSERT_TRUE(db().commit());
    }
    // The full name is the short name followed by 股份有限公司, and every party shares one phone,
    // address and contact, which the supplier test then expects in the shcus_ globals.
    void seedParty(const QString &type, const QString &number, const QString &name)
    {
        qtest::Party(type, number)
            .fullName(name + QStringLiteral("股份有限公司"))
            .name(name)
            .phone(QStringLiteral("02-1"))
            .address(QStringLiteral("台北"))
            .contact(QStringLiteral("王先生"))
            .store(db(), kComp);
    }
};

TEST_P(PickersTest, ProductPickerOpensOnTheFirstThousandOnSale)
{
    // 1005 products on sale plus one stopped product numbered P2000; the opening list stops at
    // 1000 rows in number order, so it runs from P0001 to P1000.
    seedProducts(1005);
    seedProducts(1, QStringLiteral("N"), 2000);
    ProductPicker picker;
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("產品搜尋"));
    EXPECT_EQ(picker.resultList().recordCount(), 1000);
    EXPECT_EQ(picker.resultList().fieldByName(QStringLiteral("item_no")).asString(), QStringLiteral("P0001"));
    picker.resultList().last();
    EXPECT_EQ(picker.resultList().fieldByName(QStringLiteral("item_no")).asString(), QStringLiteral("P1000"));
    // Exactly the result columns, whatever the statement.
    EXPECT_EQ(picker.resultList().fieldNames(),
              (QStringList{QStringLiteral("item_no"), QStringLiteral("item_name"), QStringLiteral("item_label"),
                           QStringLiteral("item_cat"), QStringLiteral("item_cat1"), QStringLiteral("item_p0"),
                           QStringLiteral("item_ps")}));
    EXPECT_EQ(picker.fieldChooser()->currentText(), QStringLiteral("產品編號"));
    EXPECT_EQ(picker.fieldChooser()->count(), 7);

    // A search has no limit; products no longer on sale only when asked.
    picker.fieldChooser()->setEditText(QStringLiteral("產品編號"));
    picker.keywordEdit()->setText(QStringLiteral("P"));
    picker.searchButton()->click();
    EXPECT_EQ(picker.resultList().recordCount(), 1005);
    picker.showStoppedBox()->setChecked(true);
    picker.searchButton()->click();
    EXPECT_EQ(picker.resultList().recordCount(), 1006);
    // A chooser text that names no column: no keyword condition.
    picker.fieldChooser()->setEditText(QStringLiteral("隨便"));
    picker.keywordEdit()->setText(QStringLiteral("不會有"));
    picker.searchButton()->click();
    // Still 1006 because the stopped box stays checked from the search before.
    EXPECT_EQ(picker.resultList().recordCount(), 1006);
    // The stopped product is named 產品2000, which does not contain 產品100, so only products on sale
    // match here.
    picker.fieldChooser()->setEditText(QStringLiteral("產品名稱"));
    picker.keywordEdit()->setText(QStringLiteral("產品100"));
    picker.searchButton()->click();
    EXPECT_EQ(picker.resultList().recordCount(), 7); // 100, 1000 .. 1005
}

TEST_P(PickersTest, TitleClicksSortAndMarkTheTitle)
{
    seedProducts(3);
    ProductPicker picker;
    qui::DBGrid *grid = picker.listGrid();
    const struct {
        int column;
        const char *title;
        const char *first;
    } clicks[] = {
        {1, "產品名稱 ▼", "P0003"}, {1, "產品名稱 ▲", "P0001"}, {1, "產品名稱 ▼", "P0003"}, {0, "產品編號 ▼", "P0003"}};
    // Each sortByTitle on a column flips its marker: the first click on the name column sorts
    // descending (▼, P0003 first), the second ascending, the third descending again; switching to
    // column 0 starts that column at ▼.
    for (const auto &c : clicks) {
        SCOPED_TRACE(c.title);
        picker.sortByTitle(c.column);
        EXPECT_EQ(grid->gridColumn(c.column).title, QString::fromUtf8(c.title));
        picker.resultList().first();
        EXPECT_EQ(picker.resultList().fieldByName(QStringLiteral("item_no")).asString(), QString::fromUtf8(c.first));
    }
    EXPECT_EQ(grid->gridColumn(1).title, QStringLiteral("產品名稱")); // reset by the other click
    // A marked title is not found by its plain text: no keyword condition.
    picker.fieldChooser()->setEditText(QStringLiteral("產品編號"));
    picker.keywordEdit()->setText(QStringLiteral("P0002"));
    picker.searchButton()->click();
    // Three rows because the chooser text 產品編號 no longer equals column 0's title, which now
    // carries ▼.
    EXPECT_EQ(picker.resultList().recordCount(), 3);
}

TEST_P(PickersTest, ProductPickerChoosesByKeyAndLeavesEmpty)
{
    seedProducts(3);
    // Advancing once puts the list on its second row (P0002); a plain letter key sent to the grid
    // then chooses that row and closes the dialog.
    qtest::onDialog<ProductPicker>(*script, [](ProductPicker &picker) {
        picker.resultList().next();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(picker.listGrid(), &key);
        return 0;
    });
    const std::optional<PickedProduct> chosen = ProductPicker::pick(nullptr);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->number, QStringLiteral("P0002"));
    EXPECT_EQ(chosen->name, QStringLiteral("產品2"));
    EXPECT_EQ(chosen->unit, QStringLiteral("個"));
    // The list price 3.0 is 2 × 1.5 from seedProducts.
    EXPECT_DOUBLE_EQ(chosen->listPrice, 3.0);

    qtest::onDialog<ProductPicker>(*script, [](ProductPicker &picker) {
        // "離開" empties the list before closing, and pick then hands back nothing.
        picker.leaveButton()->click();
        EXPECT_TRUE(picker.resultList().isEmpty());
        return 0;
    });
    EXPECT_FALSE(ProductPicker::pick(nullptr));
}

TEST_P(PickersTest, ProductBrowserHandsBackClickedRowsInClickOrder)
{
    seedProducts(4);
    // A single 文具 category row, so the browser's category box holds exactly one entry.
    exec(QStringLiteral("insert into catlog (comp, cat_type, cat_name) values (?, 'C', '文具')"), {kComp});
    qtest::onDialog<ProductBrowser>(*script, [](ProductBrowser &browser) {
        browser.show();
        EXPECT_EQ(browser.fieldChooser()->currentText(), QStringLiteral("產品編號"));
        EXPECT_EQ(browser.fieldChooser()->count(), 10); // 成本 is never offered
        // Select-all stays disabled until a search has run; the second dialog clicks search first
        // and it then selects all four.
        EXPECT_FALSE(browser.selectAllButton()->isEnabled());
        browser.chooseButton()->click(); // nothing selected: stays open
        EXPECT_FALSE(browser.chosen());
        // Clicks toggle rows and keep their order: 3, 1 and 4, then 4 again removes it, leaving
        // P0003 then P0001.
        click(browser.listGrid(), 3);
        click(browser.listGrid(), 1);
        click(browser.listGrid(), 4);
        click(browser.listGrid(), 4); // toggled off again
        browser.chooseButton()->click();
        return 0;
    });
    EXPECT_EQ(numbers(ProductBrowser::pickMany(nullptr)),
              (QStringList{QStringLiteral("P0003"), QStringLiteral("P0001")}));

    qtest::onDialog<ProductBrowser>(*script, [](ProductBrowser &browser) {
        browser.searchButton()->click();
        browser.selectAllButton()->click();
        EXPECT_EQ(browser.listGrid()->selectedCount(), 4);
        // Leaving discards the four selected rows, so pickMany returns an empty list.
        browser.leaveButton()->click();
        return 0;
    });
    EXPECT_TRUE(ProductBrowser::pickMany(nullptr).isEmpty());

    ProductBrowser browser;
    ASSERT_EQ(browser.categoryBox()->count(), 1);
    // Choosing 文具 filters to the even products P0002 and P0004.
    browser.categoryBox()->setCurrentIndex(0);
    EXPECT_EQ(browser.resultList().recordCount(), 2);
    EXPECT_EQ(browser.resultList().fieldByName(QStringLiteral("item_cat")).asString(), QStringLiteral("文具"));
}

TEST_P(PickersTest, PartyPickerInSupplierModeFillsItsResults)
{
    seedParty(QStringLiteral("S"), QStringLiteral("S01"), QStringLiteral("甲廠"));
    seedParty(QStringLiteral("S"), QStringLiteral("S02"), QStringLiteral("乙廠"));
    seedParty(QStringLiteral("C"), QStringLiteral("C01"), QStringLiteral("丙客"));
    // A stale value in shcus_cus_no shows that opening the picker clears the earlier choice.
    shcus_cus_no = QStringLiteral("舊的");
    qtest::onDialog<PartyPicker>(*script, [](PartyPicker &picker) {
        EXPECT_TRUE(shcus_cus_no.isEmpty()); // an earlier choice is gone
        EXPECT_EQ(picker.listGrid()->gridColumn(0).title, QStringLiteral("廠商編號"));
        EXPECT_EQ(picker.listGrid()->gridColumn(1).title, QStringLiteral("廠商名稱"));
        EXPECT_EQ(picker.resultList().recordCount(), 2);
        // Sorting number descending puts S02 first; the double-click then picks the current row.
        picker.sortByTitle(0);
        EXPECT_EQ(picker.listGrid()->gridColumn(0).title, QStringLiteral("廠商編號 ▼"));
        picker.resultList().first();
        picker.listGrid()->onDoubleClicked();
        return 0;
    });
    // Type "S" gives the supplier titles and only S rows, so the customer C01 is left out of the
    // two results.
    const std::optional<PickedParty> supplier = PartyPicker::pick(nullptr, QStringLiteral("S"));
    ASSERT_TRUE(supplier);
    EXPECT_EQ(supplier->number, QStringLiteral("S02"));
    EXPECT_EQ(supplier->shortName, QStringLiteral("乙廠"));
    EXPECT_EQ(supplier->fullName, QStringLiteral("乙廠股份有限公司"));
    // A pick also copies the chosen party's number, name, phone, address and contact into the
    // shcus_ globals.
    EXPECT_EQ(shcus_cus_no, QStringLiteral("S02"));
    EXPECT_EQ(shcus_cus_name, QStringLiteral("乙廠"));
    EXPECT_EQ(shcus_cus_tel1, QStringLiteral("02-1"));
    EXPECT_EQ(shcus_cus_add, QStringLiteral("台北"));
    EXPECT_EQ(shcus_cus_att, QStringLiteral("王先生"));

    qtest::onDialog<PartyPicker>(*script, [](PartyPicker &picker) {
        EXPECT_EQ(picker.listGrid()->gridColumn(0).title, QStringLiteral("客戶編號"));
        picker.leaveButton()->click();
        EXPECT_TRUE(picker.resultList().isEmpty());
        return 0;
    });
    // In customer mode, leaving returns nothing and leaves shcus_cus_no empty.
    EXPECT_FALSE(PartyPicker::pick(nullptr, QStringLiteral("C")));
    EXPECT_TRUE(shcus_cus_no.isEmpty());
}

TEST_P(PickersTest, PartyBrowserHandsBackClickOrder)
{
    for (int i = 1; i <= 3; ++i)
        seedParty(QStringLiteral("C"), QStringLiteral("C0%1").arg(i), QStringLiteral("客%1").arg(i));
    qtest::onDialog<PartyBrowser>(*script, [](PartyBrowser &browser) {
        browser.show();
        EXPECT_EQ(browser.fieldChooser()->count(), 6); // 統編 is never offered
        // Rows 2 then 3 come back as C02 then C03.
        click(browser.listGrid(), 2);
        click(browser.listGrid(), 3);
        browser.chooseButton()->click();
        return 0;
    });
    const QList<PickedParty> parties = PartyBrowser::pickMany(nullptr, QStringLiteral("C"));
    ASSERT_EQ(parties.size(), 2);
    EXPECT_EQ(parties[0].number, QStringLiteral("C02"));
    EXPECT_EQ(parties[1].number, QStringLiteral("C03"));
}

TEST_P(PickersTest, FieldSearchCombinesItsCriteria)
{
    seedProducts(3);
    const struct {
        const char *item, *name, *text;
    } fields[] = {{"P0001", "材質", "鐵"}, {"P0002", "材質", "鐵"}, {"P0002", "產地", "台灣"}, {"P0003", "材質", "木"}};
    for (const auto &f : fields)
        exec(QStringLiteral("insert into item_def (comp, item_no, def_name, def_text) values (?, ?, ?, ?)"),
             {kComp, QString::fromUtf8(f.item), QString::fromUtf8(f.name), QString::fromUtf8(f.text)});
    ProductFieldSearch search;
    EXPECT_FALSE(search.resultList().isActive()); // no list before a search
    EXPECT_EQ(search.nameBox(0)->count(), 2);
    search.searchButton()->click();
    EXPECT_EQ(search.resultList().recordCount(), 3); // no criteria: every product on sale

    // Choosing a name fills that row's value box with the values stored under that name.
    search.nameBox(0)->setEditText(QStringLiteral("材質"));
    EXPECT_EQ(search.valueBox(0)->count(), 2);
    search.valueBox(0)->setEditText(QStringLiteral("鐵"));
    search.searchButton()->click();
    EXPECT_EQ(search.resultList().recordCount(), 2);
    // A second criterion is combined with the first: 材質 鐵 and 產地 台灣 leave only P0002.
    search.nameBox(1)->setEditText(QStringLiteral("產地"));
    search.valueBox(1)->setEditText(QStringLiteral("台灣"));
    search.searchButton()->click();
    EXPECT_EQ(search.resultList().recordCount(), 1);
    EXPECT_EQ(search.resultList().fieldByName(QStringLiteral("item_no")).asString(), QStringLiteral("P0002"));
    // A value no product has adds no condition.
    search.valueBox(1)->setEditText(QStringLiteral("火星"));
    search.searchButton()->click();
    // Back to the two rows the first criterion alone gives, P0001 and P0002.
    EXPECT_EQ(search.resultList().recordCount(), 2);
    // The double-click takes the current row, the first of the two, and keeps it in choice().
    search.listGrid()->onDoubleClicked();
    ASSERT_TRUE(search.choice());
    EXPECT_EQ(search.choice()->number, QStringLiteral("P0001"));
}

TEST_P(PickersTest, SupplierQuotesOfOneProductAndUnit)
{
    const struct {
        const char *item, *unit, *date, *no, *name;
        double price;
    } quotes[] = {{"P1", "個", "2024/03/01", "S02", "乙廠", 12},
                  {"P1", "個", "2024/01/01", "S01", "甲廠", 10},
                  {"P1", "箱", "2024/02/01", "S03", "丙廠", 100},
                  {"P2", "個", "2024/02/01", "S01", "甲廠", 5}};
    // P1 has two quotes in 個 and one in 箱, and P2 one; the picker for P1 in 個 shows only the two
    // matching quotes.
    for (const auto &q : quotes)
        exec(QStringLiteral(
                 "insert into item_sup (comp, item_no, item_ps, cus_date, cus_no, cus_name, item_p, cus_main) "
                 "values (?, ?, ?, ?, ?, ?, ?, 'N')"),
             {kComp, QString::fromUtf8(q.item), QString::fromUtf8(q.unit), QString::fromUtf8(q.date),
              QString::fromUtf8(q.no), QString::fromUtf8(q.name), q.price});
    qtest::onDialog<SupplierQuotePicker>(*script, [this](SupplierQuotePicker &picker) {
        QStringList labels;
        for (const QLabel *label : picker.findChildren<QLabel *>())
            labels << label->text();
        EXPECT_TRUE(labels.contains(QStringLiteral("請輸入關鍵字查詢"))) << qPrintable(labels.join(u'|'));
        EXPECT_EQ(picker.quoteList().recordCount(), 2); // oldest first
        EXPECT_EQ(picker.quoteList().fieldByName(QStringLiteral("cus_no")).asString(), QStringLiteral("S01"));
        // A quote corrected in the list is written when the row is left.
        picker.quoteList().edit();
        picker.quoteList().fieldByName(QStringLiteral("cus_main")).setText(QStringLiteral("Y"));
        picker.quoteList().next();
        // Moving to the next row posted the edit, so the other connection's count sees the
        // corrected flag already stored.
        EXPECT_EQ(count(QStringLiteral("select count(*) from item_sup where cus_main = 'Y' and cus_no = 'S01' and "
                                       "item_no = 'P1'")),
                  1);
        // The keyword looks in the quote's own columns of this product.
        picker.keywordEdit()->setText(QStringLiteral("甲"));
        picker.searchButton()->click();
        EXPECT_EQ(picker.quoteList().recordCount(), 1);
        picker.leaveButton()->click(); // every way out keeps the current row
        return 0;
    });
    // The row left current after the keyword search is S01, so the quote is 甲廠 at 10.
    const std::optional<PickedQuote> quote =
        SupplierQuotePicker::pick(nullptr, QStringLiteral("P1"), QStringLiteral("個"));
    ASSERT_TRUE(quote);
    EXPECT_EQ(quote->supplierNumber, QStringLiteral("S01"));
    EXPECT_EQ(quote->supplierName, QStringLiteral("甲廠"));
    EXPECT_DOUBLE_EQ(quote->price, 10.0);

    // A generic modal handler casts to the picker; P9 has no quotes, and leaving gives nothing
    // back.
    script->onModal([](QDialog &d) {
        static_cast<SupplierQuotePicker &>(d).leaveButton()->click();
        return 0;
    });
    EXPECT_FALSE(SupplierQuotePicker::pick(nullptr, QStringLiteral("P9"), QStringLiteral("個")));
}

QUELT_INSTANTIATE_ENGINES(PickersTest);
