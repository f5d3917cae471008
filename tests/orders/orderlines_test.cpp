// Order lines driven as a user drives them: the price of a new line from
// each source per kind, the colour and size choice, typed values, volume,
// the document discount, a typed total, the currency, the tax kinds and
// the component grid of a line.

#include <QKeyEvent>

#include "orderlinefixture.h"
#include "documents/posting.h"
#include "orders/orderrules.h"
#include "support/dialogscript.h"

namespace {

// Writes one line straight into stock_item: quantity 1, line number 001, rec_type O, the price,
// and the rate in item_cash1. A new line for the same party and product can then find it as price
// history.
void storeLine(OrderLineTest *, qdb::Connection &db, const QString &kind, const QString &number, const QString &party,
               const QString &item, double price, const QString &rate)
{
    db.exec(QStringLiteral("insert into stock_item (comp, stock_type, stock_no, stock_sn, stock_ip, item_no, item_q, "
                           "item_p, item_cash1, rec_type) values (?, ?, ?, '001', ?, ?, 1, ?, ?, 'O')"),
            {kComp, kind, number, party, item, price, rate});
}

} // namespace

using Editor = OrderWindow;

TEST_P(OrderLineTest, PriceOfANewLineFromEachSourcePerKind)
{
    // Earlier lines: a customer order to C001 in US$ at 30, a purchase order
    // from S001, a quotation to C001 of another product.
    storeLine(this, db(), QStringLiteral("訂購"), QStringLiteral("R1130401001"), QStringLiteral("C001"),
              QStringLiteral("A001"), 5, QStringLiteral("30"));
    storeLine(this, db(), QStringLiteral("採購"), QStringLiteral("R1130401001"), QStringLiteral("S001"),
              QStringLiteral("A001"), 55, QStringLiteral("1"));
    storeLine(this, db(), QStringLiteral("報價"), QStringLiteral("R1130401001"), QStringLiteral("C001"),
              QStringLiteral("A002"), 33, QStringLiteral("1"));
    // item_p is the expected price of the new line and item_p0 its list price, both in the
    // document's currency.
    struct Case {
        const char *kind, *party, *item, *currency;
        double price, list;
    } cases[] = {
        {"訂購", "C001", "A001", "NT$", 150, 100},             // history 5 x 30 / 1
        {"訂購", "C001", "A001", "US$", 5, 100.0 / 30},        // history 5 x 30 / 30
        {"訂購", "C002", "A001", "NT$", 100, 100},             // no history, no level: list
        {"訂購", "C001", "A002", "NT$", 40, 50},               // promotion replaces the level price
        {"報價", "C001", "A001", "NT$", 90, 100},              // level 2
        {"報價", "C002", "A001", "NT$", 100, 100},             // list
        {"報價", "C001", "A002", "NT$", 33, 50},               // history; no promotion on quotations
        {"報價", "C002", "A002", "US$", 50.0 / 30, 50.0 / 30}, // list, unrounded
        {"採購", "S001", "A001", "NT$", 55, 100},              // history
        {"採購", "S001", "A002", "NT$", 20, 50},               // cost, no promotion
        {"詢價", "S001", "A001", "US$", 2, 100.0 / 30},        // cost / 30
    };
    // Each case opens a new, unsaved document, so no case leaves history for the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.party + " " + c.item + " " + c.currency);
        auto w = newDocument(QString::fromUtf8(c.kind), QString::fromUtf8(c.party));
        // The currency is set before the product is typed, so the new line is priced in it. US$ is
        // at rate 30.
        w->header().fieldByName("stock_cash").setValue(QString::fromUtf8(c.currency));
        EXPECT_TRUE(typeProduct(*w, QString::fromUtf8(c.item)));
        EXPECT_NEAR(line(*w, "item_p"), c.price, 1e-9);
        EXPECT_NEAR(line(*w, "item_p0"), c.list, 1e-9);
        // A new line starts at quantity 1 with zero stock_num and stock_acct, rec_type O and line
        // number 001.
        EXPECT_DOUBLE_EQ(line(*w, "item_q"), 1);
        EXPECT_DOUBLE_EQ(line(*w, "stock_num"), 0);
        EXPECT_DOUBLE_EQ(line(*w, "stock_acct"), 0);
        EXPECT_EQ(w->lines().fieldByName("rec_type").asString(), QStringLiteral("O"));
        EXPECT_EQ(w->lines().fieldByName("stock_sn").asString(), QStringLiteral("001"));
        // The cost is the product's as stored, never converted.
        EXPECT_DOUBLE_EQ(line(*w, "item_cost"), QString::fromUtf8(c.item) == QStringLiteral("A001") ? 60 : 20);
    }
}

TEST_P(OrderLineTest, TheDocumentsOwnSavedLineIsHistoryToo)
{
    // C002 has no history and no level, so without the saved line A001 would take its list price
    // of 100.
    auto w = newDocument(QStringLiteral("訂購"), QStringLiteral("C002"));
    ASSERT_TRUE(typeProduct(*w, QStringLiteral("A001")));
    ASSERT_TRUE(typeLine(*w, "item_p", QStringLiteral("77")));
    w->toolbar()->saveButton()->click();
    // The save wrote exactly one line of this kind.
    ASSERT_EQ(count("select count(*) from stock_item where stock_type = '訂購'"), 1);
    ASSERT_TRUE(typeProduct(*w, QStringLiteral("A001")));
    // The second A001 line takes 77 from the saved line. item_dis is the price as a share of the
    // list price, 77 / 100 × 100 = 77.
    EXPECT_DOUBLE_EQ(line(*w, "item_p"), 77);
    EXPECT_DOUBLE_EQ(line(*w, "item_dis"), 77);
}

TEST_P(OrderLineTest, ColourAndSizeAreAskedAfterAPickNotAfterACopy)
{
    auto w = newDocument(QStringLiteral("訂購"), QStringLiteral("C002"));
    // The first pick closes the browser with nothing chosen: one modal and no line.
    script->onModal([](QDialog &) { return 0; }); // the browser: nothing chosen
    w->pickProductsButton()->click();
    EXPECT_EQ(script->modalCount(), 1);

    // A product with colours picked: the choice is shown and taken.
    qtest::onDialog<ProductBrowser>(*script, [](ProductBrowser &browser) {
        browser.show();
        // Row 2 of the browser holds A002, the product with colours and sizes, so choosing it
        // brings up the picker.
        click(browser.listGrid(), 2); // A002
        browser.chooseButton()->click();
        return 0;
    });
    qtest::onDialog<ColourSizePicker>(*script, [](ColourSizePicker &picker) {
        // The second colour row is chosen, and the size is left on its first row.
        picker.colours().setRecNo(2);
        return 0;
    });
    w->pickProductsButton()->click();
    // Three modals so far: the empty browse, the browser, and the picker.
    EXPECT_EQ(script->modalCount(), 3);
    ASSERT_EQ(w->lines().recordCount(), 1);
    EXPECT_EQ(w->lines().fieldByName("item_sp").asString(), QStringLiteral("藍"));
    EXPECT_EQ(w->lines().fieldByName("item_sp1").asString(), QStringLiteral("L"));
    // Column 7 of the line grid offers the colours of the current product.
    EXPECT_EQ(w->lineGrid()->gridColumn(7).pickList, (QStringList{QStringLiteral("紅"), QStringLiteral("藍")}));

    // Lines that come from a copy take colour and size from their source.
    w->setColourSizeChoice(false);
    ASSERT_TRUE(typeProduct(*w, QStringLiteral("A002")));
    EXPECT_EQ(script->modalCount(), 3);
    EXPECT_EQ(w->lines().fieldByName("item_sp").asString(), QString());
}

TEST_P(OrderLineTest, ALineLeftWithoutAProductGoes)
{
    auto w = newDocument(QStringLiteral("報價"), QStringLiteral("C002"));
    // Browser rows 1 and 3 give two lines.
    pickProducts(*w, {1, 3});
    ASSERT_EQ(w->lines().recordCount(), 2);
    // A third line posted without a product goes at once.
    w->lines().append();
    w->lines().fieldByName("item_memo").setValue(QStringLiteral("空白"));
    w->lines().post();
    EXPECT_EQ(w->lines().recordCount(), 2);
    // With two lines or fewer it stays until the totals drop it.
    w->removeLineButton()->click();
    w->lines().append();
    w->lines().fieldByName("item_memo").setValue(QStringLiteral("空白"));
    w->lines().post();
    EXPECT_EQ(w->lines().recordCount(), 2);
    w->recomputeTotals();
    EXPECT_EQ(w->lines().recordCount(), 1);
}

TEST_P(OrderLineTest, UnknownTypedNumberIsRefused)
{
    auto w = newDocument(QStringLiteral("報價"), QStringLiteral("C001"));
    ASSERT_TRUE(typeProduct(*w, QStringLiteral("A001")));
    w->lines().edit();
    // setText refuses the unknown number and shows the product-number error under the data-error
    // caption.
    EXPECT_FALSE(w->lines().fieldByName("item_no").setText(QStringLiteral("NOPE")));
    EXPECT_EQ(script->lastText(), QStringLiteral("產品編號錯誤!"));
    EXPECT_EQ(script->lastCaption(), QStringLiteral("資料錯誤"));
    // The line keeps A001 and C001's level-2 price of 90.
    EXPECT_EQ(w->lines().fieldByName("item_no").asString(), QStringLiteral("A001"));
    EXPECT_DOUBLE_EQ(line(*w, "item_p"), 90);
}

TEST_P(OrderLineTest, TypedDiscountPriceAndAmountKeepTheLineConsistent)
{
    // Every case is A001 at list 100 for C002, with quantity 3 unless the quantity itself is
    // typed. A typed amount of 255 gives a price of 255 / 3 = 85. "1,020" is read with its
    // thousands separator, giving 1020 / 3 = 340. A discount of 33 gives a price of 33 and an
    // amount of 99.
    struct Case {
        const char *column, *text;
        double quantity, price, discount, amount;
    } cases[] = {
        {"item_dis", "90", 3, 90, 90, 270}, // the typed discount stays
        {"item_p", "85", 3, 85, 85, 255},   {"item_s", "255", 3, 85, 85, 255}, {"item_s", "1,020", 3, 340, 340, 1020},
        {"item_q", "4", 4, 100, 100, 400},  {"item_dis", "33", 3, 33, 33, 99},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.text);
        auto w = newDocument(QStringLiteral("報價"), QStringLiteral("C002"));
        ASSERT_TRUE(typeProduct(*w, QStringLiteral("A001")));
        // Quantity is typed first, except in the case that types the quantity.
        if (QLatin1String(c.column) != QLatin1String("item_q")) {
            ASSERT_TRUE(typeLine(*w, "item_q", QStringLiteral("3")));
        }
        EXPECT_TRUE(typeLine(*w, c.column, QString::fromUtf8(c.text)));
        EXPECT_DOUBLE_EQ(line(*w, "item_q"), c.quantity);
        EXPECT_DOUBLE_EQ(line(*w, "item_p"), c.price);
        EXPECT_DOUBLE_EQ(line(*w, "item_dis"), c.discount);
        EXPECT_DOUBLE_EQ(line(*w, "item_s"), c.amount);
    }
}

TEST_P(OrderLineTest, ADivisionByZeroStoresNothing)
{
    // A list price of 0 leaves the discount, a quantity of 0 the price.
    auto w = newDocument(QStringLiteral("訂購"), QStringLiteral("C002"));
    ASSERT_TRUE(typeProduct(*w, QStringLiteral("A003")));
    // A003's list price is 0, so the discount is left at 0 instead of dividing by zero.
    EXPECT_DOUBLE_EQ(line(*w, "item_dis"), 0);
    EXPECT_TRUE(typeLine(*w, "item_p", QStringLiteral("4")));
    EXPECT_DOUBLE_EQ(line(*w, "item_dis"), 0);
    // A price of 4 at quantity 1 makes the amount 4.
    EXPECT_DOUBLE_EQ(line(*w, "item_s"), 4);
    EXPECT_TRUE(std::isfinite(line(*w, "item_dis")));
    ASSERT_TRUE(typeLine(*w, "item_q", QStringLiteral("0")));
    // With quantity 0, a typed amount of 50 cannot give a price, so the price stays 4. The result
    // of typeLine is not asserted.
    typeLine(*w, "item_s", QStringLiteral("50"));
    EXPECT_DOUBLE_EQ(line(*w, "item_p"), 4);
    // A total of 0 rescales nothing; a rate of 0 is refused.
    w->recomputeTotals();
    // With quantity 0 the total is 0, so a typed total cannot scale the prices and is refused with
    // its message.
    EXPECT_FALSE(w->header().fieldByName("stock_total").setText(QStringLiteral("100")));
    EXPECT_EQ(script->lastText(), QStringLiteral("總計為0,無法依總計換算單價!"));
    EXPECT_DOUBLE_EQ(line(*w, "item_p"), 4);
    // A rate of 0 is refused, and the rate stays 1 with the price unchanged.
    EXPECT_FALSE(w->header().fieldByName("stock_cash1").setText(QStringLiteral("0")));
    EXPECT_EQ(script->lastText(), QStringLiteral("匯率必須大於0!"));
    EXPECT_DOUBLE_EQ(head(*w, "stock_cash1"), 1);
    EXPECT_DOUBLE_EQ(line(*w, "item_p"), 4);
}

TEST_P(OrderLineTest, VolumeFromLengthWidthAndTheCompanyDivisor)
{
    // The quantity format keeps two decimals, which rounds the volume.
    main_qty_fmt = QStringLiteral("%.2f");
    struct Case {
        double divisor, volume, amount;
    } cases[] = {{900, 1.33, 266}, {0, 1200, 240000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.divisor);
        exec(QStringLiteral("update company set comp_K = ? where comp_name = ?"), {c.divisor, kComp});
        auto w = newDocument(QStringLiteral("報價"), QStringLiteral("C002"));
        ASSERT_TRUE(typeProduct(*w, QStringLiteral("A001")));
        ASSERT_TRUE(typeLine(*w, "item_q", QStringLiteral("2")));
        ASSERT_TRUE(typeLine(*w, "item_H", QStringLiteral("30")));
        ASSERT_TRUE(typeLine(*w, "item_K", QStringLiteral("40")));
        EXPECT_DOUBLE_EQ(line(*w, "item_q2"), c.volume);
        EXPECT_DOUBLE_EQ(line(*w, "item_s"), c.amount); // 2 x 100 x volume
    }
}

TEST_P(OrderLineTest, HeaderDiscountTypedTotalAndCurrency)
{
    auto w = newDocument(QStringLiteral("訂購"), QStringLiteral("C002"));
    ASSERT_TRUE(typeProduct(*w, QStringLiteral("A001")));
    ASSERT_TRUE(typeLine(*w, "item_q", QStringLiteral("4")));
    ASSERT_TRUE(typeProduct(*w, QStringLiteral("A002")));
    ASSERT_TRUE(typeLine(*w, "item_q", QStringLiteral("2")));
    // item_ms is an allowance per unit on the A002 line.
    ASSERT_TRUE(typeLine(*w, "item_ms", QStringLiteral("2")));

    // Every line takes the document discount, which stays as typed.
    w->header().edit();
    // A discount of 80 puts A001 at 80, amount 4 × 80 = 320. A002 goes to 50 × 80% = 40, amount 2
    // × (40 − 2) = 76. The total is 396.
    EXPECT_TRUE(w->header().fieldByName("stock_dis").setText(QStringLiteral("80")));
    struct Line {
        double price, discount, amount;
    } discounted[] = {{80, 80, 320}, {40, 80, 76}};
    w->lines().first();
    for (const Line &l : discounted) {
        EXPECT_DOUBLE_EQ(line(*w, "item_p"), l.price);
        EXPECT_DOUBLE_EQ(line(*w, "item_dis"), l.discount);
        EXPECT_DOUBLE_EQ(line(*w, "item_s"), l.amount);
        w->lines().next();
    }
    EXPECT_DOUBLE_EQ(head(*w, "stock_total"), 396);
    // A discount with letters is refused with the discount-format message.
    EXPECT_FALSE(w->header().fieldByName("stock_dis").setText(QStringLiteral("abc")));
    EXPECT_EQ(script->lastText(), QStringLiteral("折數格式錯誤!"));
    // The same typed key by key into the discount box.
    script->clear();
    // Typed key by key and then left, the bad discount gives the same message and leaves the total
    // at 396.
    qtest::typeInto(w->discountEdit(), QStringLiteral("8x"));
    qtest::leave(w->discountEdit());
    EXPECT_EQ(script->lastText(), QStringLiteral("折數格式錯誤!"));
    EXPECT_DOUBLE_EQ(head(*w, "stock_total"), 396);
    script->clear();
    // A bad typed total is refused with the amount-format message, and the current A002 line keeps
    // its price of 40.
    qtest::typeInto(w->totalEdit(), QStringLiteral("4x5"));
    qtest::leave(w->totalEdit());
    EXPECT_EQ(script->lastText(), QStringLiteral("金額格式錯誤!"));
    EXPECT_DOUBLE_EQ(line(*w, "item_p"), 40);

    // A typed total of 495 on 396 multiplies every price by 1.25.
    EXPECT_TRUE(w->header().fieldByName("stock_total").setText(QStringLiteral("495")));
    w->lines().first();
    EXPECT_DOUBLE_EQ(line(*w, "item_p"), 100);
    w->lines().last();
    EXPECT_DOUBLE_EQ(line(*w, "item_p"), 50);
    // Prices become 100 and 50, so the total is 4 × 100 + 2 × (50 − 2) = 496.
    EXPECT_DOUBLE_EQ(head(*w, "stock_total"), 496); // the allowance does not scale

    // US$ at 30: list prices and prices divided by 30, allowances kept.
    w->header().fieldByName("stock_cash").setValue(QStringLiteral("US$"));
    // Choosing US$ fills in its rate of 30, and prices are divided by it.
    EXPECT_DOUBLE_EQ(head(*w, "stock_cash1"), 30);
    w->lines().last();
    EXPECT_DOUBLE_EQ(line(*w, "item_ms"), 2);
    EXPECT_NEAR(line(*w, "item_p"), 50.0 / 30, 1e-5);
    w->lines().first();
    EXPECT_NEAR(line(*w, "item_p"), 100.0 / 30, 1e-5);
    EXPECT_NEAR(line(*w, "item_p0"), 100.0 / 30, 1e-5);
}

TEST_P(OrderLineTest, TaxKindsWithAdditions)
{
    struct Case {
        const char *kind;
        double net, tax, total;
    } cases[] = {{"外加", 105, 5.25, 120.25}, {"內含", 100, 5, 115}, {"免稅", 105, 0, 115}};
    main_amt_fmt = QStringLiteral("%.2f");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        auto w = newDocument(QStringLiteral("報價"), QStringLiteral("C002"));
        ASSERT_TRUE(typeProduct(*w, QStringLiteral("A001")));
        ASSERT_TRUE(typeLine(*w, "item_p", QStringLiteral("105")));
        w->header().fieldByName("stock_rate").setText(QStringLiteral("0.05"));
        w->header().fieldByName("stock_option").setText(QStringLiteral("10"));
        w->taxKindBox()->setCurrentText(QString::fromUtf8(c.kind));
        // QComboBox emits activated only on a user choice, not on setCurrentText, so the test
        // emits it itself.
        Q_EMIT w->taxKindBox()->activated(w->taxKindBox()->currentIndex());
        w->recomputeTotals();
        EXPECT_DOUBLE_EQ(head(*w, "stock_sum"), c.net);
        EXPECT_DOUBLE_EQ(head(*w, "stock_text"), c.tax);
        EXPECT_DOUBLE_EQ(head(*w, "stock_total"), c.total);
    }
}

TEST_P(OrderLineTest, EnterOnQuantityTotalsAndEnterOnTheNumberStartsTheNextLine)
{
    auto w = newDocument(QStringLiteral("報價"), QStringLiteral("C002"));
    ASSERT_TRUE(typeProduct(*w, QStringLiteral("A001")));
    ASSERT_TRUE(typeLine(*w, "item_q", QStringLiteral("2")));
    qui::DBGrid *grid = w->lineGrid();
    grid->setSelectedColumn(6); // 數量
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Enter on the quantity column totals the document: 2 × 100 = 200.
    QApplication::sendEvent(grid, &enter);
    EXPECT_DOUBLE_EQ(head(*w, "stock_total"), 200);
    grid->setSelectedColumn(1); // 產品編號
    QApplication::sendEvent(grid, &enter);
    EXPECT_EQ(w->lines().recordCount(), 2);
    EXPECT_EQ(grid->selectedColumn(), 1);
    EXPECT_EQ(w->lines().fieldByName("stock_sn").asString(), QStringLiteral("002"));
}

TEST_P(OrderLineTest, ComponentsLoadedNumberedAndKeptOnLeaving)
{
    // A bill-of-materials row naming A001 as its own part, which the load must skip.
    exec(QStringLiteral("insert into item_bom (comp, item_no, item_ano, item_name, item_q) "
                        "values (?, 'A001', 'A001', '螺絲', 1)"),
         {kComp});
    // Ten parts, B01 to B10, each with a quantity equal to its number.
    for (int i = 1; i <= 10; ++i)
        exec(QStringLiteral(
                 "insert into item_bom (comp, item_no, item_ano, item_name, item_q) values (?, 'A001', ?, ?, ?)"),
             {kComp, QStringLiteral("B%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("零件%1").arg(i), i});
    auto w = newDocument(QStringLiteral("訂購"), QStringLiteral("C002"));
    ASSERT_TRUE(typeProduct(*w, QStringLiteral("A001")));
    ASSERT_TRUE(typeLine(*w, "item_q", QStringLiteral("3")));
    // A second line, so the editor has a line without components to move to.
    ASSERT_TRUE(typeProduct(*w, QStringLiteral("A003")));
    // The load button is checked only after the document is saved.
    w->toolbar()->saveButton()->click();
    ASSERT_EQ(w->mode(), Editor::Mode::Save);
    EXPECT_TRUE(w->loadComponentsButton()->isEnabled());

    w->componentsButton()->click();
    EXPECT_EQ(w->componentsButton()->text(), QStringLiteral("關閉組合"));
    EXPECT_FALSE(w->componentPanel()->isHidden());
    w->lines().first();
    w->loadComponentsButton()->click();
    qdb::Dataset &parts = w->components();
    ASSERT_EQ(parts.recordCount(), 10); // the product itself is skipped
    parts.last();
    EXPECT_DOUBLE_EQ(parts.fieldByName("item_q").asDouble(), 30); // 3 x 10
    w->loadComponentsButton()->click();
    EXPECT_EQ(parts.recordCount(), 10); // nothing listed twice

    // Leaving the line with unsaved components asks; No keeps the line.
    script->answer(QMessageBox::No);
    w->lines().last();
    EXPECT_EQ(script->lastText(), QStringLiteral("零件明細尚未存檔喔!確定要離開嗎?"));
    EXPECT_EQ(script->lastCaption(), QStringLiteral("刪除確認"));
    EXPECT_EQ(w->lines().fieldByName("item_no").asString(), QStringLiteral("A001"));
    EXPECT_EQ(parts.recordCount(), 10);

    w->saveComponentsButton()->click();
    // The saved parts are numbered with two digits, 01 to 10, in order.
    EXPECT_EQ(column("select sn from stock_itembom where item_no = 'A001' order by sn"),
              (QStringList{"01", "02", "03", "04", "05", "06", "07", "08", "09", "10"}));
    EXPECT_EQ(count("select count(*) from stock_itembom where stock_no = 'R1130517001' and stock_type = '訂購'"), 10);

    // Deleting the last rows leaves a blank row that the next save drops.
    w->lines().last();
    // The A003 line has no components, and going back to A001 reloads its ten.
    EXPECT_EQ(parts.recordCount(), 0);
    w->lines().first();
    EXPECT_EQ(parts.recordCount(), 10);
    // Removing all ten parts leaves one blank row, and the next save does not write it.
    for (int i = 0; i < 10; ++i)
        w->removeComponentButton()->click();
    EXPECT_EQ(parts.recordCount(), 1);
    EXPECT_TRUE(parts.fieldByName("item_ano").asString().isEmpty());
    w->saveComponentsButton()->click();
    EXPECT_EQ(count("select count(*) from stock_itembom"), 0);
}

TEST_P(OrderLineTest, ABillOfMaterialsThatCannotBeReadIsReported)
{
    auto w = newDocument(QStringLiteral("訂購"), QStringLiteral("C002"));
    ASSERT_TRUE(typeProduct(*w, QStringLiteral("A001")));
    w->toolbar()->saveButton()->click();
    ASSERT_EQ(w->mode(), Editor::Mode::Save);
    w->componentsButton()->click();
    w->lines().first();
    // Dropping the table makes the load fail.
    exec(QStringLiteral("drop table item_bom"));
    script->clear();
    w->loadComponentsButton()->click();
    EXPECT_EQ(script->lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_FALSE(script->lastText().isEmpty());
    // The failure is reported under the data-error caption, and no components are listed.
    EXPECT_EQ(w->components().recordCount(), 0);
}

TEST_P(OrderLineTest, LookupsOpenByNameWithTheLinesHandOver)
{
    auto w = newDocument(QStringLiteral("採購"), QStringLiteral("S001"));
    ASSERT_TRUE(typeProduct(*w, QStringLiteral("A001")));
    struct Case {
        QPushButton *button;
        const char *name, *kind, *ref;
    } cases[] = {{w->stockLookupButton(), "checkstock", "", ""}, {w->lineHistoryButton(), "showitem", "銷貨", "S001"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The shared values are cleared before each click, so what is checked comes from that
        // click.
        main_stock_type.clear();
        main_ref_no.clear();
        main_item_no.clear();
        QString opened;
        script->onModal([&opened](QDialog &d) {
            opened = d.objectName();
            return 0;
        });
        c.button->click();
        EXPECT_EQ(opened, QString::fromUtf8(c.name));
        EXPECT_EQ(main_item_no, QStringLiteral("A001"));
        EXPECT_EQ(main_stock_type, QString::fromUtf8(c.kind));
        EXPECT_EQ(main_ref_no, QString::fromUtf8(c.ref));
    }
    // A new line disables the line descriptions until the document is shown again.
    EXPECT_TRUE(w->lineDescriptionButton()->isEnabled() || w->mode() == Editor::Mode::Add);
    w->toolbar()->saveButton()->click();
    EXPECT_TRUE(w->lineDescriptionButton()->isEnabled());
    // Appending a line turns the line descriptions off again.
    w->lines().append();
    EXPECT_FALSE(w->lineDescriptionButton()->isEnabled());
}

TEST(OrderRules, DepositsAreNumberedAsTheSaveWalksThem)
{
    struct Case {
        std::vector<std::optional<double>> amounts;
        std::vector<const char *> numbers; // "" for a dropped row
    } cases[] = {
        {{500, 0, 300}, {"02", "", "03"}},
        {{0.4, 0.6}, {"", "01"}},
        {{0.5, 1.5, std::nullopt}, {"", "02", ""}},
        {{1, 2, 3}, {"01", "02", "03"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.amounts.size());
        // numberMoneyRows returns one entry per amount: a flag saying whether the row is kept, and
        // its number. An empty expected number marks a dropped row, so kept must agree with it.
        const std::vector<quelt::posting::MoneyRowNumber> n = quelt::posting::numberMoneyRows(c.amounts);
        ASSERT_EQ(n.size(), c.numbers.size());
        for (size_t i = 0; i < n.size(); ++i) {
            EXPECT_EQ(n[i].kept, QLatin1String(c.numbers[i]) != QLatin1String(""));
            EXPECT_EQ(n[i].sn, QString::fromUtf8(c.numbers[i]));
        }
    }
}

// Runs every test of this fixture once for each engine the macro supplies.
QUELT_INSTANTIATE_ENGINES(OrderLineTest);
