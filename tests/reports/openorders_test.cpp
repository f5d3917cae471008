// The open customer and purchase orders: their run without widgets (what
// deliveries citing an order took is allocated over its lines of the
// product in line order; returns and other kinds do not count) and the
// window offscreen (the kind fixed, the titles of the kind, "調閱單據" only
// with rows, the order opened in its editor).

#include "tradereportfixture.h"

#include "common/globals.h"
#include "reports/openordersreport.h"
#include "shell/mainwindow.h"
#include "support/builders.h"

namespace {

// Document kinds of the two order types; they pick the definition, the source a delivery cites and
// the expected window.
const QString kCustomerOrder = QStringLiteral("訂購");
const QString kPurchaseOrder = QStringLiteral("採購");

// Adds orders and the documents citing them on top of the trade fixture's data.
class OpenOrdersTest : public TradeReportTest {
protected:
    void SetUp() override
    {
        // Stops before seeding if the base setup failed, so the inserts never run on a half-built
        // database.
        ASSERT_NO_FATAL_FAILURE(TradeReportTest::SetUp());
        // Two equal lines of A001 and one of A002; 11 of A001 shipped
        // against it, and a return of 2 citing it.
        ASSERT_TRUE(qtest::Document(kCustomerOrder, QStringLiteral("O01"))
                        .date(QStringLiteral("2024/05/10"))
                        .party(QStringLiteral("C002"), QStringLiteral("乙客"))
                        .set(QStringLiteral("stock_sale"), kLi)
                        .line(qtest::Line(QStringLiteral("A001"), 8, 100).name(QStringLiteral("品A001")))
                        .line(qtest::Line(QStringLiteral("A002"), 5, 50).name(QStringLiteral("品A002")))
                        .line(qtest::Line(QStringLiteral("A001"), 8, 90).name(QStringLiteral("品A001")))
                        .store(db(), kReportComp));
        // 6 and 5 of A001 cite O01. In line order the first A001 line of 8 takes 8, and the
        // remaining 3 go to the second line, leaving it 5 open.
        ASSERT_TRUE(qtest::Document(QStringLiteral("銷貨"), QStringLiteral("S01"))
                        .date(QStringLiteral("2024/05/11"))
                        .party(QStringLiteral("C002"))
                        .line(qtest::Line(QStringLiteral("A001"), 6, 100).source(kCustomerOrder, QStringLiteral("O01")))
                        .line(qtest::Line(QStringLiteral("A001"), 5, 100).source(kCustomerOrder, QStringLiteral("O01")))
                        .store(db(), kReportComp));
        // Left out of the count, so O01's open quantities stay at 0 and 5.
        ASSERT_TRUE(qtest::Document(QStringLiteral("銷貨退回"), QStringLiteral("R01"))
                        .date(QStringLiteral("2024/05/12"))
                        .party(QStringLiteral("C002"))
                        .line(qtest::Line(QStringLiteral("A001"), 2, 100).source(kCustomerOrder, QStringLiteral("O01")))
                        .store(db(), kReportComp));
        // Fully delivered (and over-delivered) lines are not listed.
        ASSERT_TRUE(qtest::Document(kCustomerOrder, QStringLiteral("O02"))
                        .date(QStringLiteral("2024/05/12"))
                        .party(QStringLiteral("C003"))
                        .line(QStringLiteral("A002"), 4, 50)
                        .line(QStringLiteral("B001"), 1, 20)
                        .store(db(), kReportComp));
        // A002 gets its full 4, and B001 gets 3 against 1 ordered, so neither line of O02 is
        // listed.
        ASSERT_TRUE(qtest::Document(QStringLiteral("銷貨"), QStringLiteral("S02"))
                        .date(QStringLiteral("2024/05/13"))
                        .party(QStringLiteral("C003"))
                        .line(qtest::Line(QStringLiteral("A002"), 4, 50).source(kCustomerOrder, QStringLiteral("O02")))
                        .line(qtest::Line(QStringLiteral("B001"), 3, 20).source(kCustomerOrder, QStringLiteral("O02")))
                        .store(db(), kReportComp));
        // A purchase order: a receipt of 3 counts, a purchase return and a
        // sale citing it do not.
        ASSERT_TRUE(qtest::Document(kPurchaseOrder, QStringLiteral("P01"))
                        .date(QStringLiteral("2024/05/11"))
                        .party(QStringLiteral("0012"), QStringLiteral("甲廠"))
                        .currency(QStringLiteral("US$"), 30)
                        .line(QStringLiteral("A001"), 10, 2.5)
                        .store(db(), kReportComp));
        // The one document that counts: 10 - 3 leaves 7 open.
        ASSERT_TRUE(qtest::Document(QStringLiteral("進貨"), QStringLiteral("G01"))
                        .date(QStringLiteral("2024/05/12"))
                        .party(QStringLiteral("0012"))
                        .line(qtest::Line(QStringLiteral("A001"), 3, 2.5).source(kPurchaseOrder, QStringLiteral("P01")))
                        .store(db(), kReportComp));
        // Not counted; had it been, 8 would be open instead of 7.
        ASSERT_TRUE(qtest::Document(QStringLiteral("進貨退回"), QStringLiteral("G02"))
                        .date(QStringLiteral("2024/05/13"))
                        .party(QStringLiteral("0012"))
                        .line(qtest::Line(QStringLiteral("A001"), 1, 2.5).source(kPurchaseOrder, QStringLiteral("P01")))
                        .store(db(), kReportComp));
        // A sale citing a purchase order is not counted either, so its 4 do not reduce P01.
        ASSERT_TRUE(qtest::Document(QStringLiteral("銷貨"), QStringLiteral("S03"))
                        .date(QStringLiteral("2024/05/13"))
                        .party(QStringLiteral("C001"))
                        .line(qtest::Line(QStringLiteral("A001"), 4, 2.5).source(kPurchaseOrder, QStringLiteral("P01")))
                        .store(db(), kReportComp));
    }
};

TEST_P(OpenOrdersTest, ListsWhatIsLeftOfEachOrderLine)
{
    // One run of the open-orders definition for a kind, with the exact rows expected.
    struct Case {
        const char *name;
        QString kind;
        quelt::ReportInput input;
        // The values show what each column holds: order number, product, party, salesperson,
        // ordered quantity, open quantity, currency and unit price.
        QStringList rows; // P06|P01|P04|P07|F01|F02|P03|F03
    };
    const QString blankDate = QStringLiteral("    /  /  ");
    // The open A001 row of O01 shows price 90, the second line's, because the delivered 11 fully
    // used up the first line. The party range from C002 drops D10 of C001.
    const Case cases[] = {
        {"customer orders: 11 shipped of two lines of 8 leave 0 and 5, the return adds nothing",
         kCustomerOrder,
         input(),
         {"D10|A001|C001|王小明|1|1|NT$|100", "O01|A001|C002|李大華|8|5|NT$|90", "O01|A002|C002|李大華|5|5|NT$|50"}},
        {"a party range",
         kCustomerOrder,
         input({{"cus1", QStringLiteral("C002")}}),
         {"O01|A001|C002|李大華|8|5|NT$|90", "O01|A002|C002|李大華|5|5|NT$|50"}},
        {"orders of one day",
         kCustomerOrder,
         input({{"date1", QStringLiteral("2024/05/04")}, {"date2", QStringLiteral("2024/05/04")}}),
         {"D10|A001|C001|王小明|1|1|NT$|100"}},
        {"a blank to-date lists nothing", kCustomerOrder, input({{"date2", blankDate}}), {}},
        {"purchase orders: receipts count, returns and sales do not",
         kPurchaseOrder,
         input(),
         {"P01|A001|0012||10|7|US$|2.5"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The definition is built for the case's kind, since the kind decides which documents
        // count.
        const quelt::ReportResult result = run(quelt::openOrdersDefinition(c.kind), c.input);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(shownRows({"P06", "P01", "P04", "P07", "F01", "F02", "P03", "F03"}), c.rows);
    }
}

// For each kind, checks the fixed filter, the titles of that kind, and that the button opens the
// selected order in its editor.
TEST_P(OpenOrdersTest, TheWindowKeepsItsKindAndOpensTheOrder)
{
    const struct {
        QString kind;
        const char *name, *caption, *title, *party, *open, *editor, *code, *number;
    } cases[] = {
        {kCustomerOrder, "stocklist8_1", "訂購未出", "訂單未出明細表", "客戶編號", "未出數量", "order_2", "R02", "O01"},
        {kPurchaseOrder, "stocklist8", "採購未進", "採購未進明細表", "廠商編號", "未進數量", "order_3", "R03", "P01"},
    };
    // The main window hosts the editor the button opens, so findChildWindow can find it.
    MainWindow form;
    form.resize(1280, 900);
    // Grants the tester every right on a program except locking, so the editor of each kind may
    // open.
    const QString grant = QStringLiteral(
        "insert into acctright (comp, user_no, u_prog, u_view, u_add, u_delete, u_save, u_ptint, u_lock, u_cost)"
        " values (?, 'tester', ?, 'Y', 'Y', 'Y', 'Y', 'Y', 'N', 'Y')");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The grant goes to the editor's program code, R02 or R03.
        exec(grant, {kReportComp, QLatin1String(c.code)});
        OpenOrdersReport w(c.kind);
        EXPECT_EQ(w.objectName(), QLatin1String(c.name));
        EXPECT_EQ(w.windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(w.title()->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(w.filterText(QStringLiteral("kind")), c.kind);
        // The kind is fixed, so a user cannot switch the window to the other order type.
        EXPECT_FALSE(w.filterControl(QStringLiteral("kind"))->isEnabled());
        // Column 2 is titled by party kind and column 7 by what is left open, both following the
        // kind.
        EXPECT_EQ(w.grid()->gridColumn(2).title, QString::fromUtf8(c.party));
        EXPECT_EQ(w.grid()->gridColumn(7).title, QString::fromUtf8(c.open));
        EXPECT_EQ(w.reportValue(QStringLiteral("title")).toString(), c.kind);

        // Today (2024/05/17) has no order: nothing to open.
        w.queryButton()->click();
        ASSERT_NE(w.rows(), nullptr);
        EXPECT_FALSE(w.openDocumentButton()->isEnabled());

        w.setFilterText(QStringLiteral("date1"), QStringLiteral("2024/05/10"));
        w.queryButton()->click();
        // From 2024/05/10 on, O01 or P01 is listed, so the button becomes usable.
        ASSERT_FALSE(w.rows()->isEmpty());
        ASSERT_TRUE(w.openDocumentButton()->isEnabled());
        // Puts the cursor on the last row; its order is the one opened: O01 for customer orders,
        // P01 for purchases.
        w.rows()->last();
        w.openDocumentButton()->click();
        EXPECT_NE(form.findChildWindow(QLatin1String(c.editor)), nullptr);
        // The order's kind and number are passed through these globals for the editor to load.
        EXPECT_EQ(main_stock_type, c.kind);
        EXPECT_EQ(main_stock_no, QLatin1String(c.number));
    }
}

// Prints from 2024/05/01 so D10, dated 2024/05/04, is included alongside O01.
TEST_P(OpenOrdersTest, PrintsAndExportsTheOpenLines)
{
    OpenOrdersReport w(kCustomerOrder);
    w.setFilterText(QStringLiteral("date1"), QStringLiteral("2024/05/01"));
    const QString text = queryAndPrint(w);
    expectInOrder(text, {"訂單未出明細表", "2024/05/01", "2024/05/17", "A001", "D10", "O01", "5", "A002", "O01"});
    w.csvButton()->click();
    const QList<QStringList> rows = csvRows(w);
    // A header line and three open lines: D10's A001, O01's A001 and O01's A002.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].mid(0, 10), (QStringList{"產品編號", "產品名稱", "客戶編號", "客戶名稱", "訂購單號", "負責業務",
                                               "訂購數量", "未出數量", "幣別", "訂購單價"}));
    // The second data line is O01's A001 row, with 8 ordered and 5 still open at the second line's
    // price.
    EXPECT_EQ(rows[2].mid(0, 10),
              (QStringList{"A001", "品A001", "C002", "乙客", "O01", "李大華", "8", "5", "NT$", "90"}));
}

// Registers the suite so every TEST_P above runs once for each parameter this supplies.
QUELT_INSTANTIATE_ENGINES(OpenOrdersTest);

} // namespace
