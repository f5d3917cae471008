// The material slips ("manuf" .. "manuf_3") and the material transfer-in
// picker ("tranrec3") driven offscreen on both engines: each kind's sign on
// stock, numbers and line numbers, typed quantities, the picker's
// outstanding quantities and filters, lines taken over from orders, the
// department and cost columns, the production receipt's costing under each
// cost rule, a failed save leaving every cost, concurrent numbers and
// printing through the print dialog.

#include <QFile>
#include <QLabel>
#include <QPushButton>

#include "common/dockind.h"
#include "common/globals.h"
#include "common/numbering.h"
#include "documents/documentsession.h"
#include "documents/transferinpicker.h"
#include "manufacturing/manufacturingrules.h"
#include "manufacturing/materialslipwindow.h"
#include "manufacturing/outstandingcomponentpicker.h"
#include "master/partypicker.h"
#include "master/warehousebox.h"
#include "platform/report/preview.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "printing/documentprintdialog.h"
#include "shell/recordtoolbar.h"
#include "shell/windowregistry.h"
#include "support/dialogscript.h"
#include "support/twoclerks.h"
#include "support/pickerinput.h"
#include "support/printtopdf.h"
#include "support/sessiontest.h"
#include "support/typing.h"

namespace {

// Drives the four material slip kinds and their order pickers through MaterialSlipTest, a session
// fixture that logs into one company and warehouse and seeds parties, three priced products and a
// department. Helpers write orders and slip lines straight into indus_m, indus_item, stock_itembom
// and stock_item, and each test reads its results back with SQL. Window tests go through open(),
// save() and scripted dialogs. Costing and concurrency tests use quelt::DocumentSession directly,
// some on a second connection from connectAgain. Each test runs once per engine through the
// instantiation at the end.
const QString kComp = QStringLiteral("測試公司");
const QString kStore = QStringLiteral("總倉");
const QString kToday = QStringLiteral("2024/05/17");

// Converts a UTF-8 literal to a QString; every non-ASCII product, kind and message literal in the
// tests goes through it.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// One row per window name: the kind word stored in stock_type, the expected window title, and the
// sign that the kind's stock_num carries relative to the typed quantity.
struct SlipKind {
    const char *name, *word, *title;
    int sign;
};
// Two kinds add stock and two remove it, so the four three-unit slips in the first test cancel out
// on A001.
const SlipKind kSlipKinds[] = {{"manuf", "進料", "代工進料單", +1},
                               {"manuf_1", "出料", "託工出料單", -1},
                               {"manuf_2", "領料", "生產領料單", -1},
                               {"manuf_3", "入庫", "生產入庫單", +1}};

/// One component of an order line: parent, component, quantity, cost.
struct Component {
    // The parent is the order line's product and the component is the part under it. The quantity
    // is how many the order needs in total, and the cost is per unit; they become item_q and
    // item_cost in stock_itembom.
    const char *parent, *component;
    double quantity, cost;
};

/// The component A001 under P001 of the subcontract order T001, 4 outstanding.
quelt::manufacturing::TakenFromOrder tookOverA001()
{
    // Built fresh on each call, so each caller gets its own copy to cite or to hand to
    // checkTakenFromOrders.
    quelt::manufacturing::TakenFromOrder part;
    part.orderKind = S("託工");
    part.orderNo = QStringLiteral("T001");
    part.parent = QStringLiteral("P001");
    part.item = QStringLiteral("A001");
    part.outstanding = 4;
    return part;
}

/// A slip line of `quantity` citing an order's component.
void citeComponent(qdb::Dataset &lines, const quelt::manufacturing::TakenFromOrder &cited, double quantity)
{
    // The line is posted at once with only these fields set; the session fills the rest when it
    // saves. An empty cited.parent leaves indus_no empty, which is how a whole order line is
    // cited.
    lines.append();
    lines.fieldByName(QStringLiteral("item_no")).setValue(cited.item);
    lines.fieldByName(QStringLiteral("indus_no")).setValue(cited.parent);
    lines.fieldByName(QStringLiteral("srec_type")).setValue(cited.orderKind);
    lines.fieldByName(QStringLiteral("srec_no")).setValue(cited.orderNo);
    lines.fieldByName(QStringLiteral("item_q")).setValue(quantity);
    lines.post();
}

} // namespace

class MaterialSlipTest : public qtest::SessionTest {
protected:
    // SetUp is stopped by any fatal failure in the base setup, because the seeding below needs the
    // open session. The costs 10, 20 and 4 seeded here are the figures the costing tests start
    // from.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        logInToTrade(kComp, kStore);
        storeCompany(kComp);
        qtest::Warehouse(kStore).store(db(), kComp);
        qtest::Party::customer(QStringLiteral("C001")).name(S("大同")).store(db(), kComp);
        qtest::Party::supplier(QStringLiteral("S001")).name(S("永豐")).store(db(), kComp);
        qtest::Product(QStringLiteral("A001")).name(S("螺絲")).cost(10).store(db(), kComp);
        qtest::Product(QStringLiteral("A002")).name(S("螺帽")).cost(20).store(db(), kComp);
        qtest::Product(QStringLiteral("P001")).name(S("成品")).cost(4).store(db(), kComp);
        exec(QStringLiteral("insert into catlog (comp, cat_type, cat_name) values (?, 'part', ?)"),
             {kComp, S("生產一課")});
    }

    // main_stock_type is set to the kind's word, or cleared when the name is unknown, before the
    // registry builds the window. A widget of any other class is deleted here and a null pointer
    // comes back, so callers ASSERT_TRUE on the result.
    std::unique_ptr<MaterialSlipWindow> open(const char *name)
    {
        const quelt::DocKind *kind = quelt::findDocKindByName(QString::fromUtf8(name));
        main_stock_type = kind ? kind->word : QString();
        QWidget *made = quelt::WindowRegistry::instance().create(QString::fromUtf8(name), nullptr);
        auto *w = dynamic_cast<MaterialSlipWindow *>(made);
        if (!w)
            delete made;
        return std::unique_ptr<MaterialSlipWindow>(w);
    }

    /// An order of `kind` (indus_m / indus_item) with its lines and components.
    void storeOrder(const QString &kind, const QString &number, const QString &date, const QString &party,
                    const std::vector<std::pair<const char *, double>> &lines, const std::vector<Component> &components)
    {
        // Every order header and line is written with rec_type 'O'; nothing else in this fixture
        // sets that flag.
        exec(QStringLiteral("insert into indus_m (comp, stock_type, stock_no, stock_date, stock_ip, rec_type) "
                            "values (?, ?, ?, ?, ?, 'O')"),
             {kComp, kind, number, date, party});
        // Order lines are numbered with three digits, so the first is "001", while components
        // below restart at "01" with two digits.
        int sn = 0;
        for (const auto &[item, quantity] : lines)
            exec(QStringLiteral("insert into indus_item (comp, stock_type, stock_no, stock_sn, item_no, item_q, "
                                "item_sp, item_sp1, stock_date, rec_type) values (?, ?, ?, ?, ?, ?, '', '', ?, 'O')"),
                 {kComp, kind, number, QStringLiteral("%1").arg(++sn, 3, 10, QLatin1Char('0')), S(item), quantity,
                  date});
        sn = 0;
        // The component name is its code followed by a fixed suffix, and the unit is always the
        // same, so tests compare only codes and quantities.
        for (const Component &c : components)
            exec(QStringLiteral("insert into stock_itembom (comp, stock_type, stock_no, item_no, sn, item_ano, "
                                "item_name, item_q, item_ps, item_cost) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {kComp, kind, number, S(c.parent), QStringLiteral("%1").arg(++sn, 2, 10, QLatin1Char('0')),
                  S(c.component), QString(S(c.component) + S("名")), c.quantity, S("個"), c.cost});
    }

    /// A stored slip line citing an order's component (or line, parent empty).
    void storeCitingLine(const QString &kind, const QString &number, const QString &orderKind, const QString &orderNo,
                         const char *item, const char *parent, double quantity)
    {
        // The line is always numbered "01", so each slip number holds one such line. stock_num
        // gets the unsigned quantity whatever the kind, which makes these rows add to onHand even
        // for issuing kinds.
        exec(QStringLiteral("insert into stock_item (comp, stock_type, stock_no, stock_sn, item_no, indus_no, item_q, "
                            "stock_num, srec_type, srec_no, stock_store, stock_date, rec_type) "
                            "values (?, ?, ?, '01', ?, ?, ?, ?, ?, ?, ?, ?, 'S')"),
             {kComp, kind, number, S(item), S(parent), quantity, quantity, orderKind, orderNo, kStore, kToday});
    }

    double onHand(const char *item)
    {
        // The sum covers every company and kind. coalesce makes an item with no rows read as 0
        // rather than null.
        return scalar(QStringLiteral("select coalesce(sum(stock_num), 0) from stock_item where item_no = ?"), {S(item)})
            .toDouble();
    }
    double cost(const char *item)
    {
        // A product without a row reads as 0, because the null from the query converts to 0.0.
        return scalar(QStringLiteral("select item_cost from item where comp = ? and item_no = ?"), {kComp, S(item)})
            .toDouble();
    }

    /// Types a product number on a new line of the window, then `quantity`.
    void addLine(MaterialSlipWindow &w, const char *item, const QString &quantity)
    {
        // A failed product lookup stops the test with the window's last message, which says why
        // the code was refused.
        ASSERT_TRUE(w.lines().append());
        ASSERT_TRUE(w.lines().fieldByName(QStringLiteral("item_no")).setText(S(item))) << lastText().toStdString();
        ASSERT_TRUE(qtest::typeLine(w.lines(), "item_q", quantity));
    }

    void save(MaterialSlipWindow &w)
    {
        // Success is judged from the session state rather than a return value: a saved slip is no
        // longer new and its header no longer in edit.
        w.toolbar()->saveButton()->click();
        ASSERT_FALSE(w.session().isNew()) << lastText().toStdString();
        ASSERT_FALSE(w.session().headerEditing()) << lastText().toStdString();
    }

    /// A production receipt session (no window) of lines (item, quantity, order).
    quelt::DocumentSession::Saved saveReceipt(quelt::DocumentSession &s,
                                              const std::vector<std::tuple<const char *, double, QString>> &lines)
    {
        // A session that already holds a document is moved to a new one first; a refused addNew is
        // returned as a Saved carrying only that result.
        if (!s.isNew()) {
            quelt::DocumentSession::Saved started;
            started.result = s.addNew();
            if (!started.result)
                return started;
        }
        for (const auto &[item, quantity, order] : lines) {
            qdb::Dataset &l = s.lines();
            l.append();
            l.fieldByName(QStringLiteral("item_no")).setValue(S(item));
            l.fieldByName(QStringLiteral("item_q")).setValue(quantity);
            // Price and cost both start at the product's current cost, so any different stored
            // value comes from the save's own costing.
            l.fieldByName(QStringLiteral("item_p")).setValue(cost(item));
            l.fieldByName(QStringLiteral("item_cost")).setValue(cost(item));
            // Only lines given an order number cite one, and all of them cite production orders of
            // the same kind word that the M001 orders use; an empty order makes a hand-typed line.
            if (!order.isEmpty()) {
                l.fieldByName(QStringLiteral("srec_type")).setValue(S("製令"));
                l.fieldByName(QStringLiteral("srec_no")).setValue(order);
            }
            l.post();
        }
        return s.save();
    }
    // The kind is dereferenced without a check, so the receipt kind must be registered for any
    // test that calls this.
    const quelt::DocKind &receiptKind() { return *quelt::findDocKind(S("入庫")); }
};

TEST_P(MaterialSlipTest, EachNameOpensItsKindAndMovesStockByItsSign)
{
    for (const SlipKind &k : kSlipKinds) {
        SCOPED_TRACE(k.name);
        auto w = open(k.name);
        ASSERT_TRUE(w);
        // Each window must report the kind that its name maps to, start on a new document, and
        // default the warehouse to the logged-in one.
        EXPECT_EQ(w->kind().word, S(k.word));
        EXPECT_EQ(w->title()->text(), S(k.title));
        EXPECT_TRUE(w->session().isNew());
        EXPECT_EQ(w->session().number(), QStringLiteral("R1130517001"));
        EXPECT_EQ(w->header().fieldByName(QStringLiteral("stock_store")).asString(), kStore);
        // A party code edit exists only for kinds with a party type, and a department box only
        // where there is no party edit, so each slip shows exactly one of the two.
        EXPECT_EQ(w->partyCodeEdit() != nullptr, w->kind().partyType != QString());
        EXPECT_EQ(w->departmentBox() != nullptr, w->partyCodeEdit() == nullptr);
        // The batch button appears only on the kinds that issue stock.
        EXPECT_EQ(w->batchButton() != nullptr, k.sign < 0);
        EXPECT_TRUE(w->findChildren<QPushButton *>(QStringLiteral("serialButton")).isEmpty());
        addLine(*w, "A001", QStringLiteral("3"));
        ASSERT_NO_FATAL_FAILURE(save(*w));
        // With a quantity of 3, stock_num must be +3 or -3 according to the kind's sign, while the
        // saving user is written to the header.
        EXPECT_DOUBLE_EQ(
            scalar(QStringLiteral("select sum(stock_num) from stock_item where stock_type = ?"), {S(k.word)})
                .toDouble(),
            3.0 * k.sign);
        EXPECT_EQ(scalar(QStringLiteral("select stock_save from stock_m where stock_type = ?"), {S(k.word)}),
                  main_user_name);
        // Every material slip numbers its lines "01", "02", ...
        EXPECT_EQ(column(QStringLiteral("select stock_sn from stock_item where stock_type = ?"), {S(k.word)}),
                  QStringList{QStringLiteral("01")});
    }
    EXPECT_DOUBLE_EQ(onHand("A001"), 0); // +3 -3 -3 +3
}

TEST_P(MaterialSlipTest, LinesAreNumberedFromTheHighestAndATypedQuantityThatIsNoNumberIsRefused)
{
    auto w = open("manuf_1");
    ASSERT_TRUE(w);
    // Ten lines alternate A001 and A002 with quantities 1 to 9, and the tenth gets 0, so line "02"
    // is A002 with 2 and line "10" holds nothing.
    for (int i = 0; i < 10; ++i)
        ASSERT_NO_FATAL_FAILURE(addLine(*w, i % 2 ? "A002" : "A001", QString::number(i == 9 ? 0 : i + 1)));
    // Text that is no number is told and the line keeps its quantity of 0.
    EXPECT_FALSE(qtest::typeLine(w->lines(), "item_q", S("abc")));
    // The refused text was typed on the tenth line, and that line still saves with its 0.
    EXPECT_EQ(lastText(), S("輸入格式錯誤"));
    ASSERT_NO_FATAL_FAILURE(save(*w));
    const QStringList numbers = qtest::valuesOf(w->lines(), "stock_sn");
    EXPECT_EQ(numbers.first(), QStringLiteral("01"));
    EXPECT_EQ(numbers.last(), QStringLiteral("10"));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select item_q from stock_item where stock_sn = '10'")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select stock_num from stock_item where stock_sn = '10'")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select item_q from stock_item where stock_sn = '02'")).toDouble(),
                     2); // unsigned
    // On this issuing kind the 2 typed for line "02" is stored as +2 in item_q and as -2 in
    // stock_num.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select stock_num from stock_item where stock_sn = '02'")).toDouble(), -2);

    // Lines past 99 load in numeric order and a new one follows the highest.
    exec(QStringLiteral("update stock_item set stock_sn = '100' where stock_sn = '01'"));
    // After these updates a text sort would give "10", "100", "99"; the numeric order expected
    // below puts "99" and then "100" last.
    exec(QStringLiteral("update stock_item set stock_sn = '99' where stock_sn = '03'"));
    ASSERT_TRUE(w->showNumber(w->session().number()));
    const QStringList reloaded = qtest::valuesOf(w->lines(), "stock_sn");
    EXPECT_EQ(reloaded.mid(reloaded.size() - 2), (QStringList{"99", "100"}));
    ASSERT_NO_FATAL_FAILURE(addLine(*w, "A001", QStringLiteral("1")));
    // The new line takes the highest number plus one, 100 + 1, and not the line count plus one.
    EXPECT_EQ(w->lines().fieldByName(QStringLiteral("stock_sn")).asString(), QStringLiteral("101"));
}

TEST_P(MaterialSlipTest, TheWindowOpensOnTheLowestNumberAndDeletingRemovesSerials)
{
    // The three slips are stored out of number order, so the window's choice of R1130501001 comes
    // from the numbers themselves and not from insert order.
    for (const char *number : {"R1130502001", "R1130501001", "R1130503001"})
        qtest::Document(S("領料"), QString::fromUtf8(number)).line(QStringLiteral("A001"), 1, 0).store(db(), kComp);
    // One serial is attached to the slip that will be deleted, to show that deleting it clears
    // stock_itemsn as well as the lines.
    exec(QStringLiteral("insert into stock_itemsn (comp, stock_no, stock_type, item_no, item_sn) "
                        "values (?, 'R1130501001', ?, 'A001', 'SN1')"),
         {kComp, S("領料")});
    auto w = open("manuf_2");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->session().number(), QStringLiteral("R1130501001"));
    // The scripted Yes answers the delete confirmation; without it the delete would wait on the
    // dialog.
    script->answer(QMessageBox::Yes);
    w->toolbar()->deleteButton()->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_itemsn")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_item where stock_no = 'R1130501001'")), 0);
    EXPECT_EQ(w->session().number(), QStringLiteral("R1130503001")); // none before it: the highest
}

TEST_P(MaterialSlipTest, ThePickerListsWhatIsOutstandingForTheCallingKind)
{
    // K001 needs 20 of A001 and 5 of A002; the lines R1 and R2 below receive 20 and 2 of them,
    // leaving 0 and 3.
    storeOrder(S("代工"), QStringLiteral("K001"), kToday, QStringLiteral("C001"), {{"P001", 10}},
               {{"P001", "A001", 20, 3}, {"P001", "A002", 5, 8}});
    storeOrder(S("代工"), QStringLiteral("K002"), QStringLiteral("2024/05/01"), QStringLiteral("C001"), {{"P001", 1}},
               {{"P001", "A001", 7, 3}});
    storeOrder(S("託工"), QStringLiteral("T001"), kToday, QStringLiteral("S001"), {{"P001", 1}},
               {{"P001", "A001", 4, 3}});
    // M001 has two order lines, so A001 appears under both P001 and A002 as parent; R3 takes 1
    // under P001, leaving 6 - 1 = 5.
    storeOrder(S("製令"), QStringLiteral("M001"), kToday, QString(), {{"P001", 2}, {"A002", 1}},
               {{"P001", "A001", 6, 3}, {"A002", "A001", 2, 3}});
    storeCitingLine(S("進料"), QStringLiteral("R1"), S("代工"), QStringLiteral("K001"), "A001", "P001", 20);
    storeCitingLine(S("進料"), QStringLiteral("R2"), S("代工"), QStringLiteral("K001"), "A002", "P001", 2);
    storeCitingLine(S("領料"), QStringLiteral("R3"), S("製令"), QStringLiteral("M001"), "A001", "P001", 1);
    storeCitingLine(S("領料"), QStringLiteral("R4"), S("製令"), QStringLiteral("M001"), "A001", "", 9); // by hand

    // Each listed row is read as order number, parent, component and remaining quantity, joined
    // with slashes.
    auto listed = [](OutstandingComponentPicker &p) {
        QStringList out;
        const QStringList numbers = qtest::valuesOf(p.lines(), "stock_no");
        const QStringList parents = qtest::valuesOf(p.lines(), "item_no");
        const QStringList components = qtest::valuesOf(p.lines(), "item_ano");
        const QStringList remaining = qtest::valuesOf(p.lines(), "item_q2");
        for (int i = 0; i < numbers.size(); ++i)
            out << numbers[i] + u'/' + parents[i] + u'/' + components[i] + u'/' + remaining[i];
        return out;
    };
    struct Case {
        const char *caller, *party, *kind, *title;
        QStringList rows;
    } cases[] = {
        {"進料", "C001", "代工", "未進數量", {"K001/P001/A002/3"}}, // A001 fully received
        {"出料", "S001", "託工", "未領數量", {"T001/P001/A001/4"}},
        {"出料", "C001", "託工", "未領數量", {}}, // another party's orders
        {"領料", "", "", "未進數量", {}},         // the kind is to be chosen
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caller);
        // Each case builds a picker for one calling kind and one party, then checks the order kind
        // it preselects and the rows it lists.
        OutstandingComponentPicker p(S(c.caller), S(c.party));
        p.query();
        EXPECT_EQ(p.sourceKindBox()->currentText(), S(c.kind));
        // Only the requisition caller may change the order kind or the party; every other caller
        // is fixed to its own kind and the party it was given.
        EXPECT_EQ(p.sourceKindBox()->isEnabled(), S(c.caller) == S("領料"));
        EXPECT_EQ(p.partyEdit()->isEnabled(), S(c.caller) == S("領料"));
        // The remaining-quantity column takes its title from the caller.
        EXPECT_EQ(p.lineGrid()->gridColumn(9).title, S(c.title));
        // The product filter is hidden for every caller.
        EXPECT_FALSE(p.productEdit()->isVisibleTo(&p));
        EXPECT_EQ(listed(p), c.rows);
    }
    // A requisition chooses the kind: receipts do not count for it, its own
    // lines do, per parent; a line typed by hand cites no parent.
    OutstandingComponentPicker p(S("領料"), QString());
    // sourceKindChanged is called by hand after setCurrentText, so the picker updates for the new
    // kind before the query runs.
    p.sourceKindBox()->setCurrentText(S("代工"));
    p.sourceKindChanged();
    p.queryButton()->click();
    // K001 shows its full 20 and 5 because the receipts R1 and R2 are of another kind than the
    // requisition.
    EXPECT_EQ(listed(p), (QStringList{"K001/P001/A001/20", "K001/P001/A002/5"}));
    // Moving the start date back brings in K002, whose line shows 7, for three rows in all.
    p.dateFromEdit()->setMaskedText(QStringLiteral("2024/05/01"));
    p.queryButton()->click();
    EXPECT_EQ(listed(p).size(), 3);
    p.partyEdit()->setText(QStringLiteral("C002"));
    p.queryButton()->click();
    EXPECT_TRUE(listed(p).isEmpty());
    p.sourceKindBox()->setCurrentText(S("製令"));
    p.sourceKindChanged();
    // Production orders take no party, so the edit is disabled and the grid's column 3 is hidden.
    EXPECT_FALSE(p.partyEdit()->isEnabled());
    EXPECT_FALSE(p.lineGrid()->gridColumn(3).visible);
    p.queryButton()->click();
    EXPECT_TRUE(listed(p).isEmpty()); // the party typed before still holds
    p.partyEdit()->clear();
    p.queryButton()->click();
    // The hand-typed R4 of 9 cites no parent, so only R3's 1 is subtracted and P001 shows 5;
    // A002's parent row shows its whole 2.
    EXPECT_EQ(listed(p), (QStringList{"M001/A002/A001/2", "M001/P001/A001/5"}));
    // "離開" returns nothing even with rows ticked; "轉入" the ticked ones.
    p.lineGrid()->setRowSelected(1, true);
    // A ticked row is not returned when the picker is left.
    p.leaveButton()->click();
    EXPECT_TRUE(p.tickedComponents().isEmpty());
}

TEST_P(MaterialSlipTest, TransferredLinesCiteTheirOrderComponentAndParent)
{
    // GONE is a component with no product row, so taking it over is refused while the other two
    // come in.
    storeOrder(S("代工"), QStringLiteral("K001"), kToday, QStringLiteral("C001"), {{"P001", 10}},
               {{"P001", "A001", 20, 3}, {"P001", "A002", 5, 8}, {"P001", "GONE", 1, 1}});
    auto w = open("manuf");
    ASSERT_TRUE(w);
    // The party must be chosen first: the component picker below opens with that party already
    // filled in.
    qtest::onDialog<PartyPicker>(*script, [](PartyPicker &picker) {
        EXPECT_TRUE(picker.resultList().locate(QStringLiteral("cus_no"), {QStringLiteral("C001")}));
        picker.choose();
        return 0;
    });
    w->partyBrowseButton()->click();
    ASSERT_EQ(w->header().fieldByName(QStringLiteral("stock_ip")).asString(), QStringLiteral("C001"));
    // The picker ticks every row and takes them over; returning 0 closes it.
    qtest::onDialog<OutstandingComponentPicker>(*script, [](OutstandingComponentPicker &p) {
        EXPECT_EQ(p.partyEdit()->text(), QStringLiteral("C001"));
        p.selectAllButton()->click();
        p.takeOverButton()->click();
        return 0;
    });
    w->transferInButton()->click();
    EXPECT_EQ(lastText(), S("產品編號錯誤!")); // the component no longer kept is left out
    ASSERT_EQ(w->lines().recordCount(), 2);
    EXPECT_EQ(qtest::valuesOf(w->lines(), "item_no"), (QStringList{"A001", "A002"}));
    EXPECT_EQ(qtest::valuesOf(w->lines(), "indus_no"), (QStringList{"P001", "P001"}));
    // Each component comes in with its whole outstanding quantity, 20 and 5.
    EXPECT_EQ(qtest::valuesOf(w->lines(), "item_q"), (QStringList{"20", "5"}));
    EXPECT_EQ(qtest::valuesOf(w->lines(), "srec_type"), (QStringList{S("代工"), S("代工")}));
    EXPECT_EQ(qtest::valuesOf(w->lines(), "srec_no"), (QStringList{"K001", "K001"}));
    ASSERT_NO_FATAL_FAILURE(save(*w));
    // The header party is copied onto every saved line.
    EXPECT_EQ(column(QStringLiteral("select stock_ip from stock_item")), (QStringList{"C001", "C001"}));
    // Once the slip is saved, the party browse button is disabled.
    EXPECT_FALSE(w->partyBrowseButton()->isEnabled());
    // Taken in whole: only the component never taken is left to offer.
    qtest::onDialog<OutstandingComponentPicker>(*script, [](OutstandingComponentPicker &p) {
        // A001 and A002 were taken in whole, so only GONE is still outstanding and is offered
        // again.
        EXPECT_EQ(qtest::valuesOf(p.lines(), "item_ano"), QStringList{QStringLiteral("GONE")});
        p.leaveButton()->click();
        return 0;
    });
    w->transferInButton()->click();
    EXPECT_EQ(w->lines().recordCount(), 2);
}

TEST_P(MaterialSlipTest, ARequisitionSavesWithoutDepartmentAndCostsShowOnlyWithTheCostRight)
{
    auto w = open("manuf_2");
    ASSERT_TRUE(w);
    // The department starts empty, and the save below goes through with it still empty.
    EXPECT_TRUE(w->header().fieldByName(QStringLiteral("stock_part")).asString().isEmpty());
    ASSERT_NO_FATAL_FAILURE(addLine(*w, "A001", QStringLiteral("2")));
    ASSERT_NO_FATAL_FAILURE(save(*w));
    // The lambda reports whether the grid column bound to the field is visible; a field with no
    // column counts as hidden.
    auto shows = [](MaterialSlipWindow &win, const char *field) {
        for (int i = 0; i < win.lineGrid()->gridColumnCount(); ++i)
            if (win.lineGrid()->gridColumn(i).fieldName == QLatin1String(field))
                return win.lineGrid()->gridColumn(i).visible;
        return false;
    };
    struct Case {
        const char *name, *field;
    } cases[] = {{"manuf_2", "item_p"}, {"manuf_3", "item_cost"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // main_u_cost is read when a window opens, so each window is opened right after the flag
        // is set and keeps the state it saw.
        main_u_cost = true;
        auto with = open(c.name);
        EXPECT_TRUE(shows(*with, c.field));
        main_u_cost = false;
        auto without = open(c.name);
        EXPECT_FALSE(shows(*without, c.field));
    }
    // Hiding the column does not stop the price being stored: 10 is A001's cost from SetUp.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select item_p from stock_item")).toDouble(), 10); // still stored
}

// The production receipt's costing, without a window.
TEST_P(MaterialSlipTest, AProductionReceiptCostsItsProductsByTheCostRule)
{
    // Order M001: 10 of P001 with components 20 x 3 and 5 x 8 (100 in all).
    storeOrder(S("製令"), QStringLiteral("M001"), kToday, QString(), {{"P001", 10}},
               {{"P001", "A001", 20, 3}, {"P001", "A002", 5, 8}});
    // R0 puts 30 of P001 on hand at cost 4; the average cost rule weighs the receipt against that
    // stock.
    qtest::Document(S("進料"), QStringLiteral("R0")).line(QStringLiteral("P001"), 30, 0).store(db(), kComp);
    struct Case {
        const char *method;
        double quantity;
        const char *order;
        double lineCost, productCost;
    } cases[] = {
        {"1", 10, "M001", 10, 10},  // (60 + 40) / 10
        {"1", 5, "M001", 10, 10},   // a partial receipt costs what the whole one would
        {"1", 4, "", 4, 4},         // by hand: the product's own cost
        {"2", 10, "M001", 10, 5.5}, // (10 x 10 + 30 x 4) / 40
        {"3", 10, "M001", 10, 4},   // neither rule: the cost stays
        {"2", 0, "M001", 4, 4},     // nothing received: nothing costed
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.quantity));
        // Each case resets P001's cost to 4 and removes earlier receipts, so no case inherits cost
        // or stock from the one before.
        exec(QStringLiteral("update item set item_cost = 4 where item_no = 'P001'"));
        exec(QStringLiteral("delete from stock_item where stock_type = ?"), {S("入庫")});
        exec(QStringLiteral("delete from stock_m where stock_type = ?"), {S("入庫")});
        // The cost rule is a global read by the session, so it is set before the session is made.
        main_cost_method = QString::fromUtf8(c.method);
        quelt::DocumentSession s(db(), receiptKind());
        const auto saved = saveReceipt(s, {{"P001", c.quantity, QString::fromUtf8(c.order)}});
        ASSERT_TRUE(saved.result.ok()) << saved.result.message().toStdString();
        // Price and cost on the stored line must both equal the expected line cost.
        EXPECT_DOUBLE_EQ(
            scalar(QStringLiteral("select item_cost from stock_item where stock_type = ?"), {S("入庫")}).toDouble(),
            c.lineCost);
        EXPECT_DOUBLE_EQ(
            scalar(QStringLiteral("select item_p from stock_item where stock_type = ?"), {S("入庫")}).toDouble(),
            c.lineCost);
        // The product's own cost then follows the rule: replaced, averaged, or left at 4.
        EXPECT_DOUBLE_EQ(cost("P001"), c.productCost);
    }
}

TEST_P(MaterialSlipTest, SavingAReceiptAgainKeepsTheAverageAndAMissingProductIsNotMade)
{
    storeOrder(S("製令"), QStringLiteral("M001"), kToday, QString(), {{"P001", 10}},
               {{"P001", "A001", 20, 3}, {"P001", "A002", 5, 8}});
    qtest::Document(S("進料"), QStringLiteral("R0")).line(QStringLiteral("P001"), 30, 0).store(db(), kComp);
    main_cost_method = QStringLiteral("2");
    quelt::DocumentSession s(db(), receiptKind());
    // The first save averages (10 x 10 + 30 x 4) / 40 = 5.5.
    ASSERT_TRUE(saveReceipt(s, {{"P001", 10, QStringLiteral("M001")}}).result.ok());
    EXPECT_DOUBLE_EQ(cost("P001"), 5.5);
    s.header().edit();
    s.header().fieldByName(QStringLiteral("stock_memo1")).setValue(QStringLiteral("again"));
    // Saving the same receipt again with only a header change leaves the product cost at 5.5.
    ASSERT_TRUE(s.save().result.ok());
    EXPECT_DOUBLE_EQ(cost("P001"), 5.5);
    // The product gone: the save goes through and makes no product row.
    exec(QStringLiteral("delete from item where item_no = 'P001'"));
    s.header().edit();
    s.header().fieldByName(QStringLiteral("stock_memo1")).setValue(QStringLiteral("gone"));
    // With the product row deleted, the save must still succeed and must not insert a new product
    // row.
    ASSERT_TRUE(s.save().result.ok());
    EXPECT_EQ(count(QStringLiteral("select count(*) from item where item_no = 'P001'")), 0);
}

TEST_P(MaterialSlipTest, AFailedSaveLeavesEveryCostAsItWas)
{
    // Two order lines are costed by their own components: P001 from 20 x 3 over 10 made, and A002
    // from 2 x 7 over 2 made.
    storeOrder(S("製令"), QStringLiteral("M001"), kToday, QString(), {{"P001", 10}, {"A002", 2}},
               {{"P001", "A001", 20, 3}, {"A002", "A001", 2, 7}});
    quelt::DocumentSession s(db(), receiptKind());
    // The afterWrite hook refuses the save after the writes, so the test shows that the whole save
    // is undone.
    s.afterWrite = [] { return quelt::Result::refused(QStringLiteral("中斷")); };
    const auto saved = saveReceipt(s, {{"P001", 10, QStringLiteral("M001")}, {"A002", 2, QStringLiteral("M001")}});
    EXPECT_FALSE(saved.result.ok());
    // Both costs are still their seeded 4 and 20, and no line was kept.
    EXPECT_DOUBLE_EQ(cost("P001"), 4);
    EXPECT_DOUBLE_EQ(cost("A002"), 20);
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_item")), 0);
    // Removing the hook and saving the same session commits the costs computed from the
    // components.
    s.afterWrite = nullptr;
    ASSERT_TRUE(s.save().result.ok());
    // P001 is 60 / 10 = 6 and A002 is 14 / 2 = 7.
    EXPECT_DOUBLE_EQ(cost("P001"), 6);
    EXPECT_DOUBLE_EQ(cost("A002"), 7);
}

TEST_P(MaterialSlipTest, AProductionReceiptTakesOverOpenOrderLinesAndCostsThem)
{
    storeOrder(S("製令"), QStringLiteral("M001"), kToday, QString(), {{"P001", 10}},
               {{"P001", "A001", 20, 3}, {"P001", "A002", 5, 8}});
    // The order's department is a second department, so the receipt's department is seen to come
    // from the order and not from the first one seeded in SetUp.
    exec(QStringLiteral("insert into catlog (comp, cat_type, cat_name) values (?, 'part', ?)"), {kComp, S("生產二課")});
    exec(QStringLiteral("update indus_m set stock_part = ? where stock_no = 'M001'"), {S("生產二課")});
    // R9 has already received 5 of the 10 ordered, so the takeover below offers only 5.
    storeCitingLine(S("入庫"), QStringLiteral("R9"), S("製令"), QStringLiteral("M001"), "P001", "", 5);
    auto w = open("manuf_3");
    ASSERT_TRUE(w);
    qtest::onDialog<TransferInPicker>(*script, [](TransferInPicker &p) {
        // The transfer-in picker does not preselect production orders here, so the kind is chosen
        // and the query run by hand before ticking.
        p.sourceKindBox()->setCurrentText(S("製令"));
        p.sourceKindChanged();
        p.queryButton()->click();
        p.selectAllButton()->click();
        p.takeOverButton()->click();
        return 0;
    });
    w->transferInButton()->click();
    ASSERT_EQ(w->lines().recordCount(), 1);
    EXPECT_EQ(w->lines().fieldByName(QStringLiteral("item_q")).asString(), QStringLiteral("5"));
    EXPECT_EQ(w->lines().fieldByName(QStringLiteral("srec_no")).asString(), QStringLiteral("M001"));
    // The receipt is for the department that the order was made for.
    EXPECT_EQ(w->departmentBox()->currentText(), S("生產二課"));
    ASSERT_NO_FATAL_FAILURE(save(*w));
    // The line cost matches the order's components, (20 x 3 + 5 x 8) / 10 = 10, and the product
    // takes the same cost.
    EXPECT_DOUBLE_EQ(w->lines().fieldByName(QStringLiteral("item_cost")).asDouble(), 10);
    EXPECT_DOUBLE_EQ(cost("P001"), 10);
    EXPECT_EQ(column(QStringLiteral("select stock_part from stock_m where stock_type = ?"), {S("入庫")}),
              QStringList{S("生產二課")});
}

TEST_P(MaterialSlipTest, ConcurrentSlipsOfOneKindGetDistinctNumbers)
{
    // Two users start a slip of one kind at once: both are proposed the same
    // number; the second save takes the next free one.
    std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
    // The second connection lets the second session's save run as another user would.
    ASSERT_TRUE(other && other->isOpen());
    const quelt::DocKind &kind = *quelt::findDocKind(S("出料"));
    quelt::DocumentSession first(db(), kind);
    quelt::DocumentSession second(*other, kind);
    for (quelt::DocumentSession *s : {&first, &second}) {
        // Both sessions start a slip and post one line of 1 A001 before either saves.
        ASSERT_TRUE(s->addNew().ok());
        s->lines().append();
        s->lines().fieldByName(QStringLiteral("item_no")).setValue(QStringLiteral("A001"));
        s->lines().fieldByName(QStringLiteral("item_q")).setValue(1.0);
        s->lines().post();
    }
    EXPECT_EQ(first.number(), second.number());
    const auto one = first.save();
    const auto two = second.save();
    ASSERT_TRUE(one.result.ok() && two.result.ok());
    // Only the later save is renumbered, and it takes the next number after the first.
    EXPECT_FALSE(one.renumbered);
    EXPECT_TRUE(two.renumbered);
    EXPECT_EQ(one.number, QStringLiteral("R1130517001"));
    EXPECT_EQ(two.number, QStringLiteral("R1130517002"));
    EXPECT_EQ(column(QStringLiteral("select distinct stock_no from stock_item order by stock_no")),
              (QStringList{"R1130517001", "R1130517002"}));
    // Both slips issue 1 of A001, so stock falls by 2.
    EXPECT_DOUBLE_EQ(onHand("A001"), -2);
}

// Two clerks take over the same outstanding component; the second clerk's
// slip is saved first, so the first clerk's save is refused naming what is
// left, and the taken-over lines stay on screen.
TEST_P(MaterialSlipTest, AComponentTakenByAnotherSlipMeanwhileIsRefusedAndTheLinesStay)
{
    storeOrder(S("託工"), QStringLiteral("T001"), kToday, QStringLiteral("S001"), {{"P001", 1}},
               {{"P001", "A001", 4, 3}});
    // The window, the party and the 4 taken over are set up before the other clerk acts, so the
    // window's lines still claim the whole 4.
    auto w = open("manuf_1");
    ASSERT_TRUE(w);
    qtest::onDialog<PartyPicker>(*script, [](PartyPicker &picker) {
        EXPECT_TRUE(picker.resultList().locate(QStringLiteral("cus_no"), {QStringLiteral("S001")}));
        picker.choose();
        return 0;
    });
    w->partyBrowseButton()->click();
    qtest::onDialog<OutstandingComponentPicker>(*script, [](OutstandingComponentPicker &p) {
        p.selectAllButton()->click();
        p.takeOverButton()->click();
        return 0;
    });
    w->transferInButton()->click();
    ASSERT_EQ(qtest::valuesOf(w->lines(), "item_q"), QStringList{"4"});

    std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
    {
        // The second session cites the same component for 3 and saves first; it is destroyed at
        // the end of the block, before the window saves.
        quelt::DocumentSession second(*other, *quelt::findDocKind(S("出料")));
        ASSERT_TRUE(second.addNew().ok());
        citeComponent(second.lines(), tookOverA001(), 3);
        ASSERT_TRUE(second.save().result.ok());
    }

    w->toolbar()->saveButton()->click();
    // The refusal names what is left, 4 - 3 = 1.
    EXPECT_EQ(lastText(), S("託工 T001 成品 P001 的元件 A001 已由其他單據轉入，未結數量只剩 1，請重新轉入!"));
    // The refused slip stays new, with its quantity of 4 unchanged.
    EXPECT_TRUE(w->session().isNew());
    EXPECT_EQ(qtest::valuesOf(w->lines(), "item_q"), QStringList{"4"});
    // Only the other clerk's 3 were issued.
    EXPECT_DOUBLE_EQ(onHand("A001"), -3);
    // Taking less than is left saves.
    ASSERT_TRUE(qtest::typeLine(w->lines(), "item_q", QStringLiteral("1")));
    // Retyping 1, which is no more than is left, lets the same window save, taking stock to -4.
    ASSERT_NO_FATAL_FAILURE(save(*w));
    EXPECT_DOUBLE_EQ(onHand("A001"), -4);
}

// Two slips taking the same order part at the same moment on two
// connections: one takes it, the other is refused; nothing moves twice.
TEST_P(MaterialSlipTest, TwoSlipsTakingOneOrderPartAtOnceMoveItOnce)
{
    storeOrder(S("託工"), QStringLiteral("T001"), kToday, QStringLiteral("S001"), {{"P001", 1}},
               {{"P001", "A001", 4, 3}});
    storeOrder(S("製令"), QStringLiteral("M001"), kToday, QString(), {{"P001", 2}}, {{"P001", "A002", 2, 5}});
    // This cites a whole production order line, with no parent, in place of a component; its
    // outstanding is the 2 ordered.
    quelt::manufacturing::TakenFromOrder orderLine;
    orderLine.orderKind = S("製令");
    orderLine.orderNo = QStringLiteral("M001");
    orderLine.item = QStringLiteral("P001");
    orderLine.wholeLine = true;
    orderLine.outstanding = 2;
    const struct {
        const char *slipKind, *moved;
        quelt::manufacturing::TakenFromOrder taken;
        double movedBefore, movedAfter;
        const char *refusal;
    } cases[] = {
        {"出料", "A001", tookOverA001(), 0, -4,
         "託工 T001 成品 P001 的元件 A001 已由其他單據轉入，未結數量只剩 0，請重新轉入!"},
        {"入庫", "P001", orderLine, 0, 2, "製令 M001 產品 P001 已由其他單據轉入，未結數量只剩 0，請重新轉入!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.slipKind);
        const quelt::manufacturing::TakenFromOrder &taken = c.taken;
        const QString kind = S(c.slipKind);
        // Each slip is made on the given connection, cites its part for the full outstanding
        // quantity, and checks it through checkTakenFromOrders in beforePosting. The callback
        // answers taken.outstanding for any part it is asked about.
        auto slip = [&taken, &kind](qdb::Connection &connection) {
            auto s = std::make_unique<quelt::DocumentSession>(connection, *quelt::findDocKind(kind));
            EXPECT_TRUE(s->addNew().ok());
            citeComponent(s->lines(), taken, taken.outstanding);
            quelt::DocumentSession *session = s.get();
            // The hook captures the raw session pointer and references to loop locals, so each
            // session must be gone before its iteration ends.
            s->beforePosting = [session, &taken, &kind](const QString &number) {
                return quelt::manufacturing::checkTakenFromOrders(
                    session->connection(), kComp, kind, number, {taken},
                    [&taken](const quelt::manufacturing::TakenFromOrder &) { return taken.outstanding; });
            };
            return s;
        };
        EXPECT_DOUBLE_EQ(onHand(c.moved), c.movedBefore);
        std::unique_ptr<qdb::Connection> other;
        std::unique_ptr<quelt::DocumentSession> second;
        quelt::Result secondSaved;
        // The first slip saves on db() and is destroyed straight away; the second session is made
        // on its own connection, and its save result is kept. Both the session and the connection
        // are released in the last step, before the checks below.
        qtest::whileHeldOpen(
            db(),
            [&] {
                const quelt::Result first = slip(db())->save().result;
                EXPECT_TRUE(first.ok()) << first.message().toStdString();
            },
            [&] {
                other = m_db->connectAgain();
                second = slip(*other);
            },
            [&] {
                secondSaved = second->save().result;
                second.reset();
                other.reset();
            });
        // The second save must be refused naming 0 left, because the first took the whole
        // quantity.
        EXPECT_EQ(secondSaved.message(), S(c.refusal));
        // Stock moves once: 4 issued for the component case, 2 received for the order line case.
        EXPECT_DOUBLE_EQ(onHand(c.moved), c.movedAfter);
        // Exactly one slip number cites the order, so the refused slip wrote no lines.
        EXPECT_EQ(
            count(QStringLiteral("select count(distinct stock_no) from stock_item where srec_no = ?"), {taken.orderNo}),
            1);
    }
}

TEST_P(MaterialSlipTest, ASlipIsPrintedToPdfThroughThePrintDialog)
{
    struct Case {
        const char *name, *layout;
    } cases[] = {{"manuf", "manuf1.frf"}, {"manuf_3", "manuf2.frf"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The layout is set up to print to a PDF file; an empty path means it could not be set up.
        const QString pdf = qtest::printLayoutToPdf(QString::fromUtf8(c.layout), QStringLiteral("slip.pdf"));
        ASSERT_FALSE(pdf.isEmpty());
        auto w = open(c.name);
        ASSERT_TRUE(w);
        ASSERT_NO_FATAL_FAILURE(addLine(*w, "A002", QStringLiteral("7")));
        // The texts expected in the print are the title, the slip number, the product code and
        // name, and the quantity.
        QStringList shown{w->kind().titleText, w->session().number(), QStringLiteral("A002"), S("螺帽"),
                          QStringLiteral("7")};
        // Kinds with a department box print the department; the others print the header's
        // stock_name.
        if (w->departmentBox()) {
            w->header().edit();
            w->header().fieldByName(QStringLiteral("stock_part")).setValue(S("生產一課"));
            shown << S("生產一課");
        } else {
            w->header().edit();
            w->header().fieldByName(QStringLiteral("stock_name")).setValue(S("大同公司"));
            shown << S("大同公司");
        }
        ASSERT_NO_FATAL_FAILURE(save(*w));
        QString text;
        // The dialog's print button renders the report, and the text of each rendered page is
        // gathered so the expected values can be searched for.
        qtest::onDialog<DocumentPrintDialog>(*script, [&text](DocumentPrintDialog &d) {
            d.printButton()->click();
            for (const qrep::RenderPage &p : d.report().document().pages)
                text += p.text();
            return 0;
        });
        w->toolbar()->printButton()->click();
        for (const QString &expected : shown)
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in " << text.toStdString();
        QFile printed(pdf);
        ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
        // A written PDF begins with the four bytes %PDF.
        EXPECT_TRUE(printed.read(4) == "%PDF");
    }
}

// Registers the fixture's tests once for each database engine.
QUELT_INSTANTIATE_ENGINES(MaterialSlipTest);
