// The consignment editor ("bstock" for "寄賣", "bstock_1" for "託售")
// driven offscreen: the party of each kind and its remarks, the prices of a
// new line, discount, totals and rate, copied lines, the merge and the
// recount, the not-returned view, components, opening from a party's list
// and both layouts printed.

#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

#include "common/documenttotals.h"
#include "common/globals.h"
#include "documents/documentcopypicker.h"
#include "documents/documenteditor.h"
#include "master/documenteditors.h"
#include "master/ownedwindows.h"
#include "shell/mainwindow.h"
#include "shell/recordtoolbar.h"
#include "consignmentfixture.h"
#include "support/testdb.h"
#include "support/dialogscript.h"
#include "support/typing.h"

namespace {

// The two consignment kinds. The in kind is edited in "bstock_1" and the out kind in "bstock".
const QString kOut = quelt::kind::consignOut;
const QString kIn = quelt::kind::consignIn;

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

class ConsignmentWindowTest : public ConsignmentTest {
protected:
    // Any word other than kIn opens the "bstock" program.
    std::unique_ptr<ConsignmentWindow> openKind(const QString &word)
    {
        return open<ConsignmentWindow>(word == kIn ? "bstock_1" : "bstock", word);
    }
    /// A new document of `word` for its party with a line of `item` typed.
    std::unique_ptr<ConsignmentWindow> newWithLine(const QString &word, const QString &item = QStringLiteral("P1"))
    {
        // The window may open on a stored document, so "add" is clicked to start a new one. The
        // party is then set by text through partyOf, and one product line is typed. Nothing is
        // saved.
        auto w = openKind(word);
        if (!w->session().isNew())
            w->toolbar()->addButton()->click();
        EXPECT_TRUE(w->header().fieldByName(QStringLiteral("stock_ip")).setText(partyOf(word)));
        typeProduct(*w, item);
        return w;
    }
    /// A stored consignment of `word` numbered `number` with these lines of P1 (quantity, price).
    void storeConsignment(const QString &word, const QString &number,
                          const std::vector<std::pair<double, double>> &lines)
    {
        // The document is written straight to the database, with one P1 line for each pair given.
        qtest::Document d(word, number);
        d.date(QStringLiteral("2024/05/01")).party(partyOf(word));
        for (const auto &[quantity, price] : lines)
            d.line(QStringLiteral("P1"), quantity, price);
        d.store(db(), kComp);
    }
    QString stockRows()
    {
        // Every stock_item row as text, in number and line order, joined by ';'. A snapshot taken
        // before and after an action shows whether anything was written.
        return rowTexts(QStringLiteral("select stock_no, stock_sn, item_q, item_q2, stock_num from stock_item "
                                       "order by stock_no, stock_sn"))
            .join(u';');
    }
};

// For each kind, the window shows its own title, column captions and button texts. It refuses the
// other kind's party, brings that party's remarks from an earlier document, and moves a line of 5
// by -5 out or +5 in.
TEST_P(ConsignmentWindowTest, EachKindTakesItsOwnPartiesCaptionsAndRemarks)
{
    struct Case {
        QString word;
        const char *title, *quantityTitle, *soldTitle, *recount, *detail;
        double movement; // of a line of 5
    } cases[] = {
        {kOut, "寄賣單", "寄賣數量", "銷貨數量", "統計銷貨", "出貨明細查詢", -5},
        {kIn, "託售單", "託售數量", "進貨數量", "統計進貨", "進貨明細查詢", +5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word.toStdString());
        // Headers are cleared so that the one stored next is the party's only earlier document,
        // and so the source of the copied remarks.
        exec(QStringLiteral("delete from stock_m"));
        qtest::Document(c.word, QStringLiteral("R1130401001"))
            .date(QStringLiteral("2024/04/01"))
            .party(partyOf(c.word))
            .set(QStringLiteral("stock_memo1"), S("月結"))
            .set(QStringLiteral("stock_memo3"), S("第三行"))
            .store(db(), kComp);
        auto w = openKind(c.word);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), S(c.title));
        EXPECT_EQ(w->kind().word, c.word);
        const int q = quelt::editor::columnOf(w->lineGrid(), "item_q");
        const int q2 = quelt::editor::columnOf(w->lineGrid(), "item_q2");
        EXPECT_EQ(w->lineGrid()->gridColumn(q).title, S(c.quantityTitle));
        EXPECT_EQ(w->lineGrid()->gridColumn(q2).title, S(c.soldTitle));
        EXPECT_EQ(w->recountButton()->text(), S(c.recount));
        EXPECT_EQ(w->notReturnedDetailButton()->text(), S(c.detail));
        // "add" starts the new document that the party and line below are typed into.
        w->toolbar()->addButton()->click();
        // The other kind's party is refused; the own one brings its remarks.
        const QString other = c.word == kIn ? QStringLiteral("C001") : QStringLiteral("S001");
        // A customer on the in kind, or a supplier on the out kind, is refused with "編號錯誤!".
        EXPECT_FALSE(w->header().fieldByName(QStringLiteral("stock_ip")).setText(other));
        EXPECT_EQ(lastText(), S("編號錯誤!"));
        EXPECT_TRUE(w->header().fieldByName(QStringLiteral("stock_ip")).setText(partyOf(c.word)));
        EXPECT_EQ(w->header().fieldByName(QStringLiteral("stock_memo1")).asString(), S("月結"));
        EXPECT_EQ(w->header().fieldByName(QStringLiteral("stock_memo3")).asString(), S("第三行"));
        typeProduct(*w, QStringLiteral("P1"));
        EXPECT_TRUE(typeLine(*w, "item_q", QStringLiteral("5")));
        // The movement is derived on the line as the quantity is typed, before any save.
        EXPECT_DOUBLE_EQ(line(*w, "stock_num"), c.movement);
        w->toolbar()->saveButton()->click();
        ASSERT_FALSE(w->session().isNew()) << lastText().toStdString();
        EXPECT_DOUBLE_EQ(onHand("P1", kStore), c.movement);
        // Lines are cleared so the next case's on hand counts only its own line. Headers are
        // cleared at the top of the loop.
        exec(QStringLiteral("delete from stock_item"));
    }
    // A party with no earlier document leaves the remarks as typed.
    qtest::Party::customer(QStringLiteral("C002")).name(S("丙店")).store(db(), kComp);
    auto w = openKind(kOut);
    w->toolbar()->addButton()->click();
    w->header().fieldByName(QStringLiteral("stock_memo1")).setValue(S("手寫"));
    EXPECT_TRUE(w->header().fieldByName(QStringLiteral("stock_ip")).setText(QStringLiteral("C002")));
    EXPECT_EQ(w->header().fieldByName(QStringLiteral("stock_memo1")).asString(), S("手寫"));
}

// A customer typed into the party box brings its tax kind: the box shows the
// kind the totals use and store.
TEST_P(ConsignmentWindowTest, TheTaxKindBoxShowsThePartysTaxKind)
{
    // C002 carries the added tax kind, while a new document starts with none. Typing and leaving
    // the party edit must set both stock_invtype and the box to the party's kind.
    qtest::Party::customer(QStringLiteral("C002"))
        .name(QStringLiteral("丙店"))
        .tax(quelt::taxkind::added)
        .store(db(), kComp);
    auto w = openKind(kOut);
    if (!w->session().isNew())
        w->toolbar()->addButton()->click();
    ASSERT_EQ(w->taxKindBox()->currentText(), quelt::taxkind::none);
    w->show();
    w->partyEdit()->setFocus();
    qtest::typeInto(w->partyEdit(), QStringLiteral("C002"));
    qtest::leave(w->partyEdit());
    ASSERT_EQ(w->header().fieldByName(QStringLiteral("stock_ip")).asString(), QStringLiteral("C002"))
        << lastText().toStdString();
    EXPECT_EQ(w->header().fieldByName(QStringLiteral("stock_invtype")).asString(), quelt::taxkind::added);
    EXPECT_EQ(w->taxKindBox()->currentText(), quelt::taxkind::added);
    typeProduct(*w, QStringLiteral("P1"));
    // Under the added kind the recomputed tax is above zero, so the totals use the kind the box
    // shows.
    ASSERT_TRUE(w->session().recomputeTotals());
    EXPECT_GT(head(*w, "stock_text"), 0); // the tax is added, as shown
}

TEST_P(ConsignmentWindowTest, SaveRefusesWithoutPartyOrWarehouseAndRenumbersANumberTakenMeanwhile)
{
    // Both kinds run the same sequence: no party refused, no warehouse refused, then a number
    // taken by another save renumbered.
    for (const QString &word : {kOut, kIn}) {
        SCOPED_TRACE(word.toStdString());
        exec(QStringLiteral("delete from stock_m"));
        exec(QStringLiteral("delete from stock_item"));
        auto w = openKind(word);
        // With both tables empty, the new document takes the first number of the series.
        ASSERT_TRUE(w->session().isNew());
        EXPECT_EQ(w->session().number(), QStringLiteral("R1130517001"));
        typeProduct(*w, QStringLiteral("P1"));
        w->toolbar()->saveButton()->click();
        EXPECT_EQ(lastText(), S("客戶編號不可以為空!"));
        ASSERT_TRUE(w->header().fieldByName(QStringLiteral("stock_ip")).setText(partyOf(word)));
        w->header().fieldByName(QStringLiteral("stock_store")).setValue(QString());
        w->toolbar()->saveButton()->click();
        EXPECT_EQ(lastText(), S("倉庫不可以為空!"));
        // After both refusals no header has been stored.
        EXPECT_EQ(count(QStringLiteral("select count(*) from stock_m")), 0);
        w->header().fieldByName(QStringLiteral("stock_store")).setValue(kStore);
        // Another client saves that number first.
        storeConsignment(word, QStringLiteral("R1130517001"), {{1, 10}});
        w->toolbar()->saveButton()->click();
        EXPECT_EQ(lastText(), S("單號重複自動續編!"));
        EXPECT_EQ(w->session().number(), QStringLiteral("R1130517002"));
        // The document is stored under the new number with one line of quantity 1.
        EXPECT_EQ(count(QStringLiteral("select count(*) from stock_item where stock_no = 'R1130517002' and item_q = 1 "
                                       "and stock_type = ?"),
                        {word}),
                  1);
    }
}

TEST_P(ConsignmentWindowTest, ANewLineIsPricedFromHistoryLevelListPriceOrCostAndAPromotionWins)
{
    expectNewLinePrices("bstock", "bstock_1",
                        {
                            {"list price", kOut, "", 0, 1, 1, 0, 125},
                            {"level price", kOut, "2", 0, 1, 1, 0, 90},
                            {"cost", kIn, "", 0, 1, 1, 0, 60},
                            {"history at the same rate", kOut, "2", 90, 1, 1, 0, 90},
                            {"history at another rate", kOut, "", 90, 1, 2, 0, 45},
                            {"history of a supplier", kIn, "", 70, 30, 1, 0, 2100},
                            {"promotion over history", kOut, "", 90, 1, 1, 50, 50},
                            {"promotion over cost", kIn, "", 0, 1, 1, 50, 50},
                        });
}

// Discount 80 on list price 125 gives price 100, amount 3 × 100 = 300 and movement -3 for the out
// kind.
TEST_P(ConsignmentWindowTest, DiscountPriceTotalsAndRateFollowTheLineRules)
{
    auto w = newWithLine(kOut);
    // Discount 80 of the list price 125: the price with one decimal.
    EXPECT_TRUE(typeLine(*w, "item_q", QStringLiteral("3")));
    EXPECT_TRUE(typeLine(*w, "item_dis", QStringLiteral("80")));
    EXPECT_DOUBLE_EQ(line(*w, "item_p"), 100);
    EXPECT_DOUBLE_EQ(line(*w, "item_s"), 300);
    EXPECT_DOUBLE_EQ(line(*w, "stock_num"), -3);
    // A price gives the discount, written without recomputing the price.
    EXPECT_TRUE(typeLine(*w, "item_p", QStringLiteral("90")));
    // Typed price 90 makes the discount 90 / 125 × 100 = 72, and the price stays 90.
    EXPECT_DOUBLE_EQ(line(*w, "item_dis"), 72);
    EXPECT_DOUBLE_EQ(line(*w, "item_p"), 90);

    // Totals under the three tax kinds with the additions.
    EXPECT_TRUE(typeLine(*w, "item_q", QStringLiteral("1")));
    struct Total {
        QString taxKind;
        const char *price;
        double sum, tax, total;
    } totals[] = {
        {quelt::taxkind::added, "100", 100, 5, 112},
        {quelt::taxkind::included, "105", 100, 5, 112},
        {quelt::taxkind::none, "100", 100, 0, 107},
    };
    // stock_option 7 is added to every total. Added: 100 + 5 tax + 7 = 112. Included: the price
    // 105 splits into 100 and 5, giving 112 again. None: 100 + 7 = 107.
    w->header().fieldByName(QStringLiteral("stock_option")).setText(QStringLiteral("7"));
    for (const Total &t : totals) {
        SCOPED_TRACE(t.taxKind.toStdString());
        EXPECT_TRUE(typeLine(*w, "item_p", QString::fromUtf8(t.price)));
        w->header().fieldByName(QStringLiteral("stock_invtype")).setValue(t.taxKind);
        ASSERT_TRUE(w->recomputeTotals());
        EXPECT_DOUBLE_EQ(head(*w, "stock_sum"), t.sum);
        EXPECT_DOUBLE_EQ(head(*w, "stock_text"), t.tax);
        EXPECT_DOUBLE_EQ(head(*w, "stock_total"), t.total);
    }

    // A rate of 2 halves the list price and the price; 0 or empty is refused
    // before anything is divided by it.
    EXPECT_TRUE(typeLine(*w, "item_p", QStringLiteral("100")));
    // Rate 2 halves the list price from 125 to 62.5 and the price from 100 to 50. With quantity 1
    // the sum becomes 50.
    ASSERT_TRUE(w->header().fieldByName(QStringLiteral("stock_cash1")).setText(QStringLiteral("2")));
    EXPECT_DOUBLE_EQ(line(*w, "item_p0"), 62.5);
    EXPECT_DOUBLE_EQ(line(*w, "item_p"), 50);
    EXPECT_DOUBLE_EQ(head(*w, "stock_sum"), 50);
    for (const char *refused : {"0", ""}) {
        SCOPED_TRACE(refused);
        // The script is cleared before each attempt, so the message checked is the one this
        // attempt raised. After each refusal the rate stays 2 and the price stays 50.
        script->clear();
        EXPECT_FALSE(w->header().fieldByName(QStringLiteral("stock_cash1")).setText(QString::fromUtf8(refused)));
        EXPECT_EQ(lastText(), S("匯率必須大於0!"));
        EXPECT_DOUBLE_EQ(head(*w, "stock_cash1"), 2);
        EXPECT_DOUBLE_EQ(line(*w, "item_p"), 50);
    }

    // A product without a list price: discount 0, and a typed discount keeps the price.
    qtest::Product(QStringLiteral("P0")).name(S("贈品")).cost(8).store(db(), kComp);
    typeProduct(*w, QStringLiteral("P0"));
    EXPECT_TRUE(typeLine(*w, "item_p", QStringLiteral("30")));
    EXPECT_DOUBLE_EQ(line(*w, "item_dis"), 0);
    EXPECT_TRUE(typeLine(*w, "item_dis", QStringLiteral("80")));
    EXPECT_DOUBLE_EQ(line(*w, "item_p"), 30);
    EXPECT_DOUBLE_EQ(line(*w, "item_dis"), 0);

    // A typed product the company lacks is refused.
    ASSERT_TRUE(w->lines().append());
    EXPECT_FALSE(w->lines().fieldByName(QStringLiteral("item_no")).setText(QStringLiteral("NONE")));
    EXPECT_EQ(lastText(), S("產品編號錯誤!"));
    w->lines().cancel();
    // "刪除產品" takes the line away and the totals follow.
    w->lines().last();
    w->removeLineButton()->click();
    EXPECT_EQ(qtest::valuesOf(w->lines(), "item_no"), QStringList{QStringLiteral("P1")});
    EXPECT_DOUBLE_EQ(head(*w, "stock_sum"), 50);
}

TEST_P(ConsignmentWindowTest, CopiedLinesTakeTheirPriceThroughBothRatesAndCiteTheirSource)
{
    // A sale of 10 at 3.0 in a document at rate 30.
    qtest::Document(quelt::kind::sale, QStringLiteral("D1130501001"))
        .date(QStringLiteral("2024/05/01"))
        .party(QStringLiteral("C001"))
        .currency(QStringLiteral("US$"), 30)
        .line(QStringLiteral("P1"), 10, 3)
        .store(db(), kComp);
    auto w = openKind(kOut);
    ASSERT_TRUE(w->header().fieldByName(QStringLiteral("stock_ip")).setText(QStringLiteral("C001")));
    // The handler is registered before the copy button is clicked. The picker it drives opens
    // during that click and takes over one row of the sale.
    qtest::onDialog<DocumentCopyPicker>(*script, [](DocumentCopyPicker &p) {
        p.sourceKindBox()->setEditText(quelt::kind::sale);
        p.queryButton()->click();
        p.lineGrid()->setRowSelected(1, true);
        p.takeOverButton()->click();
        return 0;
    });
    w->copyButton()->click();
    ASSERT_EQ(w->lines().recordCount(), 1);
    // The sale's price 3.0 at rate 30, taken into this document at rate 1, gives 3 × 30 = 90 and a
    // sum of 10 × 90 = 900. The copied line starts unsold, moves -10, and cites the sale's kind
    // and number.
    EXPECT_DOUBLE_EQ(line(*w, "item_p"), 90);
    EXPECT_DOUBLE_EQ(line(*w, "item_q"), 10);
    EXPECT_DOUBLE_EQ(line(*w, "item_q2"), 0);
    EXPECT_DOUBLE_EQ(line(*w, "stock_num"), -10);
    EXPECT_EQ(w->lines().fieldByName(QStringLiteral("srec_type")).asString(), quelt::kind::sale);
    EXPECT_EQ(w->lines().fieldByName(QStringLiteral("srec_no")).asString(), QStringLiteral("D1130501001"));
    EXPECT_DOUBLE_EQ(head(*w, "stock_sum"), 900);
    w->toolbar()->saveButton()->click();
    ASSERT_FALSE(w->session().isNew()) << lastText().toStdString();
    EXPECT_EQ(column(QStringLiteral("select srec_no from stock_item where stock_type = ?"), {kOut}),
              QStringList{QStringLiteral("D1130501001")});
}

TEST_P(ConsignmentWindowTest, MergeAndRecountKeepTheSoldQuantityAndTheNotReturnedViewWritesNothing)
{
    // 4 + 6 of P1 at 50 consigned; a sale of 3 and a return of 2 cite it.
    storeConsignment(kOut, QStringLiteral("R1130501001"), {{4, 50}, {6, 50}, {1, 70}});
    // The stored lines are given their full movement out and no sold quantity, as a saved
    // consignment would have, before the citing documents are added.
    exec(QStringLiteral("update stock_item set stock_num = -item_q, item_q2 = 0 where stock_type = ?"), {kOut});
    qtest::Document(quelt::kind::sale, QStringLiteral("D1130502001"))
        .date(QStringLiteral("2024/05/02"))
        .party(QStringLiteral("C001"))
        .line(qtest::Line(QStringLiteral("P1"), 3, 50).source(kOut, QStringLiteral("R1130501001")))
        .store(db(), kComp);
    qtest::Document(quelt::kind::consignOutReturn, QStringLiteral("R1130503001"))
        .date(QStringLiteral("2024/05/03"))
        .party(QStringLiteral("C001"))
        .line(qtest::Line(QStringLiteral("P1"), 2, 50).source(kOut, QStringLiteral("R1130501001")))
        .store(db(), kComp);
    auto w = openKind(kOut);
    ASSERT_TRUE(w->showNumber(QStringLiteral("R1130501001")));

    // The view: 11 consigned, 3 sold and 2 returned; nothing is written.
    const QString before = stockRows();
    // The detail button stays disabled until the view has been filled.
    EXPECT_FALSE(w->notReturnedDetailButton()->isEnabled());
    w->notReturnedButton()->click();
    ASSERT_EQ(w->notReturnedTable()->rowCount(), 1);
    EXPECT_EQ(w->notReturnedTable()->item(0, 0)->text(), QStringLiteral("P1"));
    // 11 consigned - 3 sold - 2 returned = 6 not returned, shown in the view's fourth column.
    EXPECT_EQ(w->notReturnedTable()->item(0, 3)->text(), QStringLiteral("6"));
    EXPECT_TRUE(w->notReturnedDetailButton()->isEnabled());
    EXPECT_EQ(stockRows(), before);

    // The recount spreads the 3 sold over the equal lines in line order.
    ASSERT_TRUE(w->recountButton()->isEnabled());
    w->recountButton()->click();
    // The 3 sold fit on the first line. Its movement goes from -4 to -4 + 3 = -1, and the other
    // lines keep -6 and -1.
    EXPECT_EQ(qtest::valuesOf(w->lines(), "item_q2"), (QStringList{"3", "0", "0"}));
    EXPECT_EQ(qtest::valuesOf(w->lines(), "stock_num"), (QStringList{"-1", "-6", "-1"}));
    // Pending changes close the recount and the merge.
    EXPECT_TRUE(typeLine(*w, "item_memo", S("改")));
    EXPECT_FALSE(w->recountButton()->isEnabled());
    EXPECT_FALSE(w->mergeButton()->isEnabled());
    w->toolbar()->cancelButton()->click();

    // The merge: the equal lines become one of 10, the sold quantity counted
    // again; the line at another price stays apart.
    ASSERT_TRUE(w->mergeButton()->isEnabled());
    w->mergeButton()->click();
    EXPECT_EQ(qtest::valuesOf(w->lines(), "item_q"), (QStringList{"10", "1"}));
    EXPECT_EQ(rowTexts(QStringLiteral("select item_q, item_q2, stock_num from stock_item where stock_type = ? "
                                      "order by stock_sn"),
                       {kOut}),
              (QStringList{"10/3/-7", "1/0/-1"}));
    EXPECT_EQ(column(QStringLiteral("select stock_sn from stock_item where stock_type = ? order by stock_sn"), {kOut}),
              (QStringList{"001", "002"}));
    // -7 - 1 from the consignment, -3 from the sale and +2 from the return give -9.
    EXPECT_DOUBLE_EQ(onHand("P1", kStore), -9); // 11 consigned out in total, 2 back
    // Showing the document again closes the view.
    w->notReturnedButton()->click();
    // "reload" shows the document again, which empties the view and disables its detail button.
    w->toolbar()->reloadButton()->click();
    EXPECT_EQ(w->notReturnedTable()->rowCount(), 0);
    EXPECT_FALSE(w->notReturnedDetailButton()->isEnabled());
    // An approved document merges nothing.
    w->toolbar()->approveButton()->click();
    EXPECT_FALSE(w->mergeButton()->isEnabled());
}

TEST_P(ConsignmentWindowTest, ComponentsComeFromTheBillTimesTheLineAndAreNumberedToTen)
{
    storeConsignment(kIn, QStringLiteral("R1130501001"), {{3, 50}});
    // Parts K01 to K10 enter P1's bill with quantities 1 to 10.
    for (int i = 1; i <= 10; ++i) {
        const QString part = QStringLiteral("K%1").arg(i, 2, 10, QLatin1Char('0'));
        qtest::Product(part).name(part).store(db(), kComp);
        exec(QStringLiteral(
                 "insert into item_bom (comp, item_no, item_ano, item_name, item_q) values (?, 'P1', ?, ?, ?)"),
             {kComp, part, part, i});
    }
    exec(QStringLiteral(
             "insert into item_bom (comp, item_no, item_ano, item_name, item_q) values (?, 'P1', 'P1', 'P1', 1)"),
         {kComp}); // the product itself is left out
    auto w = openKind(kIn);
    // The window opens on the stored document, whose single line has quantity 3. Loading
    // multiplies each bill quantity by that line's quantity.
    w->componentsButton()->click();
    w->loadComponentsButton()->click();
    ASSERT_EQ(w->components().recordCount(), 10);
    double total = 0;
    for (const QString &q : qtest::valuesOf(w->components(), "item_q"))
        total += q.toDouble();
    // The P1 row in its own bill is skipped, which leaves 10 components in all.
    EXPECT_DOUBLE_EQ(total, 3 * 55);    // 3 x (1 + 2 + ... + 10)
    // A second load finds every component already listed and adds none.
    w->loadComponentsButton()->click(); // listed already: nothing more
    EXPECT_EQ(w->components().recordCount(), 10);
    w->saveComponentsButton()->click();
    // The saved components are numbered with two digits, from 01 to 10.
    const QStringList numbers = column(
        QStringLiteral("select sn from stock_itembom where stock_no = 'R1130501001' and stock_type = ? order by sn"),
        {kIn});
    ASSERT_EQ(numbers.size(), 10);
    EXPECT_EQ(numbers.front(), QStringLiteral("01"));
    EXPECT_EQ(numbers.back(), QStringLiteral("10"));
    // The delete takes lines and components with the header.
    script->answer(QMessageBox::Yes);
    w->toolbar()->deleteButton()->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_itembom")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_item")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_m")), 0);
}

TEST_P(ConsignmentWindowTest, APartysDocumentListOpensTheDocumentInItsEditor)
{
    MainWindow form;
    // A rights row for the test user, so the main window allows the program to be opened.
    exec(QStringLiteral(
             "insert into acctright (comp, user_no, u_prog, u_view, u_add, u_delete, u_save, u_ptint, u_lock, "
             "u_cost) values (?, 'tester', 'D09', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'N')"),
         {kComp});
    storeConsignment(kIn, QStringLiteral("T1"), {{2, 50}});
    storeConsignment(kIn, QStringLiteral("T2"), {{1, 50}});
    quelt::OwnedWindows owned;
    // Opening T1 from the party's list must reach the "bstock_1" window, a child of the main
    // window, on T1 rather than T2.
    quelt::openDocumentEditor(kIn, QStringLiteral("T1"), owned);
    auto *w = dynamic_cast<ConsignmentWindow *>(form.findChildWindow(QStringLiteral("bstock_1")));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->kind().word, kIn);
    EXPECT_EQ(w->session().number(), QStringLiteral("T1"));
    // main_stock_no is left empty after the editor opens.
    EXPECT_TRUE(main_stock_no.isEmpty());
}

TEST_P(ConsignmentWindowTest, BothLayoutsPrintTheDocumentTitledByKind)
{
    // Each kind is printed with both layouts: colourSize chooses the layout, and the title follows
    // the kind.
    struct Case {
        QString word;
        bool colourSize;
        const char *layout, *title;
    } cases[] = {
        {kOut, false, "rep/bstock1.frf", "寄賣單"},
        {kOut, true, "rep/cbstock1.frf", "寄賣單"},
        {kIn, false, "rep/bstock1.frf", "託售單"},
        {kIn, true, "rep/cbstock1.frf", "託售單"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.word.toStdString());
        exec(QStringLiteral("delete from stock_item"));
        exec(QStringLiteral("delete from stock_m"));
        auto w = newWithLine(c.word);
        EXPECT_TRUE(typeLine(*w, "item_sp", S("紅")));
        EXPECT_TRUE(typeLine(*w, "item_q", QStringLiteral("4")));
        w->toolbar()->saveButton()->click();
        ASSERT_FALSE(w->session().isNew()) << lastText().toStdString();
        const Printed printed = printDocument(*w, c.colourSize);
        EXPECT_EQ(printed.kind, c.word);
        EXPECT_EQ(printed.layout, QString::fromUtf8(c.layout));
        // Every print carries the title, the saved number and the product name. The colour typed
        // on the line is checked only under the colour-size layout.
        for (const QString &expected : {S(c.title), w->session().number(), S("襯衫")})
            EXPECT_TRUE(printed.text.contains(expected)) << expected.toStdString();
        if (c.colourSize) {
            EXPECT_TRUE(printed.text.contains(S("紅")));
        }
        EXPECT_TRUE(printed.pdf);
    }
}

QUELT_INSTANTIATE_ENGINES(ConsignmentWindowTest);
