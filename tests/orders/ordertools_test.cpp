// The document tools of the order editor: the undelivered list of customer
// and purchase orders with its delivery lines, the copy from other
// documents and the attached files (the print menu: tests/printing).

#include "documents/documentcopypicker.h"
#include "master/attachmentdialog.h"
#include "orderlinefixture.h"
#include "orders/undeliveredlist.h"
#include "lookups/linehistorydialog.h"

namespace {

// Short form for the UTF-8 literals used as kinds, colours and names throughout these tests.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

class OrderToolsTest : public OrderLineTest {
protected:
    // One stored line. A null colour is stored as NULL rather than an empty string, which lets the
    // undelivered tests check that both match the same order line.
    struct Line {
        const char *item;
        const char *colour; // nullptr: stored as no value
        double quantity;
        const char *name = "螺絲";
    };

    /// A stored document of any kind; its lines cite `sourceKind`/`sourceNo`.
    void storeDocument(const QString &kind, const QString &number, const QString &party, const std::vector<Line> &lines,
                       const QString &sourceKind = {}, const QString &sourceNo = {}, double rate = 1,
                       const QString &size = {})
    {
        // Header in US$ at `rate`, tax mode '免稅', with a fixed date and rec_type 'O'.
        exec(QStringLiteral("insert into stock_m (comp, stock_type, stock_no, stock_date, stock_ip, rec_type, "
                            "stock_cash, stock_cash1, stock_invtype) values (?, ?, ?, '2024/05/10', ?, 'O', 'US$', ?, "
                            "'免稅')"),
             {kComp, kind, number, party, rate});
        // Every line gets price 10, item_ms 1 and the same size and rate; the counter starts at 0
        // and is pre-incremented, so stock_sn starts at the first line number and follows list
        // order.
        int sn = 0;
        for (const Line &l : lines)
            exec(
                QStringLiteral("insert into stock_item (comp, stock_type, stock_no, stock_sn, stock_date, stock_ip, "
                               "item_no, item_name, item_q, item_p, item_ms, item_K, item_H, item_sp, item_sp1, "
                               "item_cash, item_cash1, srec_type, srec_no, rec_type) values (?, ?, ?, ?, '2024/05/10', "
                               "?, ?, ?, ?, 10, 1, 0, 0, ?, ?, 'US$', ?, ?, ?, 'O')"),
                {kComp, kind, number, quelt::lineNumber(++sn), party, S(l.item), S(l.name), l.quantity,
                 l.colour ? QVariant(S(l.colour)) : QVariant(), size, QString::number(rate), sourceKind, sourceNo});
    }

    // Flattens the window's undelivered dataset into "item/colour/comp" strings over 1-based
    // record numbers; an inactive dataset gives an empty list instead of being read.
    static QStringList undeliveredRows(OrderWindow &w)
    {
        QStringList rows;
        qdb::Dataset &u = w.undelivered();
        for (int i = 1; u.isActive() && i <= u.recordCount(); ++i)
            rows << QStringList{u.valueAt(i, QStringLiteral("item_no")).toString(),
                                u.valueAt(i, QStringLiteral("item_sp")).toString(),
                                u.valueAt(i, QStringLiteral("comp")).toString()}
                        .join(QLatin1Char('/'));
        return rows;
    }
};

// The definition runs straight on the database with kind and number as its only inputs, so no
// editor window is involved.
TEST_P(OrderToolsTest, UndeliveredRunNeedsNoEditor)
{
    storeDocument(S("訂購"), QStringLiteral("R1"), QStringLiteral("C001"), {{"A001", "", 10}, {"A002", "紅", 2}});
    storeDocument(S("銷貨"), QStringLiteral("R1-1"), QStringLiteral("C001"), {{"A001", nullptr, 4}}, S("訂購"),
                  QStringLiteral("R1"));
    const struct {
        const char *number;
        QStringList rows;
    } cases[] = {{"R1", {"A001/6", "A002/2"}}, {"NONE", {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        quelt::ReportInput in;
        in.texts = {{QStringLiteral("kind"), S("訂購")}, {QStringLiteral("number"), S(c.number)}};
        qdb::Dataset rows(&db());
        ASSERT_TRUE(quelt::undeliveredDefinition().run(db(), in, rows).ok());
        QStringList shown;
        for (int i = 1; i <= rows.recordCount(); ++i)
            shown << rows.valueAt(i, QStringLiteral("item_no")).toString() + u'/'
                         + rows.valueAt(i, QStringLiteral("comp")).toString();
        EXPECT_EQ(shown, c.rows);
    }
}

TEST_P(OrderToolsTest, UndeliveredListSubtractsOnlyDeliveriesOfTheMatchingKind)
{
    struct Case {
        const char *order, *delivery, *returned;
    } cases[] = {{"訂購", "銷貨", "銷貨退回"}, {"採購", "進貨", "進貨退回"}};
    // Each side uses its own order number so one case's deliveries cannot be counted in the other.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.order);
        const QString number = QStringLiteral("R11305100%1").arg(++n);
        const QString order = S(c.order);
        const QString delivery = S(c.delivery);
        storeDocument(order, number, QStringLiteral("C001"),
                      {{"A001", "", 10}, {"A002", "紅", 5}, {"A002", "藍", 4}, {"A003", nullptr, 2}});
        // Two deliveries of 3 and 4; one carries an edited name.
        storeDocument(delivery, number + QStringLiteral("-1"), QStringLiteral("C001"), {{"A001", "", 3}}, order,
                      number);
        storeDocument(delivery, number + QStringLiteral("-2"), QStringLiteral("C001"),
                      {{"A001", nullptr, 4, "螺絲(改)"}, {"A002", "紅", 6}}, order, number);
        // Not counted: a return citing the order, a delivery citing another
        // kind with that number, a delivery of the other order.
        storeDocument(S(c.returned), number + QStringLiteral("-3"), QStringLiteral("C001"), {{"A001", "", 1}}, order,
                      number);
        storeDocument(delivery, number + QStringLiteral("-4"), QStringLiteral("C001"), {{"A001", "", 1}}, S("報價"),
                      number);
        storeDocument(delivery, number + QStringLiteral("-5"), QStringLiteral("C001"), {{"A002", "藍", 1}}, order,
                      QStringLiteral("OTHER"));

        // The detail button is disabled until a query has run; afterwards the grid is bound to the
        // list and the button is enabled.
        auto w = openEditor(order);
        ASSERT_TRUE(w->showNumber(number));
        ASSERT_NE(w->undeliveredQueryButton(), nullptr);
        EXPECT_FALSE(w->deliveryDetailButton()->isEnabled());
        w->undeliveredQueryButton()->click();
        // Trace: A001 is 10 − 3 − 4 = 3, the NULL-colour line with an edited name still counting;
        // red is 5 − 6 = −1, left negative; blue stays 4 since its only delivery cites OTHER; A003
        // shows 2 with an empty colour. The return and the delivery citing 報價 are ignored.
        EXPECT_EQ(undeliveredRows(*w),
                  (QStringList{QStringLiteral("A001//3"), S("A002/紅/-1"), S("A002/藍/4"), QStringLiteral("A003//2")}));
        EXPECT_EQ(w->undeliveredGrid()->dataset(), &w->undelivered());
        EXPECT_TRUE(w->deliveryDetailButton()->isEnabled());
        // Nothing of the list is written.
        EXPECT_EQ(
            count(QStringLiteral("select count(*) from stock_item where comp = ? and stock_no = ?"), {kComp, number}),
            4);

        // Showing another document closes the list.
        w->toolbar()->addButton()->click();
        EXPECT_FALSE(w->undelivered().isActive());
        // The detail button is disabled again together with the list.
        EXPECT_FALSE(w->deliveryDetailButton()->isEnabled());
    }
}

TEST_P(OrderToolsTest, OrderWithoutDeliveriesListsItsFullQuantities)
{
    // Two lines of the same product and empty colour are summed into one row of 15, and that row's
    // item_q holds the same 15.
    storeDocument(S("訂購"), QStringLiteral("R1130510001"), QStringLiteral("C001"),
                  {{"A001", "", 10}, {"A001", "", 5}});
    auto w = openEditor(S("訂購"));
    ASSERT_TRUE(w->showNumber(QStringLiteral("R1130510001")));
    w->undeliveredQueryButton()->click();
    EXPECT_EQ(undeliveredRows(*w), QStringList{QStringLiteral("A001//15")});
    EXPECT_DOUBLE_EQ(w->undelivered().fieldByName(QStringLiteral("item_q")).asDouble(), 15);
}

TEST_P(OrderToolsTest, DeliveryDetailsListTheDeliveryLinesOfTheRow)
{
    storeDocument(S("訂購"), QStringLiteral("R1130510001"), QStringLiteral("C001"),
                  {{"A002", "紅", 5}, {"A002", "藍", 4}});
    storeDocument(S("銷貨"), QStringLiteral("D1"), QStringLiteral("C001"), {{"A002", "紅", 2}, {"A002", "藍", 1}},
                  S("訂購"), QStringLiteral("R1130510001"));
    storeDocument(S("銷貨"), QStringLiteral("D2"), QStringLiteral("C001"), {{"A002", "紅", 1}}, S("訂購"),
                  QStringLiteral("R1130510001"));
    auto w = openEditor(S("訂購"));
    ASSERT_TRUE(w->showNumber(QStringLiteral("R1130510001")));
    w->undeliveredQueryButton()->click();
    // The list is put on the red row; the detail dialog then lists only deliveries of that row, D2
    // before D1, and the row's kind, product, colour and order number are left in the main_*
    // globals.
    ASSERT_TRUE(w->undelivered().locate(QStringLiteral("item_sp"), {S("紅")}));
    QStringList seen;
    // The handler reads the history dialog's lines in place of a user.
    script->onModal([&seen](QDialog &d) {
        auto &history = dynamic_cast<LineHistoryDialog &>(d);
        for (int i = 1; i <= history.lines().recordCount(); ++i)
            seen << history.lines().valueAt(i, QStringLiteral("stock_no")).toString();
        return 0;
    });
    w->deliveryDetailButton()->click();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("D2"), QStringLiteral("D1")}));
    EXPECT_EQ(main_stock_type, S("訂購"));
    EXPECT_EQ(main_item_no, QStringLiteral("A002"));
    EXPECT_EQ(main_item_sp, S("紅"));
    EXPECT_EQ(main_ref_no, QStringLiteral("R1130510001"));
}

TEST_P(OrderToolsTest, CopyConvertsByBothRatesAndKeepsColourAndSource)
{
    // A purchase receipt in US$ at 30: price 10, allowance 1 per unit.
    storeDocument(S("進貨"), QStringLiteral("P001"), QStringLiteral("S001"), {{"A002", "紅", 3}, {"A001", "", 5}}, {},
                  {}, 30, QStringLiteral("L"));
    struct Case {
        const char *kind;
        const char *partyShown; // in the picker's party box
    } cases[] = {{"訂購", "C001"}, {"採購", "X99"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        // main_stock_ip is set as if another window had handed over a party; the picker shows it
        // for a purchase but shows the editor's own C001 for a customer order.
        main_stock_ip = QStringLiteral("X99"); // handed over by another window
        auto w = newDocument(S(c.kind), S(c.kind) == S("訂購") ? QStringLiteral("C001") : QStringLiteral("S001"));
        const int before = script->modalCount();
        QString partyShown;
        script->onModal([&partyShown](QDialog &d) {
            auto &p = dynamic_cast<DocumentCopyPicker &>(d);
            partyShown = p.partyEdit()->text();
            // Clearing the party and choosing 進貨 lets the query find the supplier's receipt
            // whatever party was shown.
            p.partyEdit()->clear();
            p.sourceKindBox()->setEditText(S("進貨"));
            p.queryButton()->click();
            p.selectAllButton()->click();
            p.takeOverButton()->click();
            return 0;
        });
        w->copyButton()->click();
        EXPECT_EQ(partyShown, S(c.partyShown));
        // Only the picker opened: the copied lines already carry colour and size, so no choice
        // dialog follows.
        EXPECT_EQ(script->modalCount(), before + 1); // no colour and size choice
        qdb::Dataset &l = w->lines();
        ASSERT_EQ(l.recordCount(), 2);
        l.first();
        EXPECT_EQ(l.fieldByName("item_no").asString(), QStringLiteral("A002"));
        // Trace: the receipt's price 10 at rate 30 gives 300 and its allowance 1 gives 30; item_s
        // is quantity × (300 − 30), so 3 × 270 = 810 for A002 and 5 × 270 = 1350 for A001.
        EXPECT_DOUBLE_EQ(line(*w, "item_p"), 300);
        EXPECT_DOUBLE_EQ(line(*w, "item_ms"), 30);
        EXPECT_DOUBLE_EQ(line(*w, "item_q"), 3);
        EXPECT_EQ(l.fieldByName("item_sp").asString(), S("紅"));
        EXPECT_EQ(l.fieldByName("item_sp1").asString(), QStringLiteral("L"));
        EXPECT_EQ(l.fieldByName("srec_type").asString(), S("進貨"));
        EXPECT_EQ(l.fieldByName("srec_no").asString(), QStringLiteral("P001"));
        l.next();
        EXPECT_EQ(l.fieldByName("item_no").asString(), QStringLiteral("A001"));
        EXPECT_DOUBLE_EQ(line(*w, "item_q"), 5);
        EXPECT_DOUBLE_EQ(line(*w, "item_s"), 5 * (300 - 30));
        l.first();
        EXPECT_DOUBLE_EQ(line(*w, "item_s"), 3 * (300 - 30));
        // The totals follow (a supplier's prices include the tax).
        EXPECT_GT(head(*w, "stock_total"), 0);

        // After the save both stored lines still cite P001 as their source.
        w->toolbar()->saveButton()->click();
        EXPECT_EQ(column(QStringLiteral("select srec_no from stock_item where stock_type = ? and comp = ? "
                                        "order by stock_sn"),
                         {S(c.kind), kComp}),
                  (QStringList{QStringLiteral("P001"), QStringLiteral("P001")}));
    }
}

TEST_P(OrderToolsTest, CopyGoesInAtTheCurrentLineInListOrder)
{
    storeDocument(S("報價"), QStringLiteral("Q001"), QStringLiteral("C001"), {{"A002", "藍", 1}, {"A003", "", 2}});
    auto w = newDocument(S("訂購"), QStringLiteral("C001"));
    ASSERT_TRUE(typeProduct(*w, QStringLiteral("A001")));
    ASSERT_TRUE(typeProduct(*w, QStringLiteral("A001")));
    typeLine(*w, "item_q", QStringLiteral("7"));
    // The cursor is on the first of two A001 lines, quantities 1 and 7.
    w->lines().first();
    script->onModal([](QDialog &d) {
        auto &p = dynamic_cast<DocumentCopyPicker &>(d);
        p.sourceKindBox()->setEditText(S("報價"));
        p.queryButton()->click();
        p.selectAllButton()->click();
        p.takeOverButton()->click();
        return 0;
    });
    w->copyButton()->click();
    QStringList order;
    qdb::Dataset &l = w->lines();
    for (int i = 1; i <= l.recordCount(); ++i)
        order << l.valueAt(i, QStringLiteral("item_no")).toString() + QLatin1Char('x')
                     + l.valueAt(i, QStringLiteral("item_q")).toString();
    // The copied lines go in before the current line, in the source's order, ahead of both typed
    // lines.
    EXPECT_EQ(order, (QStringList{QStringLiteral("A002x1"), QStringLiteral("A003x2"), QStringLiteral("A001x1"),
                                  QStringLiteral("A001x7")}));
}

TEST_P(OrderToolsTest, CopyStopsAtAProductThatIsGone)
{
    storeDocument(S("報價"), QStringLiteral("Q001"), QStringLiteral("C001"),
                  {{"A001", "", 1}, {"GONE", "", 1}, {"A002", "", 1}});
    auto w = newDocument(S("訂購"), QStringLiteral("C001"));
    script->onModal([](QDialog &d) {
        auto &p = dynamic_cast<DocumentCopyPicker &>(d);
        p.sourceKindBox()->setEditText(S("報價"));
        p.queryButton()->click();
        p.selectAllButton()->click();
        p.takeOverButton()->click();
        return 0;
    });
    w->copyButton()->click();
    // The copy stops at GONE with a critical error: A001 before it stays, and A002 after it is not
    // copied.
    EXPECT_EQ(script->lastText(), S("產品編號錯誤!"));
    EXPECT_EQ(script->lastCaption(), S("資料錯誤"));
    EXPECT_EQ(script->messages().back().icon, QMessageBox::Critical);
    ASSERT_EQ(w->lines().recordCount(), 1);
    EXPECT_EQ(w->lines().valueAt(1, QStringLiteral("item_no")).toString(), QStringLiteral("A001"));
    // The one copied line is 1 × (10 − 1) = 9, since the quote's rate is 1.
    EXPECT_DOUBLE_EQ(head(*w, "stock_sum"), 10 - 1); // the lines copied are totalled
}

TEST_P(OrderToolsTest, AttachmentsBelongToTheStoredDocumentsNumber)
{
    // A saved document without lines still files under its own number.
    exec(QStringLiteral("insert into stock_m (comp, stock_type, stock_no, stock_date, stock_ip, rec_type) "
                        "values (?, '採購', 'R1130510001', '2024/05/10', 'S001', 'O')"),
         {kComp});
    auto w = openEditor(S("採購"));
    ASSERT_TRUE(w->showNumber(QStringLiteral("R1130510001")));
    QString number, kind;
    // The handler reads the number the dialog files under and the rec_type a new file row gets,
    // then cancels that row so nothing is written.
    script->onModal([&](QDialog &d) {
        auto &files = dynamic_cast<AttachmentDialog &>(d);
        number = files.documentNumber();
        files.files().append();
        kind = files.files().fieldByName(QStringLiteral("rec_type")).asString();
        files.files().cancel();
        return 0;
    });
    w->attachmentsButton()->click();
    EXPECT_EQ(number, QStringLiteral("R1130510001"));
    EXPECT_EQ(kind, S("採購"));

    // A new document is refused until it is saved.
    w->toolbar()->addButton()->click();
    // For an unsaved document the button shows the message and opens no dialog, so the modal count
    // stays the same.
    const int modals = script->modalCount();
    w->attachmentsButton()->click();
    EXPECT_EQ(script->modalCount(), modals);
    EXPECT_EQ(script->lastText(), S("單據尚未存檔, 請先存檔再加入相關文件!"));
}

// Runs every test of this fixture once per engine.
QUELT_INSTANTIATE_ENGINES(OrderToolsTest);
