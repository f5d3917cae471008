// The processing and subcontract order editor driven as a user drives it,
// both kinds on both engines: opening and numbering, browsing, the party and
// its remarks, the price of a new line, the rate, the totals, picking,
// copying and removing lines, the line guard, the lookups and printing.
// What every editor does alike (the search, approval, reload and leave
// questions) runs in the shared editor suite under both Names.

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <cmath>
#include <functional>

#include "common/dockind.h"
#include "common/globals.h"
#include "documents/documenteditor.h"
#include "documents/documentcopypicker.h"
#include "lookups/linehistorydialog.h"
#include "manufacturing/manufacturingorderwindow.h"
#include "master/codelistwindow.h"
#include "master/coloursizepicker.h"
#include "master/partyfield.h"
#include "shell/mainwindow.h"
#include "shell/menu.h"
#include "shell/placeholder.h"
#include "shell/recordtoolbar.h"
#include "support/dialogscript.h"
#include "support/editorsuite.h"
#include "support/pickerinput.h"
#include "support/secondclerk.h"
#include "support/sessiontest.h"

#include <QtTest/QTest>
#include "support/typing.h"

namespace {

// Company that every fixture logs in under and stores its parties, products and documents for; the
// raw SQL inserts further down bind it too, so their rows belong to the same company as the
// editor's.
const QString kComp = QStringLiteral("測試公司");

// Turns a UTF-8 source literal into a QString; it is used for every Chinese kind, name and message
// the tests compare.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// The processing and subcontract kinds, which take a customer and a supplier as party; tests that
// loop over this array must pass for both.
const char *const kBothKinds[] = {"代工", "託工"};

} // namespace

using qtest::EditorSuite;
// Each of these three lines joins the shared editor suite under one Name, indus, indus_2 and
// indus_3, the objectNames the tests below assert for the three kinds.
QUELT_JOIN_EDITOR_SUITE(ProcessingOrder, "indus");
QUELT_JOIN_EDITOR_SUITE(SubcontractOrder, "indus_2");
QUELT_JOIN_EDITOR_SUITE(ProductionOrder, "indus_3");

// Base fixture for every editor test here. It logs in under kComp at warehouse 總倉 and stores two
// customers, a supplier and three products whose prices drive the price cases. The fixtures
// derived further down add bills of materials and production departments on top of it.
class ManufacturingOrderTest : public qtest::SessionTest {
protected:
    void SetUp() override
    {
        // If the session base fails, this aborts SetUp before logIn and the inserts run.
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        logIn(kComp, S("總倉"));
        storeCompany(kComp);
        // C001 has price level 2, so its new lines take the second level price (46 for A002). C002
        // has no level, so its new lines fall back to the list price, as the price cases trace.
        qtest::Party::customer(QStringLiteral("C001")).name(S("大同")).level(QStringLiteral("2")).store(db(), kComp);
        qtest::Party::customer(QStringLiteral("C002")).name(S("小明")).level(QString()).store(db(), kComp);
        qtest::Party::supplier(QStringLiteral("S001")).name(S("永豐")).store(db(), kComp);
        // number, name, list, level 1..4, cost
        struct Product {
            const char *no, *name;
            double p0, p1, p2, p3, p4, cost;
        } products[] = {{"A001", "螺絲", 100, 95, 90, 85, 80, 60},
                        {"A002", "螺帽", 50, 48, 46, 44, 42, 20},
                        {"A003", "墊片", 0, 0, 0, 0, 0, 3}};
        for (const Product &p : products)
            qtest::Product(S(p.no))
                .name(S(p.name))
                .listPrice(p.p0)
                .levelPrices({p.p1, p.p2, p.p3, p.p4})
                .cost(p.cost)
                .store(db(), kComp);
    }

    /// The editor as the menu opens it: the kind handed over, its Name made.
    std::unique_ptr<ManufacturingOrderWindow> openEditor(const QString &kind)
    {
        // The kind is set in main_stock_type before create because the editor takes its kind from
        // this global and not from the Name. The end of the first test opens indus with 託工 handed
        // over and gets a 託工 editor.
        main_stock_type = kind;
        return std::unique_ptr<ManufacturingOrderWindow>(
            DocumentEditorWindow::create<ManufacturingOrderWindow>(nullptr, quelt::findDocKind(kind)->formName));
    }

    /// A new order of the kind for the party typed by code.
    std::unique_ptr<ManufacturingOrderWindow> newOrder(const QString &kind, const QString &party)
    {
        auto w = openEditor(kind);
        // A kind with no stored orders already opens in Add mode, so Add is clicked only when a
        // stored order was shown.
        if (w->mode() != DocumentEditorWindow::Mode::Add)
            w->toolbar()->addButton()->click();
        // An empty party leaves stock_ip alone. Otherwise setText runs the party check and returns
        // false for a party of the wrong type, which EXPECT_TRUE reports without aborting the
        // test.
        if (!party.isEmpty()) {
            EXPECT_TRUE(w->header().fieldByName(QStringLiteral("stock_ip")).setText(party));
        }
        return w;
    }

    /// A stored order of one line of A001 (2 at `price`).
    void storeOrder(const QString &kind, const QString &number, const QString &party, double price = 50,
                    double rate = 1, const QString &remark = {})
    {
        // A rate of 1 stores NT$ and any other rate stores US$, so callers choose the currency
        // only through the rate. The single line is A001, quantity 2 at price, for an amount of 2
        // × price.
        ASSERT_TRUE(qtest::Document(kind, number)
                        .party(party)
                        .currency(rate == 1 ? QStringLiteral("NT$") : QStringLiteral("US$"), rate)
                        .set(QStringLiteral("stock_memo1"), remark)
                        .line(QStringLiteral("A001"), 2, price)
                        .store(db(), kComp));
    }

    // Types into the line grid as a user would and returns false when the editor refuses the text.
    bool typeProduct(ManufacturingOrderWindow &w, const QString &itemNo)
    {
        return qtest::typeProduct(w.lines(), itemNo);
    }

    bool typeLine(ManufacturingOrderWindow &w, const char *column, const QString &text)
    {
        return qtest::typeLine(w.lines(), column, text);
    }

    // line, head and text read the dataset's current record, so a test must move the cursor
    // (first, last, setRecNo) before it reads a given row.
    static double line(ManufacturingOrderWindow &w, const char *column)
    {
        return w.lines().fieldByName(QLatin1String(column)).asDouble();
    }
    static double head(ManufacturingOrderWindow &w, const char *column)
    {
        return w.header().fieldByName(QLatin1String(column)).asDouble();
    }
    static QString text(qdb::Dataset &ds, const char *column)
    {
        return ds.fieldByName(QLatin1String(column)).asString();
    }
};

TEST_P(ManufacturingOrderTest, EachNameOpensItsKindAndAKindWithoutOrdersStartsANewOne)
{
    // For each kind: its Name, window caption, title label, and the party type it hands over in
    // main_cus_type (C for customers, S for suppliers).
    struct Case {
        const char *kind, *name, *caption, *title, *party;
    } cases[] = {{"代工", "indus", "代工單", "客戶代工單", "C"}, {"託工", "indus_2", "託工單", "廠商託工單", "S"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        auto w = openEditor(S(c.kind));
        EXPECT_EQ(w->objectName(), S(c.name));
        EXPECT_EQ(w->windowTitle(), S(c.caption));
        EXPECT_EQ(w->title()->text(), S(c.title));
        EXPECT_EQ(main_cus_type, S(c.party));
        EXPECT_EQ(w->mode(), DocumentEditorWindow::Mode::Add);
        // Before anything is typed, a new order already holds the first number of the day, its
        // kind, rec_type O, acct_no 未結 and tax kind 免稅.
        EXPECT_EQ(text(w->header(), "stock_no"), QStringLiteral("R1130517001"));
        EXPECT_EQ(text(w->header(), "stock_type"), S(c.kind));
        EXPECT_EQ(text(w->header(), "rec_type"), QStringLiteral("O"));
        EXPECT_EQ(text(w->header(), "acct_no"), S("未結"));
        EXPECT_EQ(text(w->header(), "stock_invtype"), S("免稅"));
        // What the order editor shows and these orders do not.
        EXPECT_FALSE(w->discountEdit()->isVisibleTo(w.get()));
        EXPECT_FALSE(w->recipientGroup()->isVisibleTo(w->remarksPage()));
        EXPECT_TRUE(w->invoiceFields()->isVisibleTo(w->remarksPage()));
        EXPECT_FALSE(w->attachmentsButton()->isVisibleTo(w->linesPage()));
        // columnOf finds each volume column by field name, so the check does not depend on column
        // order.
        for (const char *volume : {"item_H", "item_K", "item_q2"})
            EXPECT_FALSE(w->lineGrid()->gridColumn(quelt::editor::columnOf(w->lineGrid(), volume)).visible) << volume;
    }
    // The other kind handed over to a Name: the kind handed over.
    main_stock_type = S("託工");
    // indus is the processing Name, yet with 託工 handed over the editor it builds has the 託工 kind.
    std::unique_ptr<ManufacturingOrderWindow> other(
        DocumentEditorWindow::create<ManufacturingOrderWindow>(nullptr, QStringLiteral("indus")));
    EXPECT_EQ(other->kind().word, S("託工"));
}

TEST_P(ManufacturingOrderTest, NumbersRunPerKindAndDayAcrossTheCenturyOfTheYear)
{
    // The stored 代工 number ending in 009 is the last of its day, so only the next 代工 number of
    // that day continues from it.
    storeOrder(S("代工"), QStringLiteral("R970305009"), QStringLiteral("C001"));
    struct Case {
        const char *kind, *date, *number;
    } cases[] = {
        {"代工", "2008/03/05", "R970305010"}, // the last of the day + 1
        {"託工", "2008/03/05", "R970305001"}, // the other kind counts on its own
        {"代工", "2008/03/06", "R970306001"},
        {"託工", "2011/03/05", "R1000305001"}, // three-digit year
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.date);
        auto w = newOrder(S(c.kind), {});
        EXPECT_TRUE(w->header().fieldByName(QStringLiteral("stock_date")).setText(S(c.date)));
        // Changing the date works the pending number out again. stock_acctmon takes the first
        // seven characters of the typed date, its year and month part.
        EXPECT_EQ(w->session().number(), S(c.number));
        EXPECT_EQ(text(w->header(), "stock_acctmon"), S(c.date).left(7));
    }
    // The two kinds may hold the same number.
    auto w = newOrder(S("託工"), QStringLiteral("S001"));
    // The number of the stored 代工 order is accepted for 託工 because numbers are unique only within
    // a kind, so indus_m ends up with two rows under it.
    w->header().fieldByName(QStringLiteral("stock_date")).setText(QStringLiteral("2008/03/05"));
    w->header().fieldByName(QStringLiteral("stock_no")).setText(QStringLiteral("R970305009"));
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from indus_m where stock_no = 'R970305009'")), 2);
    // The orders are written to indus_m; the save puts nothing into stock_m.
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_m")), 0);
}

TEST_P(ManufacturingOrderTest, PreviousAndNextStayAtTheEnds)
{
    for (const char *kind : kBothKinds) {
        SCOPED_TRACE(kind);
        // 代工 orders take a customer and 託工 orders a supplier, as the party check requires.
        const QString party = S(kind) == S("代工") ? QStringLiteral("C001") : QStringLiteral("S001");
        for (const char *n : {"R1130501001", "R1130502001", "R1130503001"})
            storeOrder(S(kind), S(n), party);
        auto w = openEditor(S(kind));
        EXPECT_EQ(w->session().number(), QStringLiteral("R1130503001"));
        // Starting from the latest order, Next stays on it, Previous walks down and then stays on
        // the first, and Next climbs again. Each order shown reloads its single line.
        const std::pair<bool, const char *> walk[] = {{true, "R1130503001"},
                                                      {false, "R1130502001"},
                                                      {false, "R1130501001"},
                                                      {false, "R1130501001"},
                                                      {true, "R1130502001"}};
        for (const auto &[forward, shown] : walk) {
            (forward ? w->toolbar()->nextButton() : w->toolbar()->previousButton())->click();
            EXPECT_EQ(w->session().number(), S(shown));
            EXPECT_EQ(w->lines().recordCount(), 1);
        }
    }
}

TEST_P(ManufacturingOrderTest, TypedPartyOfTheKindTakesItsLastRemarksOfThatKind)
{
    // Only the 託工 orders of S001 feed the remark. The later-numbered 代工 and 採購 documents of the
    // same party are skipped, and of the two 託工 orders the later one wins.
    storeOrder(S("託工"), QStringLiteral("R1130501001"), QStringLiteral("S001"), 50, 1, S("舊託工"));
    storeOrder(S("託工"), QStringLiteral("R1130502001"), QStringLiteral("S001"), 50, 1, S("最新託工"));
    storeOrder(S("代工"), QStringLiteral("R1130503001"), QStringLiteral("S001"), 50, 1, S("代工的"));
    ASSERT_TRUE(qtest::Document(S("採購"), QStringLiteral("R1130504001"))
                    .party(QStringLiteral("S001"))
                    .set(QStringLiteral("stock_memo1"), S("採購的"))
                    .store(db(), kComp));
    auto w = newOrder(S("託工"), {});
    // C001 is a customer, so the supplier-side kind refuses it with 編號錯誤! and stock_ip stays
    // empty.
    EXPECT_FALSE(w->header().fieldByName(QStringLiteral("stock_ip")).setText(QStringLiteral("C001")));
    EXPECT_EQ(lastText(), S("編號錯誤!"));
    EXPECT_EQ(lastCaption(), S("資料錯誤"));
    EXPECT_EQ(text(w->header(), "stock_ip"), QString());
    EXPECT_TRUE(w->header().fieldByName(QStringLiteral("stock_ip")).setText(QStringLiteral("S001")));
    EXPECT_EQ(text(w->header(), "stock_sname"), S("永豐"));
    EXPECT_EQ(text(w->header(), "stock_memo1"), S("最新託工"));
}

TEST_P(ManufacturingOrderTest, PriceOfANewLineFromHistoryLevelOrCost)
{
    // C001 had A001 at 100 on a processing order at rate 1; S001 had A002 at
    // 8 on a subcontract order in US$ at 30; a sale of A001 to C001 is no
    // order's history.
    storeOrder(S("代工"), QStringLiteral("R1130401001"), QStringLiteral("C001"), 100);
    ASSERT_TRUE(qtest::Document(S("託工"), QStringLiteral("R1130402001"))
                    .party(QStringLiteral("S001"))
                    .currency(QStringLiteral("US$"), 30)
                    .line(QStringLiteral("A002"), 1, 8)
                    .store(db(), kComp));
    ASSERT_TRUE(qtest::Document(S("銷貨"), QStringLiteral("R1130403001"))
                    .party(QStringLiteral("C001"))
                    .line(QStringLiteral("A002"), 1, 7)
                    .store(db(), kComp));
    // The discount is price / list × 100. A002 at level 2 gives 46 / 50 × 100 = 92, the 託工 history
    // 240 against 50 gives 480, and cost 2 against list 100/30 gives 60. A list price of 0 gives 0
    // instead of a division.
    struct Case {
        const char *kind, *party, *item, *currency;
        double price, list, discount;
    } cases[] = {
        {"代工", "C001", "A001", "US$", 100.0 / 30, 100.0 / 30, 100}, // history at rate 1, order at 30
        {"代工", "C001", "A002", "NT$", 46, 50, 92},                  // no history: level 2
        {"代工", "C002", "A002", "US$", 50.0 / 30, 50.0 / 30, 100},   // no level: list / rate
        {"託工", "S001", "A002", "NT$", 240, 50, 480},                // history 8 x 30 / 1
        {"託工", "S001", "A001", "US$", 2, 100.0 / 30, 60},           // no history: cost / rate
        {"託工", "S001", "A003", "NT$", 3, 0, 0},                     // list price 0: discount 0
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.party + " " + c.item + " " + c.currency);
        auto w = newOrder(S(c.kind), S(c.party));
        // Setting stock_cash also sets the rate stock_cash1 (NT$ gives 1, as the copy test
        // asserts). The new line's price is then divided by that rate, so the currency must be set
        // before the product is typed.
        w->header().fieldByName(QStringLiteral("stock_cash")).setValue(S(c.currency));
        ASSERT_TRUE(typeProduct(*w, S(c.item)));
        EXPECT_NEAR(line(*w, "item_p"), c.price, 1e-9);
        EXPECT_NEAR(line(*w, "item_p0"), c.list, 1e-9);
        EXPECT_DOUBLE_EQ(line(*w, "item_dis"), c.discount);
        // A new line starts at quantity 1, stock_num 0, serial 001 and rec_type O.
        EXPECT_DOUBLE_EQ(line(*w, "item_q"), 1);
        EXPECT_DOUBLE_EQ(line(*w, "stock_num"), 0);
        EXPECT_EQ(text(w->lines(), "stock_sn"), QStringLiteral("001"));
        EXPECT_EQ(text(w->lines(), "rec_type"), QStringLiteral("O"));
    }
}

TEST_P(ManufacturingOrderTest, TypedValuesDiscountTotalAndRateKeepEveryLineFinite)
{
    // Amounts are fixed at two decimals for the worked sums below.
    main_amt_fmt = QStringLiteral("%.2f");
    auto w = newOrder(S("代工"), QStringLiteral("C002"));
    ASSERT_TRUE(typeProduct(*w, QStringLiteral("A001")));
    // A typed discount prices through "%.1f" and the percent follows the price.
    ASSERT_TRUE(typeLine(*w, "item_dis", QStringLiteral("33")));
    EXPECT_DOUBLE_EQ(line(*w, "item_p"), 33);
    EXPECT_DOUBLE_EQ(line(*w, "item_dis"), 33);
    ASSERT_TRUE(typeLine(*w, "item_q", QStringLiteral("3")));
    EXPECT_DOUBLE_EQ(line(*w, "item_s"), 99);
    // A list price of 0: a typed discount keeps the price and gives 0.
    ASSERT_TRUE(typeProduct(*w, QStringLiteral("A003")));
    ASSERT_TRUE(typeLine(*w, "item_p", QStringLiteral("6")));
    ASSERT_TRUE(typeLine(*w, "item_dis", QStringLiteral("50")));
    EXPECT_DOUBLE_EQ(line(*w, "item_p"), 6);
    EXPECT_DOUBLE_EQ(line(*w, "item_dis"), 0);
    // The total is 3 × 33 + 1 × 6 = 105.
    w->recomputeTotals();
    EXPECT_DOUBLE_EQ(head(*w, "stock_total"), 105);

    // The rate from 1 to 0.5 doubles every price and amount.
    ASSERT_TRUE(w->header().fieldByName(QStringLiteral("stock_cash1")).setText(QStringLiteral("0.5")));
    EXPECT_DOUBLE_EQ(w->lines().valueAt(1, QStringLiteral("item_p")).toDouble(), 66);
    EXPECT_DOUBLE_EQ(w->lines().valueAt(1, QStringLiteral("item_p0")).toDouble(), 200);
    EXPECT_DOUBLE_EQ(w->lines().valueAt(1, QStringLiteral("item_s")).toDouble(), 198);
    EXPECT_DOUBLE_EQ(w->lines().valueAt(2, QStringLiteral("item_p")).toDouble(), 12);
    EXPECT_DOUBLE_EQ(head(*w, "stock_total"), 210);
    // A rate of 0 or one that is no number is refused and the rate stays.
    for (const char *rate : {"0", "abc"}) {
        SCOPED_TRACE(rate);
        script->clear();
        EXPECT_FALSE(w->header().fieldByName(QStringLiteral("stock_cash1")).setText(S(rate)));
        EXPECT_EQ(lastText(), S("匯率必須大於0!"));
        EXPECT_DOUBLE_EQ(head(*w, "stock_cash1"), 0.5);
        EXPECT_DOUBLE_EQ(w->lines().valueAt(1, QStringLiteral("item_p")).toDouble(), 66);
    }
    // A typed total rescales the prices; while the total is 0 it is refused.
    ASSERT_TRUE(w->header().fieldByName(QStringLiteral("stock_total")).setText(QStringLiteral("105")));
    EXPECT_DOUBLE_EQ(w->lines().valueAt(1, QStringLiteral("item_p")).toDouble(), 33);
    EXPECT_DOUBLE_EQ(head(*w, "stock_total"), 105);
    // Both quantities set to 0 bring the total to 0, where scaling by typed / current total would
    // divide by zero. The typed 100 is refused and every price stays finite.
    for (int row = 1; row <= 2; ++row) {
        w->lines().setRecNo(row);
        ASSERT_TRUE(typeLine(*w, "item_q", QStringLiteral("0")));
    }
    w->recomputeTotals();
    ASSERT_DOUBLE_EQ(head(*w, "stock_total"), 0);
    EXPECT_FALSE(w->header().fieldByName(QStringLiteral("stock_total")).setText(QStringLiteral("100")));
    EXPECT_EQ(lastText(), S("總計為0,無法依總計換算單價!"));
    for (int row = 1; row <= 2; ++row)
        EXPECT_TRUE(std::isfinite(w->lines().valueAt(row, QStringLiteral("item_p")).toDouble()));
}

TEST_P(ManufacturingOrderTest, IncludedAndAddedTaxOfTheLines)
{
    main_amt_fmt = QStringLiteral("%.2f");
    // The lines are 60 + 45 = 105, at tax rate 0.05 with stock_option 10. Included tax splits 105
    // into 100 net and 5 tax; added tax puts 105 × 0.05 = 5.25 on top. Both totals also add the
    // 10: 100 + 5 + 10 = 115 and 105 + 5.25 + 10 = 120.25.
    struct Case {
        const char *taxKind;
        double net, tax, total;
    } cases[] = {{"內含", 100, 5, 115}, {"外加", 105, 5.25, 120.25}};
    for (const char *kind : kBothKinds) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(kind) + " " + c.taxKind);
            auto w = newOrder(S(kind), S(kind) == S("代工") ? QStringLiteral("C002") : QStringLiteral("S001"));
            ASSERT_TRUE(typeProduct(*w, QStringLiteral("A001")));
            ASSERT_TRUE(typeLine(*w, "item_p", QStringLiteral("60")));
            ASSERT_TRUE(typeProduct(*w, QStringLiteral("A002")));
            ASSERT_TRUE(typeLine(*w, "item_p", QStringLiteral("45")));
            w->header().fieldByName(QStringLiteral("stock_rate")).setText(QStringLiteral("0.05"));
            w->header().fieldByName(QStringLiteral("stock_option")).setText(QStringLiteral("10"));
            w->taxKindBox()->setCurrentText(S(c.taxKind));
            // setCurrentText does not emit activated, which Qt raises only for a user's choice, so
            // the test emits it to run the tax recomputation.
            Q_EMIT w->taxKindBox()->activated(w->taxKindBox()->currentIndex());
            EXPECT_DOUBLE_EQ(head(*w, "stock_sum"), c.net);
            EXPECT_DOUBLE_EQ(head(*w, "stock_text"), c.tax);
            EXPECT_DOUBLE_EQ(head(*w, "stock_total"), c.total);
        }
    }
}

TEST_P(ManufacturingOrderTest, PickedProductsComeInListOrderOncePerOrder)
{
    for (const char *kind : kBothKinds) {
        SCOPED_TRACE(kind);
        auto w = newOrder(S(kind), S(kind) == S("代工") ? QStringLiteral("C002") : QStringLiteral("S001"));
        ASSERT_TRUE(typeProduct(*w, QStringLiteral("A002")));
        // Clicked A003, A002 (on the order already), A001.
        qtest::chooseProducts(*script, w->pickProductsButton(), {3, 2, 1});
        // The picker was clicked at rows 3, 2, 1 (A003, A002, A001). A002 is already on the order
        // and is not added twice, and the new products arrive in list order, A001 before A003,
        // with serials 002 and 003.
        EXPECT_EQ(qtest::valuesOf(w->lines(), "item_no"),
                  (QStringList{QStringLiteral("A002"), QStringLiteral("A001"), QStringLiteral("A003")}));
        EXPECT_EQ(qtest::valuesOf(w->lines(), "stock_sn"),
                  (QStringList{QStringLiteral("001"), QStringLiteral("002"), QStringLiteral("003")}));
        EXPECT_GT(head(*w, "stock_total"), 0);
    }
}

TEST_P(ManufacturingOrderTest, ALineIsRefusedWhileTheCurrentOneHasNoProductInAnOrderOfMoreThanTwo)
{
    // With one product line plus the empty line, a new line is allowed. With two product lines
    // plus the empty line, the editor refuses with 產品編號不可以為空! and drops the empty line, so no
    // blank item_no remains.
    struct Case {
        int products; // lines with a product before the empty one
        bool added;
    } cases[] = {{1, true}, {2, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.products);
        auto w = newOrder(S("代工"), QStringLiteral("C002"));
        for (int i = 0; i < c.products; ++i)
            ASSERT_TRUE(typeProduct(*w, QStringLiteral("A00") + QString::number(i + 1)));
        // The empty line is posted with only a memo, so it exists as a line that has no item_no.
        ASSERT_TRUE(w->lines().append());
        w->lines().fieldByName(QStringLiteral("item_memo")).setValue(S("空白"));
        ASSERT_TRUE(w->lines().post());
        ASSERT_EQ(w->lines().recordCount(), c.products + 1);
        script->clear();
        // Enter on the product column steps to the name, where a line starts.
        qui::DBGrid *grid = w->lineGrid();
        grid->setSelectedColumn(quelt::editor::columnOf(grid, "item_no"));
        // Return on item_no moves to the name column, which is where the editor starts a new line
        // and applies the guard.
        QTest::keyClick(grid, Qt::Key_Return);
        if (c.added) {
            EXPECT_TRUE(script->messages().empty());
            EXPECT_EQ(w->lines().recordCount(), c.products + 2);
        } else {
            EXPECT_EQ(lastText(), S("產品編號不可以為空!"));
            EXPECT_EQ(lastCaption(), S("資料錯誤"));
            EXPECT_EQ(w->lines().recordCount(), c.products);
            EXPECT_FALSE(qtest::valuesOf(w->lines(), "item_no").contains(QString()));
        }
    }
}

TEST_P(ManufacturingOrderTest, CopiedLinesCiteTheirSourceAtTheOrdersRate)
{
    // A subcontract order in US$ at 30: A002 at 10 with an allowance of 1.
    ASSERT_TRUE(qtest::Document(S("託工"), QStringLiteral("R1130401001"))
                    .party(QStringLiteral("S001"))
                    .currency(QStringLiteral("US$"), 30)
                    .line(qtest::Line(QStringLiteral("A002"), 3, 10).allowance(1))
                    .line(QStringLiteral("A001"), 5, 2)
                    .store(db(), kComp));
    // The source is a 託工 order in US$ at 30. A002 at 10 with allowance 1 becomes 300 and 30 at
    // this order's rate 1, for an amount of 3 × 270 = 810. A001 at 2 becomes 60, for 5 × 60 = 300.
    // The total is 1110.
    auto w = newOrder(S("託工"), QStringLiteral("S001"));
    w->header().fieldByName(QStringLiteral("stock_cash")).setValue(QStringLiteral("NT$"));
    ASSERT_DOUBLE_EQ(head(*w, "stock_cash1"), 1);
    // Another window changed the hand-over since: the picker keeps this kind.
    main_stock_type = S("銷貨");
    QString offeredKind;
    bool kindFixed = true;
    // The handler runs the copy picker end to end: query, select all, take over. Returning 0 ends
    // its modal loop.
    script->onModal([&](QDialog &d) {
        auto &p = dynamic_cast<DocumentCopyPicker &>(d);
        offeredKind = p.sourceKindBox()->currentText();
        kindFixed = !p.sourceKindBox()->isEnabled();
        p.queryButton()->click();
        p.selectAllButton()->click();
        p.takeOverButton()->click();
        return 0;
    });
    const int before = script->modalCount();
    w->copyButton()->click();
    // main_stock_type was changed to 銷貨 before the click, yet the picker offers 託工 and locks the
    // box, so it uses the window's own kind and not the global.
    EXPECT_EQ(offeredKind, S("託工"));
    EXPECT_TRUE(kindFixed);
    EXPECT_EQ(script->modalCount(), before + 1); // no colour and size choice after a copy
    qdb::Dataset &l = w->lines();
    EXPECT_EQ(qtest::valuesOf(l, "item_no"), (QStringList{QStringLiteral("A002"), QStringLiteral("A001")}));
    // Each copied line records its source kind in srec_type and its source number in srec_no.
    EXPECT_EQ(qtest::valuesOf(l, "srec_type"), (QStringList{S("託工"), S("託工")}));
    EXPECT_EQ(qtest::valuesOf(l, "srec_no"),
              (QStringList{QStringLiteral("R1130401001"), QStringLiteral("R1130401001")}));
    l.first();
    EXPECT_DOUBLE_EQ(line(*w, "item_p"), 300);
    EXPECT_DOUBLE_EQ(line(*w, "item_ms"), 30);
    EXPECT_DOUBLE_EQ(line(*w, "item_q"), 3);
    EXPECT_DOUBLE_EQ(line(*w, "item_s"), 3 * (300 - 30));
    EXPECT_DOUBLE_EQ(head(*w, "stock_total"), 3 * 270 + 5 * 60);
}

TEST_P(ManufacturingOrderTest, ALineWithComponentsIsNotRemoved)
{
    storeOrder(S("代工"), QStringLiteral("R1130510001"), QStringLiteral("C001"));
    auto w = openEditor(S("代工"));
    ASSERT_TRUE(typeProduct(*w, QStringLiteral("A002")));
    w->toolbar()->saveButton()->click();
    ASSERT_EQ(w->lines().recordCount(), 2);
    // A stored component row for this order's A001 line (sn 01, A003 × 4) makes the editor refuse
    // to remove that line.
    exec(QStringLiteral("insert into stock_itembom (comp, stock_type, stock_no, item_no, sn, item_ano, item_q) "
                        "values (?, ?, 'R1130510001', 'A001', '01', 'A003', 4)"),
         {kComp, S("代工")});
    w->lines().first();
    ASSERT_EQ(text(w->lines(), "item_no"), QStringLiteral("A001"));
    w->removeLineButton()->click();
    EXPECT_EQ(lastText(), S("產品料件不為空無法刪除!"));
    EXPECT_EQ(lastCaption(), S("資料錯誤"));
    EXPECT_EQ(w->lines().recordCount(), 2);
    // Components loaded on screen but not written hold the line too.
    exec(QStringLiteral("insert into item_bom (comp, item_no, item_ano, item_name, item_q) values (?, 'A002', 'A003', "
                        "'墊片', 2)"),
         {kComp});
    // A002's bill (A003 × 2) was just inserted, so loading fills the grid with one row that is not
    // saved yet.
    w->lines().last();
    w->componentsButton()->click();
    w->loadComponentsButton()->click();
    ASSERT_EQ(w->components().recordCount(), 1);
    script->clear();
    w->removeLineButton()->click();
    EXPECT_EQ(lastText(), S("產品料件不為空無法刪除!"));
    EXPECT_EQ(w->lines().recordCount(), 2);
    // cancel and then cancelBatch drop the pending row and the batch of unsaved edits. Only after
    // both does removing the line pass without a message, leaving one line.
    w->components().cancel();
    w->components().cancelBatch();
    script->clear();
    w->removeLineButton()->click();
    EXPECT_TRUE(script->messages().empty());
    EXPECT_EQ(w->lines().recordCount(), 1);
}

TEST_P(ManufacturingOrderTest, LookupsAndPrintingHandOverByName)
{
    storeOrder(S("託工"), QStringLiteral("R1130510001"), QStringLiteral("S001"));
    auto w = openEditor(S("託工"));
    w->lines().first();
    // Set before the click so that a change to 銷貨 can only come from the line history button.
    main_stock_type = S("託工");
    QString opened;
    script->onModal([&opened](QDialog &d) {
        opened = d.objectName();
        return 0;
    });
    w->lineHistoryButton()->click();
    EXPECT_EQ(opened, QStringLiteral("showitem"));
    // Even on a 託工 order, the line history is asked with kind 銷貨, the current line's product and
    // the order's party in the hand-over globals.
    EXPECT_EQ(main_stock_type, S("銷貨"));
    EXPECT_EQ(main_item_no, QStringLiteral("A001"));
    EXPECT_EQ(main_ref_no, QStringLiteral("S001"));

    // "列印": kind and number to "indusrep", which says it is not there yet.
    ASSERT_TRUE(w->toolbar()->printButton()->isEnabled());
    // Cleared so the checks inside the handler prove the print button itself hands over the kind
    // and number before indusrep opens.
    main_stock_type.clear();
    bool placeholder = false;
    script->onModal([&](QDialog &d) {
        opened = d.objectName();
        placeholder = dynamic_cast<quelt::PlaceholderDialog *>(&d) != nullptr;
        EXPECT_EQ(main_stock_type, S("託工"));
        EXPECT_EQ(main_stock_no, QStringLiteral("R1130510001"));
        return 0;
    });
    w->toolbar()->printButton()->click();
    EXPECT_EQ(opened, QStringLiteral("indusrep"));
    EXPECT_TRUE(placeholder);
}

QUELT_INSTANTIATE_ENGINES(ManufacturingOrderTest);

// ---------------------------------------------------------------- components, saving, deposits, progress

namespace {

// Reads one order's stored list as "item|sn|component|quantity", sorted by product and serial.
// QString::number drops trailing zeros, so 0.5 and 8 print as "0.5" and "8".
QStringList componentRows(qdb::Connection &db, const QString &number)
{
    QStringList rows;
    for (const QVariantList &r :
         db.rows(QStringLiteral("select item_no, sn, item_ano, item_q from stock_itembom where stock_no = ? "
                                "order by item_no, sn"),
                 {number}))
        rows << QStringList{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                            QString::number(r.value(3).toDouble())}
                    .join(QLatin1Char('|'));
    return rows;
}

} // namespace

class ManufacturingSaveTest : public ManufacturingOrderTest {
protected:
    // Adds bills for A001 and A002 to the base fixture. Every bill row costs 1.234, and A001 also
    // lists itself.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ManufacturingOrderTest::SetUp());
        // A001 takes A002 x 2 and A003 x 0.5, and names itself; A002 takes A003 x 3.
        const char *bill[][3] = {
            {"A001", "A002", "2"}, {"A001", "A003", "0.5"}, {"A001", "A001", "1"}, {"A002", "A003", "3"}};
        // The quantity is parsed from the string table, so the bill's 0.5 is stored as a number.
        for (const auto &row : bill)
            exec(QStringLiteral("insert into item_bom (comp, item_no, item_ano, item_name, item_q, item_cost) "
                                "values (?, ?, ?, ?, ?, 1.234)"),
                 {kComp, S(row[0]), S(row[1]), QString(S(row[1]) + QStringLiteral("名")),
                  QString::fromUtf8(row[2]).toDouble()});
    }
};

TEST_P(ManufacturingSaveTest, LoadingTheBillMultipliesSkipsAndAddsBackWhatWasDeleted)
{
    storeOrder(S("代工"), QStringLiteral("R1130510001"), QStringLiteral("C001"));
    auto w = openEditor(S("代工"));
    // A stored order shows the component panel directly, with its toggle button hidden.
    EXPECT_FALSE(w->componentsButton()->isVisibleTo(w.get()));
    EXPECT_TRUE(w->componentPanel()->isVisibleTo(w.get()));
    w->lines().first();
    // With quantity 10, loading gives A002 2 × 10 = 20 and A003 0.5 × 10 = 5, and A001's row
    // naming itself is skipped. Loading again adds no duplicates, and loading after A003 was
    // removed adds it back.
    ASSERT_TRUE(typeLine(*w, "item_q", QStringLiteral("10")));
    struct Step {
        const char *name;
        std::function<void()> act;
        QStringList listed;
    } steps[] = {
        {"load", [&] { w->loadComponentsButton()->click(); }, {"A002|20", "A003|5"}},
        {"load again", [&] { w->loadComponentsButton()->click(); }, {"A002|20", "A003|5"}},
        {"remove A003",
         [&] {
             w->components().last();
             w->removeComponentButton()->click();
         },
         {"A002|20"}},
        {"load after the removal", [&] { w->loadComponentsButton()->click(); }, {"A002|20", "A003|5"}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(qtest::rowsOf(w->components(), {QStringLiteral("item_ano"), QStringLiteral("item_q")}), step.listed);
    }
}

TEST_P(ManufacturingSaveTest, TheSaveExplodesLinesWithoutComponentsUnderTheNumberSaved)
{
    // Another user takes today's first number meanwhile: the new order is
    // saved as the second, with its components.
    auto w = newOrder(S("代工"), QStringLiteral("C002"));
    ASSERT_EQ(w->session().number(), QStringLiteral("R1130517001"));
    ASSERT_TRUE(typeProduct(*w, QStringLiteral("A001")));
    ASSERT_TRUE(typeLine(*w, "item_q", QStringLiteral("4")));
    ASSERT_TRUE(typeProduct(*w, QStringLiteral("A001"))); // shares the first line's list
    ASSERT_TRUE(typeLine(*w, "item_q", QStringLiteral("9")));
    ASSERT_TRUE(typeProduct(*w, QStringLiteral("A003"))); // no bill
    // Storing 001 from outside between typing and saving forces the renumber. The components must
    // follow the order to 002 and leave 001 empty.
    storeOrder(S("代工"), QStringLiteral("R1130517001"), QStringLiteral("C001"));
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(lastText(), S("單號重複自動續編!"));
    EXPECT_EQ(w->session().number(), QStringLiteral("R1130517002"));
    EXPECT_EQ(componentRows(db(), QStringLiteral("R1130517002")),
              (QStringList{QStringLiteral("A001|01|A002|8"), QStringLiteral("A001|02|A003|2")}));
    EXPECT_TRUE(componentRows(db(), QStringLiteral("R1130517001")).isEmpty());

    // A list kept by hand stays; a line added later gets its bill at the next save.
    w->lines().first();
    // Removing A003 and saving the list by hand leaves A001 with A002 × 8 only. The next save
    // explodes only the line that has no components, A002, into A003 3 × 1 = 3.
    w->components().last();
    w->removeComponentButton()->click();
    w->saveComponentsButton()->click();
    ASSERT_TRUE(typeProduct(*w, QStringLiteral("A002")));
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(componentRows(db(), QStringLiteral("R1130517002")),
              (QStringList{QStringLiteral("A001|01|A002|8"), QStringLiteral("A002|01|A003|3")}));

    // A new order cancelled leaves no components anywhere.
    w->toolbar()->addButton()->click();
    w->header().fieldByName(QStringLiteral("stock_ip")).setText(QStringLiteral("C002"));
    ASSERT_TRUE(typeProduct(*w, QStringLiteral("A002")));
    w->toolbar()->cancelButton()->click();
    // The cancelled new order would have taken 003, and no component row exists under that number.
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_itembom where stock_no = 'R1130517003'")), 0);
}

// A new order's components are edited before its first save: "存檔" keeps
// them with the order, leaving a line with unsaved ones asks, and the order's
// save writes the kept list under the number it saves.
TEST_P(ManufacturingSaveTest, ANewOrdersComponentsAreKeptUntilTheOrderIsSaved)
{
    auto w = newOrder(S("代工"), QStringLiteral("C002"));
    EXPECT_EQ(w->componentCaption()->text(), S("產品料件明細"));
    EXPECT_TRUE(w->componentCaption()->isVisibleTo(w.get()));
    EXPECT_EQ(w->componentHint()->text(), S("變更料件後記得按右邊存檔"));
    ASSERT_TRUE(typeProduct(*w, QStringLiteral("A003"))); // no bill
    ASSERT_TRUE(typeProduct(*w, QStringLiteral("A001")));
    ASSERT_TRUE(typeLine(*w, "item_q", QStringLiteral("4")));
    // All three component buttons are enabled on a new order before its first save.
    for (QPushButton *b : {w->loadComponentsButton(), w->removeComponentButton(), w->saveComponentsButton()})
        EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
    w->loadComponentsButton()->click();
    w->components().last();
    w->removeComponentButton()->click(); // A003 goes; A002 x 8 stays

    // Unsaved: leaving the line asks; No stays on it.
    script->answer(QMessageBox::No);
    // The No answer is queued before the move, so the question asked on leaving gets No and the
    // cursor stays on A001.
    w->lines().first();
    EXPECT_EQ(lastText(), S("零件明細尚未存檔喔!確定要離開嗎?"));
    EXPECT_EQ(lastCaption(), S("刪除確認"));
    EXPECT_EQ(text(w->lines(), "item_no"), QStringLiteral("A001"));

    // Kept, not written: the line can be left and shows its list again.
    w->saveComponentsButton()->click();
    // On a new order, the list's save keeps the list in memory and writes no stock_itembom row.
    // Leaving no longer asks: A003's line shows an empty list and A001 its kept A002 × 8.
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_itembom")), 0);
    script->clear();
    w->lines().first();
    EXPECT_TRUE(script->messages().empty());
    EXPECT_EQ(w->components().recordCount(), 0);
    w->lines().last();
    EXPECT_TRUE(script->messages().empty());
    EXPECT_EQ(
        qtest::rowsOf(w->components(), {QStringLiteral("sn"), QStringLiteral("item_ano"), QStringLiteral("item_q")}),
        QStringList{QStringLiteral("01|A002|8")});

    // Another user takes the number meanwhile: the kept list goes with the
    // order to the next number, in the same save, and is not exploded again.
    storeOrder(S("代工"), QStringLiteral("R1130517001"), QStringLiteral("C001"));
    // The kept list is written under the number the save ends up with, not under the number shown
    // while editing.
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(w->session().number(), QStringLiteral("R1130517002"));
    EXPECT_EQ(componentRows(db(), QStringLiteral("R1130517002")), QStringList{QStringLiteral("A001|01|A002|8")});
    EXPECT_TRUE(componentRows(db(), QStringLiteral("R1130517001")).isEmpty());

    // A stored order writes its components at "存檔" as before.
    w->lines().last();
    // On the order, now stored, loading and saving the list writes it at once under 002, with A003
    // × 2 added back.
    w->loadComponentsButton()->click();
    w->saveComponentsButton()->click();
    EXPECT_EQ(componentRows(db(), QStringLiteral("R1130517002")),
              (QStringList{QStringLiteral("A001|01|A002|8"), QStringLiteral("A001|02|A003|2")}));
}

// The component buttons by the order's own rule, whatever its header holds:
// "載入組合" always, "刪除" and "存檔" on a new order or with the save right.
// A stored order's list is written under its number at its own "存檔" while
// the header's typed edits stay pending, and the order's save keeps it.
TEST_P(ManufacturingSaveTest, AStoredOrdersComponentsAreEditedWhileItsHeaderIsEdited)
{
    storeOrder(S("代工"), QStringLiteral("R1130510001"), QStringLiteral("C001")); // A001 x 2
    // noSave holds every right except save.
    quelt::Rights noSave = quelt::Rights::all();
    noSave.save = false;
    // mayWrite is whether remove and save should be enabled. A new order allows them even without
    // the save right; a stored order without it does not.
    struct Case {
        const char *name;
        bool newOrder, typeIntoHeader;
        quelt::Rights rights;
        bool mayWrite;
    } cases[] = {
        {"stored, header typed into", false, true, quelt::Rights::all(), true},
        {"stored, no save right", false, false, noSave, false},
        {"new, no save right", true, false, noSave, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto w = openEditor(S("代工"));
        if (c.newOrder)
            w->toolbar()->addButton()->click();
        w->setRights(c.rights);
        qtest::focusGridOf(*w, w->lineGrid(), QSize(1280, 900));
        auto *project = w->findChild<qui::DBEdit *>(QStringLiteral("projectEdit"));
        ASSERT_NE(project, nullptr);
        if (c.typeIntoHeader) {
            // Typing P7 into projectEdit puts the header into editing, which headerEditing
            // confirms.
            QTest::mouseClick(project, Qt::LeftButton);
            QTest::keyClicks(project, QStringLiteral("P7"));
            ASSERT_TRUE(w->session().headerEditing());
        }
        EXPECT_TRUE(w->loadComponentsButton()->isEnabled());
        EXPECT_EQ(w->removeComponentButton()->isEnabled(), c.mayWrite);
        EXPECT_EQ(w->saveComponentsButton()->isEnabled(), c.mayWrite);
        // Only the first case, the stored order with a typed header, goes on to edit the list.
        if (!c.typeIntoHeader)
            continue;

        QTest::mouseClick(w->loadComponentsButton(), Qt::LeftButton);
        // The stored quantity is 2, so loading gives A002 2 × 2 = 4 and A003 0.5 × 2 = 1.
        ASSERT_EQ(qtest::rowsOf(w->components(), {QStringLiteral("item_ano"), QStringLiteral("item_q")}),
                  (QStringList{QStringLiteral("A002|4"), QStringLiteral("A003|1")}));
        ASSERT_NO_FATAL_FAILURE(qtest::clickCell(w->componentGrid(), 1, "item_ano"));
        QTest::mouseClick(w->removeComponentButton(), Qt::LeftButton);
        QTest::mouseClick(w->saveComponentsButton(), Qt::LeftButton);
        // The list is written at once under the order's number while the header still holds the
        // unsaved P7. The order's save then stores P7 and leaves the written list as it is.
        EXPECT_EQ(componentRows(db(), QStringLiteral("R1130510001")), QStringList{QStringLiteral("A001|01|A002|4")});
        EXPECT_TRUE(w->session().headerEditing());
        EXPECT_EQ(project->text(), QStringLiteral("P7"));
        QTest::mouseClick(w->toolbar()->saveButton(), Qt::LeftButton);
        EXPECT_EQ(scalar(QStringLiteral("select stock_project from indus_m where stock_no = 'R1130510001'")).toString(),
                  QStringLiteral("P7"));
        EXPECT_EQ(componentRows(db(), QStringLiteral("R1130510001")), QStringList{QStringLiteral("A001|01|A002|4")});
    }
}

// Two clerks' editors, each on a connection of its own, show a stored order
// whose line lists A002 x 4 and A003 x 1. Clerk A removes A002 and saves the
// list (01 A003 x 1); clerk B, still showing the old list, types 9 as A003's
// quantity and clicks the list's 存檔, or types a project too and clicks the
// order's 存檔, which carries the list: B is told that another clerk changed
// it, nothing of B is stored, and B's window shows the stored order and
// list. Typed again, B's save goes through over A's list.
TEST_P(ManufacturingSaveTest, AComponentListSavedOverAnotherClerksNewerListIsRefusedAndShowsIt)
{
    const QString no = QStringLiteral("R1130510001");
    storeOrder(S("代工"), no, QStringLiteral("C001")); // A001 x 2
    const QStringList fields{QStringLiteral("sn"), QStringLiteral("item_ano"), QStringLiteral("item_q")};
    const auto shown = [&](ManufacturingOrderWindow &w) {
        QStringList rows;
        for (const QString &row : qtest::rowsOf(w.components(), fields)) {
            QStringList values = row.split(u'|');
            values[2] = QString::number(values[2].toDouble());
            rows.push_back(QStringLiteral("A001|") + values.join(u'|'));
        }
        return rows;
    };
    const auto click = [&](ManufacturingOrderWindow &w, QAbstractButton *button) {
        QApplication::setActiveWindow(&w);
        script->clear();
        QTest::mouseClick(button, Qt::LeftButton);
    };
    const auto project = [](ManufacturingOrderWindow &w) {
        return w.findChild<qui::DBEdit *>(QStringLiteral("projectEdit"));
    };
    const auto storedProject = [&] {
        return scalar(QStringLiteral("select stock_project from indus_m where stock_no = ?"), {no}).toString();
    };
    enum class Save { List, Order };
    for (const Save save : {Save::List, Save::Order}) {
        SCOPED_TRACE(save == Save::List ? "the list's save" : "the order's save");
        // Each round starts with no components and an empty project, so the second round does not
        // see the first round's writes.
        exec(QStringLiteral("delete from stock_itembom"));
        exec(QStringLiteral("update indus_m set stock_project = ''"));
        // Each clerk's program is made before that clerk's editor opens; the check on the
        // connections shows that the two editors read and write on different connections.
        const std::unique_ptr<Connections> programA = qtest::clerksProgram(*m_db);
        std::unique_ptr<Connections> programB;
        auto a = openEditor(S("代工"));
        ASSERT_EQ(a->session().number(), no);
        qtest::focusGridOf(*a, a->lineGrid(), QSize(1280, 900));
        click(*a, a->loadComponentsButton());
        click(*a, a->saveComponentsButton());
        // A loads and saves first: A002 2 × 2 = 4 and A003 0.5 × 2 = 1.
        ASSERT_EQ(componentRows(db(), no), (QStringList{"A001|01|A002|4", "A001|02|A003|1"}))
            << lastText().toStdString();

        programB = qtest::clerksProgram(*m_db);
        auto b = openEditor(S("代工"));
        ASSERT_NE(b->components().connection(), a->components().connection());
        qtest::focusGridOf(*b, b->lineGrid(), QSize(1280, 900));
        ASSERT_EQ(shown(*b), componentRows(db(), no));

        QApplication::setActiveWindow(a.get());
        // A removes A002 at row 0 and saves; the A003 left is renumbered 01.
        ASSERT_NO_FATAL_FAILURE(qtest::clickCell(a->componentGrid(), 0, "item_ano"));
        click(*a, a->removeComponentButton());
        click(*a, a->saveComponentsButton());
        ASSERT_TRUE(script->messages().empty()) << lastText().toStdString();
        const QStringList storedByA{"A001|01|A003|1"};
        ASSERT_EQ(componentRows(db(), no), storedByA);

        // Types 9 into B's quantity at the given row. In the order round it also selects the old
        // project with Ctrl+A, types P7 and tabs out before clicking the order's save.
        const auto typeAndSave = [&](int row) {
            QApplication::setActiveWindow(b.get());
            ASSERT_TRUE(qtest::typeIntoCell(b->componentGrid(), row, "item_q", QStringLiteral("9")));
            if (save == Save::List) {
                click(*b, b->saveComponentsButton());
                return;
            }
            QTest::mouseClick(project(*b), Qt::LeftButton);
            QTest::keyClick(project(*b), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(project(*b), QStringLiteral("P7"));
            QTest::keyClick(project(*b), Qt::Key_Tab);
            click(*b, b->toolbar()->saveButton());
        };
        // Row 1 is B's stale A003 row. The save is refused with the other-user message, nothing of
        // B is stored, and B is reloaded to A's list with no pending edits and no header edit.
        ASSERT_NO_FATAL_FAILURE(typeAndSave(1));
        EXPECT_EQ(lastText(), S("資料已被其他使用者修改，請重新查詢！"));
        EXPECT_EQ(componentRows(db(), no), storedByA);
        EXPECT_EQ(storedProject(), QString());
        EXPECT_EQ(shown(*b), storedByA);
        EXPECT_FALSE(b->components().hasPendingChanges());
        EXPECT_FALSE(b->session().headerEditing());
        EXPECT_EQ(project(*b)->text(), QString());

        // After the reload A003 is row 0; typing 9 there now saves over A's list, and P7 is stored
        // only in the order round.
        ASSERT_NO_FATAL_FAILURE(typeAndSave(0));
        EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
        EXPECT_EQ(componentRows(db(), no), QStringList{"A001|01|A003|9"});
        EXPECT_EQ(storedProject(), save == Save::List ? QString() : QStringLiteral("P7"));
        EXPECT_EQ(shown(*b), componentRows(db(), no));
    }
}

// Component edits are stored with an order that is stored, never apart from
// it: the order's "存檔" takes the unsaved edits of the list shown along; a
// failed save stores none and carries none into a later save; a new order
// cancelled, or left for a stored one, stores no row and its kept list goes
// with no other order.
TEST_P(ManufacturingSaveTest, ComponentEditsAreStoredOnlyWithAStoredOrder)
{
    const QStringList bothComponents{QStringLiteral("A001|01|A002|8"), QStringLiteral("A001|02|A003|2")};
    auto w = newOrder(S("代工"), QStringLiteral("C002"));
    ASSERT_TRUE(typeProduct(*w, QStringLiteral("A001")));
    ASSERT_TRUE(typeLine(*w, "item_q", QStringLiteral("4")));
    w->loadComponentsButton()->click();
    w->components().last();
    w->removeComponentButton()->click(); // A002 x 8 left, not written
    // With afterWrite refusing, the save fails: stock_itembom stays empty and the shown list keeps
    // A002 × 8.
    w->session().afterWrite = [] { return quelt::Result::refused(QStringLiteral("寫入失敗")); };
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(lastText(), S("寫入失敗"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_itembom")), 0);
    EXPECT_EQ(qtest::rowsOf(w->components(), {QStringLiteral("item_ano"), QStringLiteral("item_q")}),
              QStringList{QStringLiteral("A002|8")});
    // With the hook cleared, the next save stores the order as 001 together with its pending list.
    w->session().afterWrite = nullptr;
    w->toolbar()->saveButton()->click();
    ASSERT_EQ(w->session().number(), QStringLiteral("R1130517001"));
    EXPECT_EQ(componentRows(db(), QStringLiteral("R1130517001")), QStringList{QStringLiteral("A001|01|A002|8")});
    EXPECT_FALSE(w->components().hasPendingChanges());

    // The stored order: header and list edited, one save stores both.
    ASSERT_TRUE(w->header().edit());
    w->header().fieldByName(QStringLiteral("stock_memo1")).setText(S("改過"));
    // Loading again brings A003 × 2 back unsaved, and the header's save writes both rows under
    // 001.
    w->loadComponentsButton()->click(); // A003 x 2 back, not written
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(componentRows(db(), QStringLiteral("R1130517001")), bothComponents);

    // A failed save's list, read again from the order, is not written by the
    // next save.
    w->components().last();
    // The removal is pending when the save fails, so the stored rows stay. The reload reads them
    // back, and the next header-only save writes both unchanged, not the dropped removal.
    w->removeComponentButton()->click();
    w->session().afterWrite = [] { return quelt::Result::refused(QStringLiteral("寫入失敗")); };
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(componentRows(db(), QStringLiteral("R1130517001")), bothComponents);
    w->session().afterWrite = nullptr;
    w->toolbar()->reloadButton()->click();
    ASSERT_EQ(w->components().recordCount(), 2);
    ASSERT_TRUE(w->header().edit());
    w->header().fieldByName(QStringLiteral("stock_memo1")).setText(S("再改"));
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(componentRows(db(), QStringLiteral("R1130517001")), bothComponents);

    // A new order's kept list, the order cancelled: nothing stored.
    w->toolbar()->addButton()->click();
    ASSERT_TRUE(w->header().fieldByName(QStringLiteral("stock_ip")).setText(QStringLiteral("C002")));
    ASSERT_TRUE(typeProduct(*w, QStringLiteral("A002")));
    w->loadComponentsButton()->click();
    w->saveComponentsButton()->click();
    // The new order's list save keeps the list in memory, so the count is still the stored order's
    // 2, and cancelling leaves it at 2.
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_itembom")), 2);
    w->toolbar()->cancelButton()->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_itembom")), 2);

    // A new order's kept list, the order left by "重讀" for the stored one:
    // the stored order's next save keeps its own list.
    w->toolbar()->addButton()->click();
    ASSERT_TRUE(w->header().fieldByName(QStringLiteral("stock_ip")).setText(QStringLiteral("C002")));
    ASSERT_TRUE(typeProduct(*w, QStringLiteral("A001")));
    w->loadComponentsButton()->click();
    w->components().last();
    w->removeComponentButton()->click();
    w->saveComponentsButton()->click();
    // The No answers reload's question about saving first, so the new order is dropped and 001 is
    // shown again. 001's next save keeps its own two rows, not the new order's kept list.
    script->answer(QMessageBox::No); // no saving first: read the stored order again
    w->toolbar()->reloadButton()->click();
    ASSERT_EQ(w->session().number(), QStringLiteral("R1130517001"));
    ASSERT_TRUE(w->header().edit());
    w->header().fieldByName(QStringLiteral("stock_memo1")).setText(S("三改"));
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(componentRows(db(), QStringLiteral("R1130517001")), bothComponents);
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_itembom")), 2);
}

// Leaving a line whose components were changed and not written asks, by the
// user's clicks and keys: No keeps the line and its changes, Yes moves on and
// drops them; nothing is stored and the window closes without a question.
TEST_P(ManufacturingSaveTest, LeavingALineWithUnsavedComponentsAsksAndYesDropsThem)
{
    ASSERT_TRUE(qtest::Document(S("代工"), QStringLiteral("R1130510001"))
                    .party(QStringLiteral("C001"))
                    .line(QStringLiteral("A001"), 10, 50)
                    .line(QStringLiteral("A002"), 1, 50)
                    .store(db(), kComp));
    // The window is released into a QPointer so the test can see it delete itself on exit.
    QPointer<ManufacturingOrderWindow> w = openEditor(S("代工")).release();
    qui::DBGrid *grid = qtest::focusGridOf(*w, w->lineGrid(), QSize(1280, 900));
    ASSERT_NO_FATAL_FAILURE(qtest::clickCell(grid, 0, "item_name"));
    ASSERT_EQ(text(w->lines(), "item_no"), QStringLiteral("A001"));
    // The A001 line has quantity 10, so loading gives A002 20 and A003 5, unsaved.
    QTest::mouseClick(w->loadComponentsButton(), Qt::LeftButton);
    const QStringList loaded{QStringLiteral("A002|20"), QStringLiteral("A003|5")};
    const QStringList columns{QStringLiteral("item_ano"), QStringLiteral("item_q")};
    ASSERT_EQ(qtest::rowsOf(w->components(), columns), loaded);

    script->clear();
    script->answer(QMessageBox::No);
    // Down would move to A002. With unsaved components it asks exactly once, with the question
    // icon and No as the default button, and No keeps the line and the rows.
    ASSERT_NO_FATAL_FAILURE(qtest::clickCell(grid, 0, "item_name"));
    ASSERT_NO_FATAL_FAILURE(qtest::pressKey(Qt::Key_Down));
    ASSERT_EQ(script->messages().size(), 1u);
    EXPECT_EQ(lastText(), S("零件明細尚未存檔喔!確定要離開嗎?"));
    EXPECT_EQ(lastCaption(), S("刪除確認"));
    EXPECT_EQ(script->messages().back().icon, QMessageBox::Question);
    EXPECT_EQ(script->messages().back().defaultButton, QMessageBox::No);
    EXPECT_EQ(text(w->lines(), "item_no"), QStringLiteral("A001"));
    EXPECT_EQ(qtest::rowsOf(w->components(), columns), loaded);

    script->clear();
    // Yes moves on to A002 and drops the loaded rows. A002 has nothing stored, so its list is
    // empty, and moving back up finds nothing unsaved.
    script->answer(QMessageBox::Yes);
    ASSERT_NO_FATAL_FAILURE(qtest::clickCell(grid, 0, "item_name"));
    ASSERT_NO_FATAL_FAILURE(qtest::pressKey(Qt::Key_Down));
    EXPECT_EQ(script->messages().size(), 1u);
    EXPECT_EQ(text(w->lines(), "item_no"), QStringLiteral("A002"));
    EXPECT_EQ(w->components().recordCount(), 0);
    script->clear();
    ASSERT_NO_FATAL_FAILURE(qtest::pressKey(Qt::Key_Up)); // nothing unsaved: no question
    EXPECT_TRUE(script->messages().empty());
    EXPECT_EQ(text(w->lines(), "item_no"), QStringLiteral("A001"));
    EXPECT_EQ(w->components().recordCount(), 0);

    // With nothing unsaved, exit closes without a message. Sending the deferred deletes carries
    // out the window's deletion, so the QPointer is null, and deleting a null pointer does
    // nothing.
    QTest::mouseClick(w->toolbar()->exitButton(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(script->messages().empty());
    EXPECT_TRUE(w.isNull());
    delete w.data();
    // Nothing was written to stock_itembom, and both stored lines remain in their order.
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_itembom")), 0);
    EXPECT_EQ(column(QStringLiteral("select item_no from indus_item where stock_no = 'R1130510001' order by stock_sn")),
              (QStringList{QStringLiteral("A001"), QStringLiteral("A002")}));
}

TEST_P(ManufacturingSaveTest, DepositsAreNumberedOnAndGuardTheDelete)
{
    storeOrder(S("託工"), QStringLiteral("R1130510001"), QStringLiteral("S001"));
    auto w = openEditor(S("託工"));
    qdb::Dataset &deposits = w->deposits();
    // Four deposit rows, of 100, 0, 0.4 and 50, are added; the save stores only the rows of 100
    // and 50.
    for (double amount : {100.0, 0.0, 0.4, 50.0}) {
        ASSERT_TRUE(deposits.append());
        deposits.fieldByName(QStringLiteral("stock_re")).setValue(amount);
        ASSERT_TRUE(deposits.post());
    }
    w->toolbar()->saveButton()->click();
    const std::vector<QVariantList> stored =
        db().rows(QStringLiteral("select sn, stock_re, acct_type, acct_memo, acct_sale, stock_no from acct_stock "
                                 "where stock_type = ? order by sn"),
                  {S("託工")});
    ASSERT_EQ(stored.size(), 2u);
    // The walk starts again after each dropped row and its counter goes on.
    EXPECT_EQ(stored[0].value(0).toString(), QStringLiteral("03"));
    EXPECT_DOUBLE_EQ(stored[0].value(1).toDouble(), 100);
    EXPECT_EQ(stored[1].value(0).toString(), QStringLiteral("04"));
    EXPECT_DOUBLE_EQ(stored[1].value(1).toDouble(), 50);
    // Each stored deposit carries the kind as acct_type, 訂金 as its memo, the clerk's name in
    // acct_sale, and the order's number.
    for (const QVariantList &row : stored) {
        EXPECT_EQ(row.value(2).toString(), S("託工"));
        EXPECT_EQ(row.value(3).toString(), S("訂金"));
        EXPECT_EQ(row.value(4).toString(), S("測試員"));
        EXPECT_EQ(row.value(5).toString(), QStringLiteral("R1130510001"));
    }

    // A deposit refuses the delete; without one it asks and removes every row.
    script->answerEveryBoxWith(QMessageBox::Yes);
    // Every box is answered Yes, yet the delete is still refused while a deposit row exists.
    w->toolbar()->deleteButton()->click();
    EXPECT_EQ(lastText(), S("已收款不可刪除!"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from indus_m")), 1);
    // Once the deposits are deleted in the database and the order reloaded, the delete asks
    // 確定要刪除嗎? and removes the header, lines and components.
    exec(QStringLiteral("delete from acct_stock"));
    w->toolbar()->reloadButton()->click();
    script->clear();
    w->toolbar()->deleteButton()->click();
    EXPECT_EQ(lastText(), S("確定要刪除嗎?"));
    for (const char *table : {"indus_m", "indus_item", "stock_itembom"})
        EXPECT_EQ(count(QStringLiteral("select count(*) from ") + QLatin1String(table)), 0) << table;
    EXPECT_FALSE(w->session().hasDocument() && !w->session().isNew());
}

TEST_P(ManufacturingSaveTest, ASaveFailingHalfWayLeavesTheDatabaseAsItWas)
{
    auto w = newOrder(S("代工"), QStringLiteral("C002"));
    ASSERT_TRUE(typeProduct(*w, QStringLiteral("A001")));
    ASSERT_TRUE(w->deposits().append());
    w->deposits().fieldByName(QStringLiteral("stock_re")).setValue(10.0);
    ASSERT_TRUE(w->deposits().post());
    // afterWrite refuses the save, and none of the four tables keeps a row, so the order, its
    // line, its components and its deposit are undone together. The session stays new.
    w->session().afterWrite = [] { return quelt::Result::refused(QStringLiteral("寫入失敗")); };
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(lastText(), S("寫入失敗"));
    for (const char *table : {"indus_m", "indus_item", "stock_itembom", "acct_stock"})
        EXPECT_EQ(count(QStringLiteral("select count(*) from ") + QLatin1String(table)), 0) << table;
    EXPECT_TRUE(w->session().isNew());
    w->session().afterWrite = nullptr;
    w->toolbar()->saveButton()->click();
    // The retry saves under 001, with A001's two components exploded at quantity 1.
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_itembom where stock_no = 'R1130517001'")), 2);
}

TEST_P(ManufacturingSaveTest, TwoNewOrdersOfOneDaySaveUnderDistinctNumbers)
{
    auto first = newOrder(S("託工"), QStringLiteral("S001"));
    auto second = newOrder(S("託工"), QStringLiteral("S001"));
    // Both editors hold the same pending number. The second save finds it taken, shows 單號重複自動續編!
    // and saves under 002.
    ASSERT_EQ(first->session().number(), second->session().number());
    first->toolbar()->saveButton()->click();
    second->toolbar()->saveButton()->click();
    EXPECT_EQ(lastText(), S("單號重複自動續編!"));
    EXPECT_EQ(column(QStringLiteral("select stock_no from indus_m order by stock_no")),
              (QStringList{QStringLiteral("R1130517001"), QStringLiteral("R1130517002")}));
}

TEST_P(ManufacturingSaveTest, ProgressPerProductAgainstTheCitingLines)
{
    using quelt::manufacturing::Progress;
    const QString order = QStringLiteral("R1130510001");
    // A001 ordered 5 + 5, A002 7; A001's components exploded to 20 x A002 and 5 x A003.
    for (const char *kind : kBothKinds) {
        // Both kinds are stored under the same number. A001 comes twice, the second line renamed,
        // and still counts as A001, because progress is summed per product and not per name.
        const QString party = S(kind) == S("代工") ? QStringLiteral("C001") : QStringLiteral("S001");
        ASSERT_TRUE(qtest::Document(S(kind), order)
                        .party(party)
                        .line(QStringLiteral("A001"), 5, 10)
                        .line(qtest::Line(QStringLiteral("A001"), 5, 10).name(S("改過的名稱")))
                        .line(QStringLiteral("A002"), 7, 10)
                        .store(db(), kComp));
        exec(QStringLiteral("insert into stock_itembom (comp, stock_type, stock_no, item_no, sn, item_ano, item_name, "
                            "item_q) values (?, ?, ?, 'A001', '01', 'A002', '螺帽', 20), "
                            "(?, ?, ?, 'A001', '02', 'A003', '墊片', 5)"),
             {kComp, S(kind), order, kComp, S(kind), order});
    }
    // Citing lines: sales 3 and 4 of A001 and 9 of A002 (over-delivered) for
    // the processing order, a purchase of 2 for the subcontract one, a
    // requisition of 8 x A002, a receipt of 6 x A001, and a sale citing the
    // subcontract order's number, which no query counts.
    auto cite = [&](const char *kind, const char *number, const char *orderKind, const char *item, double q,
                    const char *name = "螺絲") {
        // Each citing document has one line that names the order kind and number as its source. 進貨
        // documents take the supplier, the others the customer.
        ASSERT_TRUE(qtest::Document(S(kind), S(number))
                        .party(S(kind) == S("進貨") ? QStringLiteral("S001") : QStringLiteral("C001"))
                        .line(qtest::Line(S(item), q, 1).name(S(name)).source(S(orderKind), order))
                        .store(db(), kComp));
    };
    cite("銷貨", "X1", "代工", "A001", 3, "別的名稱");
    cite("銷貨", "X2", "代工", "A001", 4);
    cite("銷貨", "X3", "代工", "A002", 9);
    cite("進貨", "Y1", "託工", "A001", 2);
    cite("領料", "Z1", "代工", "A002", 8);
    cite("入庫", "Z2", "代工", "A001", 6);
    cite("銷貨", "X4", "託工", "A001", 1);
    struct Case {
        const char *kind;
        Progress query;
        QStringList rows; // product|outstanding
    } cases[] = {
        {"代工", Progress::Undelivered, {"A001|3", "A002|-2"}},
        {"託工", Progress::Undelivered, {"A001|8", "A002|7"}},
        {"代工", Progress::Unrequisitioned, {"A002|12", "A003|5"}},
        {"代工", Progress::NotReceived, {"A001|4", "A002|7"}},
        {"託工", Progress::NotReceived, {"A001|10", "A002|7"}},
    };
    // Worked rows. 代工 undelivered: A001 10 − (3 + 4) = 3 and A002 7 − 9 = −2. 託工 undelivered
    // counts the purchase, 10 − 2 = 8, and not the sale. Unrequisitioned: A002 20 − 8 = 12 and
    // A003 5. 代工 not received: A001 10 − 6 = 4. Nothing was received for 託工, so its rows are 10
    // and 7.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(int(c.query)));
        const auto rows = quelt::manufacturing::progress(db(), kComp, S(c.kind), order, c.query);
        ASSERT_TRUE(rows.ok()) << rows.message().toStdString();
        QStringList got;
        for (const quelt::manufacturing::ProgressRow &r : *rows)
            got << r.itemNo + QLatin1Char('|') + QString::number(r.outstanding);
        EXPECT_EQ(got, c.rows);
    }
    // An order without components lists nothing to requisition.
    exec(QStringLiteral("delete from stock_itembom where stock_type = ?"), {S("託工")});
    // With 託工's components deleted, the unrequisitioned query succeeds and returns an empty list.
    EXPECT_TRUE(quelt::manufacturing::progress(db(), kComp, S("託工"), order, Progress::Unrequisitioned)->empty());

    // On the page: the query fills the grid, "明細查詢" asks the line history
    // with the follow-up kind; another order shown empties it.
    auto w = openEditor(S("代工"));
    ASSERT_EQ(w->session().number(), order);
    // The detail button stays disabled until a query fills the progress grid.
    EXPECT_FALSE(w->progressDetailButton()->isEnabled());
    w->progressButton(Progress::NotReceived)->click();
    EXPECT_EQ(qtest::rowsOf(w->progressRows(), {QStringLiteral("item_no"), QStringLiteral("item_q")}),
              (QStringList{QStringLiteral("A001|4"), QStringLiteral("A002|7")}));
    EXPECT_EQ(w->progressGrid()->gridColumn(2).title, S("未入庫數量"));
    ASSERT_TRUE(w->progressDetailButton()->isEnabled());
    QString opened;
    script->onModal([&opened](QDialog &d) {
        opened = d.objectName();
        return 0;
    });
    w->progressDetailButton()->click();
    EXPECT_EQ(opened, QStringLiteral("showitem"));
    // Detail on the not-received query hands over 入庫 as the follow-up kind to the line history.
    EXPECT_EQ(showitem_stock_type, S("入庫"));
    w->toolbar()->reloadButton()->click();
    // Reloading empties and deactivates the progress rows and disables detail again.
    EXPECT_FALSE(w->progressDetailButton()->isEnabled());
    EXPECT_FALSE(w->progressRows().isActive());
}

QUELT_INSTANTIATE_ENGINES(ManufacturingSaveTest);

// ---------------------------------------------------------------- the production order

class ProductionOrderTest : public ManufacturingSaveTest {
protected:
    void SetUp() override
    {
        // Two production departments are stored as catlog type part, plus one entry of type A that
        // the department box must not offer. Every bill row gets the unit 個.
        ASSERT_NO_FATAL_FAILURE(ManufacturingSaveTest::SetUp());
        for (const char *department : {"生產二課", "生產一課"})
            exec(QStringLiteral("insert into catlog (comp, cat_type, cat_name) values (?, 'part', ?)"),
                 {kComp, S(department)});
        exec(QStringLiteral("insert into catlog (comp, cat_type, cat_name) values (?, 'A', '月結')"), {kComp});
        exec(QStringLiteral("update item_bom set item_ps = '個'"));
    }

    /// A new production order for `department` ("" for none), chosen in the list.
    std::unique_ptr<ManufacturingOrderWindow> newProductionOrder(const QString &department)
    {
        // A production order has no party, so none is typed; the department is chosen only when
        // one is given.
        auto w = newOrder(S("製令"), {});
        if (!department.isEmpty())
            chooseDepartment(*w, department);
        return w;
    }

    /// A department chosen in the list as a user chooses it.
    static void chooseDepartment(ManufacturingOrderWindow &w, const QString &department)
    {
        const int index = w.departmentBox()->findText(department);
        ASSERT_GE(index, 0);
        w.departmentBox()->setCurrentIndex(index);
        // setCurrentIndex alone does not raise activated, which is what the editor reacts to, so
        // the test emits it as a user's choice would.
        Q_EMIT w.departmentBox()->activated(index);
    }

    void storeProductionOrder(const QString &number, const QString &department, const QString &item, double price,
                              double rate = 1)
    {
        // Stores one line of the given item at quantity 3. A rate of 1 means NT$ and any other
        // rate US$.
        ASSERT_TRUE(qtest::Document(S("製令"), number)
                        .currency(rate == 1 ? QStringLiteral("NT$") : QStringLiteral("US$"), rate)
                        .set(QStringLiteral("stock_part"), department)
                        .line(item, 3, price)
                        .store(db(), kComp));
    }
};

TEST_P(ProductionOrderTest, ADepartmentAndAPersonInPlaceOfThePartyAndNoMoneyOnScreen)
{
    auto w = openEditor(S("製令"));
    EXPECT_EQ(w->objectName(), QStringLiteral("indus_3"));
    EXPECT_EQ(w->windowTitle(), S("製令單"));
    EXPECT_EQ(w->title()->text(), S("生產製令單"));
    // main_cus_type is still C although no party is shown.
    EXPECT_EQ(main_cus_type, QStringLiteral("C"));
    EXPECT_EQ(w->mode(), DocumentEditorWindow::Mode::Add);
    EXPECT_EQ(text(w->header(), "stock_no"), QStringLiteral("R1130517001"));
    // Kept though not shown: currency, rate, tax kind, tax rate, open state.
    const std::pair<const char *, const char *> kept[] = {{"stock_type", "製令"},    {"stock_cash", "NT$"},
                                                          {"stock_invtype", "免稅"}, {"acct_no", "未結"},
                                                          {"rec_type", "O"},         {"stock_ip", ""}};
    // The kept defaults come from the same new-order path as the other kinds, with rate 1 and tax
    // rate 0.05 checked below.
    for (const auto &[field, value] : kept)
        EXPECT_EQ(text(w->header(), field), S(value)) << field;
    EXPECT_DOUBLE_EQ(head(*w, "stock_cash1"), 1);
    EXPECT_DOUBLE_EQ(head(*w, "stock_rate"), 0.05);

    QWidget *window = w.get();
    const std::pair<const char *, QWidget *> hidden[] = {
        {"party", w->partyField()},
        {"contact address", w->contactAddressEdit()},
        {"delivery address", w->deliveryAddressEdit()},
        {"currency", w->currencyBox()},
        {"tax kind", w->taxKindBox()},
        {"totals", w->footerArea()},
        {"total", w->totalEdit()},
        {"picture", w->pictureButton()},
        {"line history", w->lineHistoryButton()},
    };
    for (const auto &[what, control] : hidden)
        EXPECT_FALSE(control->isVisibleTo(window)) << what;
    const std::pair<const char *, QWidget *> shown[] = {
        {"department", w->departmentBox()},
        {"person responsible", w->salespersonBox()},
        {"completion date", w->deliveryDateButton()},
        {"remark", w->memoEdit()},
        {"tax rate", w->taxRateEdit()},
        {"number search", w->documentSearchButton()},
        {"project code", w->projectEdit()},
    };
    for (const auto &[what, control] : shown)
        EXPECT_TRUE(control->isVisibleTo(window)) << what;
    using quelt::manufacturing::Progress;
    EXPECT_FALSE(w->progressButton(Progress::Undelivered)->isVisibleTo(w->progressPage()));
    EXPECT_TRUE(w->progressButton(Progress::Unrequisitioned)->isVisibleTo(w->progressPage()));
    EXPECT_TRUE(w->progressButton(Progress::NotReceived)->isVisibleTo(w->progressPage()));
    EXPECT_EQ(w->headerLabel(QStringLiteral("stock_date1"))->text(), S("預計完工"));
    EXPECT_FALSE(w->pages()->isTabVisible(w->pages()->indexOf(w->remarksPage())));
    for (const char *money : {"item_p0", "item_dis", "item_p", "item_ms", "item_s"})
        EXPECT_FALSE(w->lineGrid()->gridColumn(quelt::editor::columnOf(w->lineGrid(), money)).visible) << money;
    for (const char *column : {"item_no", "item_name", "item_q", "item_ps", "item_memo"})
        EXPECT_TRUE(w->lineGrid()->gridColumn(quelt::editor::columnOf(w->lineGrid(), column)).visible) << column;
    // The company's production departments only.
    QStringList departments;
    // Empty items are skipped; only the two part entries are offered, not the type A entry.
    for (int i = 0; i < w->departmentBox()->count(); ++i)
        if (!w->departmentBox()->itemText(i).isEmpty())
            departments << w->departmentBox()->itemText(i);
    departments.sort();
    EXPECT_EQ(departments, (QStringList{S("生產一課"), S("生產二課")}));
}

TEST_P(ProductionOrderTest, NoDepartmentNoSaveAnyDepartmentSavesWithoutAParty)
{
    auto w = newProductionOrder({});
    ASSERT_TRUE(typeProduct(*w, QStringLiteral("A001")));
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(lastText(), S("生產部門不可以為空!"));
    EXPECT_EQ(lastCaption(), S("資料錯誤"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from indus_m")), 0);
    EXPECT_EQ(w->mode(), DocumentEditorWindow::Mode::Add);

    chooseDepartment(*w, S("生產二課"));
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(w->mode(), DocumentEditorWindow::Mode::Save);
    // The saved row holds the department, an empty party (coalesce turns a null into ''), 免稅 and
    // NT$.
    EXPECT_EQ(column(QStringLiteral("select stock_part || '|' || coalesce(stock_ip, '') || '|' || stock_invtype "
                                    "|| '|' || stock_cash from indus_m where stock_type = '製令'")),
              QStringList{S("生產二課||免稅|NT$")});
    // Production lines also store no party.
    EXPECT_EQ(column(QStringLiteral("select stock_ip from indus_item where stock_type = '製令'")),
              QStringList{QString()});
    // The bill exploded as on the other kinds.
    EXPECT_EQ(componentRows(db(), QStringLiteral("R1130517001")),
              (QStringList{QStringLiteral("A001|01|A002|2"), QStringLiteral("A001|02|A003|0.5")}));
}

// A company without departments: the box says where they come from, and a
// department saved meanwhile in the code lists is offered at once.
TEST_P(ProductionOrderTest, DepartmentsAddedInTheCodeListsAreOfferedInTheOpenWindow)
{
    // With every department deleted, the box is empty and its placeholder points to where
    // departments are set up.
    exec(QStringLiteral("delete from catlog where cat_type = 'part'"));
    auto w = newProductionOrder({});
    EXPECT_EQ(w->departmentBox()->count(), 0);
    EXPECT_TRUE(w->departmentBox()->placeholderText().contains(S("常用資料設定")));

    // A department saved under the 部門 tab of a separate code list window refreshes the open
    // order's box to one entry and clears its placeholder.
    CodeListWindow codes;
    for (int i = 0; i < codes.kindTabs()->count(); ++i)
        if (codes.kindTabs()->tabText(i) == S("部門"))
            codes.kindTabs()->setCurrentIndex(i);
    codes.toolbar()->addButton()->click();
    codes.entries().fieldByName(QStringLiteral("cat_name")).setText(S("生產三課"));
    codes.toolbar()->saveButton()->click();
    // The department added meanwhile can be chosen, and the order then saves with it.
    ASSERT_EQ(w->departmentBox()->count(), 1);
    EXPECT_TRUE(w->departmentBox()->placeholderText().isEmpty());

    ASSERT_TRUE(typeProduct(*w, QStringLiteral("A001")));
    chooseDepartment(*w, S("生產三課"));
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(w->mode(), DocumentEditorWindow::Mode::Save) << lastText().toStdString();
    EXPECT_EQ(column(QStringLiteral("select stock_part from indus_m where stock_type = '製令'")),
              QStringList{S("生產三課")});
}

TEST_P(ProductionOrderTest, PricedFromAnyEarlierProductionOrderElseAtCost)
{
    // A001 last made at 12 for another department (an older one at 30); a
    // processing order of A002 is no production order's history.
    storeProductionOrder(QStringLiteral("R1130401001"), S("生產二課"), QStringLiteral("A001"), 30);
    // The later production order, at 12, is the history, whatever its department. The processing
    // orders of A001 and A002 are not a production order's history.
    storeProductionOrder(QStringLiteral("R1130402001"), S("生產二課"), QStringLiteral("A001"), 12);
    storeOrder(S("代工"), QStringLiteral("R1130403001"), QStringLiteral("C001"), 99);
    ASSERT_TRUE(qtest::Document(S("代工"), QStringLiteral("R1130404001"))
                    .party(QStringLiteral("C001"))
                    .line(QStringLiteral("A002"), 1, 77)
                    .store(db(), kComp));
    // Worked discounts: 12 / 100 × 100 = 12 for A001, and A002's cost 20 / 50 × 100 = 40. In US$
    // the price and the list are both divided by 30, so the percent does not change.
    struct Case {
        const char *item, *currency;
        double price, list, discount;
    } cases[] = {
        {"A001", "NT$", 12, 100, 12},               // the latest production order, whatever its department
        {"A001", "US$", 12.0 / 30, 100.0 / 30, 12}, // converted to the order's rate
        {"A002", "NT$", 20, 50, 40},                // never made: its cost, not its level price
        {"A002", "US$", 20.0 / 30, 50.0 / 30, 40},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + c.currency);
        auto w = newProductionOrder(S("生產一課"));
        w->header().fieldByName(QStringLiteral("stock_cash")).setValue(S(c.currency));
        ASSERT_TRUE(typeProduct(*w, S(c.item)));
        EXPECT_NEAR(line(*w, "item_p"), c.price, 1e-9);
        EXPECT_NEAR(line(*w, "item_p0"), c.list, 1e-9);
        EXPECT_DOUBLE_EQ(line(*w, "item_dis"), c.discount);
        // A production line carries no party.
        EXPECT_EQ(text(w->lines(), "stock_ip"), QString());
    }
}

TEST_P(ProductionOrderTest, AmountsAndTotalsInSinglePrecisionOnTheProductionOrderOnly)
{
    main_amt_fmt = QStringLiteral("%.2f");
    // 16,777,216 + 1 is past what a 32-bit float holds to the unit.
    struct Case {
        const char *kind;
        double big, total;
    } cases[] = {{"製令", 16777216, 16777216}, {"代工", 16777217, 16777218}};
    // 16777217 × 1 held in single precision rounds to 16777216, and the total 16777216 + 1 rounds
    // back to 16777216. The processing order keeps doubles: 16777217 + 1 = 16777218.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        auto w =
            S(c.kind) == S("製令") ? newProductionOrder(S("生產一課")) : newOrder(S(c.kind), QStringLiteral("C002"));
        ASSERT_TRUE(typeProduct(*w, QStringLiteral("A001")));
        ASSERT_TRUE(typeLine(*w, "item_p", QStringLiteral("16777217")));
        EXPECT_DOUBLE_EQ(line(*w, "item_s"), c.big);
        ASSERT_TRUE(typeProduct(*w, QStringLiteral("A002")));
        ASSERT_TRUE(typeLine(*w, "item_p", QStringLiteral("1")));
        w->recomputeTotals();
        EXPECT_DOUBLE_EQ(head(*w, "stock_sum"), c.total);
        EXPECT_DOUBLE_EQ(head(*w, "stock_total"), c.total);
    }
}

TEST_P(ProductionOrderTest, ComponentsShowUnitAndCostUnderTheCostRightAndBlankRowsGoAtOnce)
{
    storeProductionOrder(QStringLiteral("R1130510001"), S("生產一課"), QStringLiteral("A001"), 12);
    for (bool costRight : {true, false}) {
        SCOPED_TRACE(costRight ? "cost right" : "no cost right");
        // main_u_cost alone decides whether the cost column shows; the unit column is read-only in
        // both cases.
        main_u_cost = costRight;
        auto w = openEditor(S("製令"));
        qui::DBGrid *grid = w->componentGrid();
        EXPECT_EQ(grid->gridColumn(quelt::editor::columnOf(grid, "item_ps")).title, S("單位"));
        EXPECT_TRUE(grid->gridColumn(quelt::editor::columnOf(grid, "item_ps")).readOnly);
        EXPECT_EQ(grid->gridColumn(quelt::editor::columnOf(grid, "item_cost")).title, S("成本"));
        EXPECT_EQ(grid->gridColumn(quelt::editor::columnOf(grid, "item_cost")).visible, costRight);
    }
    main_u_cost = true;
    auto w = openEditor(S("製令"));
    w->lines().first();
    // The stored quantity is 3, so loading gives A002 2 × 3 = 6 and A003 0.5 × 3 = 1.5; the cost
    // 1.234 shows as 1.23.
    w->loadComponentsButton()->click();
    // Quantity x 3, the unit and the cost through the price pattern.
    EXPECT_EQ(qtest::rowsOf(w->components(), {QStringLiteral("item_ano"), QStringLiteral("item_q"),
                                              QStringLiteral("item_ps"), QStringLiteral("item_cost")}),
              (QStringList{QStringLiteral("A002|6|個|1.23"), QStringLiteral("A003|1.5|個|1.23")}));
    // A row stored without a component goes as soon as it is stored.
    ASSERT_TRUE(w->components().append());
    // On the production order, a row posted with a quantity and no component is removed at once,
    // so the count stays 2 and the saved list is unchanged.
    w->components().fieldByName(QStringLiteral("item_q")).setValue(4.0);
    w->components().post();
    EXPECT_EQ(w->components().recordCount(), 2);
    w->saveComponentsButton()->click();
    EXPECT_EQ(componentRows(db(), QStringLiteral("R1130510001")),
              (QStringList{QStringLiteral("A001|01|A002|6"), QStringLiteral("A001|02|A003|1.5")}));

    // The other kinds keep such a row until their components' "存檔".
    storeOrder(S("代工"), QStringLiteral("R1130510002"), QStringLiteral("C001"));
    // On a processing order, the same blank row stays in the list after its post.
    auto processing = openEditor(S("代工"));
    processing->lines().first();
    ASSERT_TRUE(processing->components().append());
    processing->components().post();
    EXPECT_EQ(processing->components().recordCount(), 1);
}

TEST_P(ProductionOrderTest, TheMenuOpensItUnderP03)
{
    MainWindow form;
    form.resize(1280, 900);
    quelt::buildMainMenu(form);
    // Grants program P03 every right except cost (u_cost N), so the window opened from the menu
    // hides the cost column.
    exec(QStringLiteral("insert into acctright (comp, user_no, u_prog, u_view, u_add, u_delete, u_save, u_ptint, "
                        "u_lock, u_cost) values (?, 'tester', 'P03', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'N')"),
         {kComp});
    QAction *item = quelt::findMenuAction(form, QStringLiteral("N203"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), S("生產&製令單"));
    // Triggering N203 sets main_u_prog to P03 and opens the indus_3 window with the 製令 kind.
    item->trigger();
    EXPECT_EQ(main_u_prog, QStringLiteral("P03"));
    auto *w = dynamic_cast<ManufacturingOrderWindow *>(form.findChildWindow(QStringLiteral("indus_3")));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->kind().word, S("製令"));
    EXPECT_EQ(w->windowTitle(), S("製令單"));
    // Under the rights of "P03": no cost right, no cost column.
    EXPECT_FALSE(w->componentGrid()->showsColumn(quelt::editor::columnOf(w->componentGrid(), "item_cost")));
}

QUELT_INSTANTIATE_ENGINES(ProductionOrderTest);
