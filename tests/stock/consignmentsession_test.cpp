// Consignment documents through the document session, without a window:
// the sold-quantity rule kept by the sale and purchase save that cites a
// consignment and by the recount, the cited quantity spread over lines of
// one product, colour and size, and stock moving the consigned quantity in
// total.

#include <gtest/gtest.h>

#include "common/docdataset.h"
#include "common/dockind.h"
#include "common/globals.h"
#include "common/linerules.h"
#include "documents/documentsession.h"
#include "documents/posting.h"
#include "support/twoclerks.h"
#include "support/sessiontest.h"
#include "support/testdb.h"

#include <memory>

using quelt::DocumentSession;

namespace {

const QString kComp = QStringLiteral("測試公司");
const QString kStore = QStringLiteral("總倉");

// One typed line of product A001: the colour goes to item_sp, and the size is always written
// empty, so lines differ in key only by colour. A non-empty sourceNo makes the line cite that
// consignment number.
struct Line {
    const char *colour;
    double quantity;
    QString sourceNo = QString(); // a cited consignment
};

} // namespace

class ConsignmentSessionTest : public qtest::SessionTest {
protected:
    // Each test starts logged into kComp and kStore, with product A001 (list price 100, cost 60),
    // customer C001 and supplier S001 stored under the company.
    void SetUp() override
    {
        SessionTest::SetUp();
        logInToTrade(kComp, kStore);
        storeCompany(kComp);
        qtest::Warehouse(kStore).store(db(), kComp);
        qtest::Product(QStringLiteral("A001")).name(QStringLiteral("襯衫")).listPrice(100).cost(60).store(db(), kComp);
        qtest::Party::customer(QStringLiteral("C001")).name(QStringLiteral("甲店")).store(db(), kComp);
        qtest::Party::supplier(QStringLiteral("S001")).name(QStringLiteral("乙廠")).store(db(), kComp);
    }

    double number(const char *sql, const QVariantList &values = {})
    {
        return scalar(QString::fromUtf8(sql), values).toDouble();
    }
    // Sums stock_num over every stored line of A001, whatever its kind, and gives 0 when there are
    // no rows. A consignment out of 10 gives -10 here.
    double onHand() { return number("select coalesce(sum(stock_num), 0) from stock_item where item_no = 'A001'"); }

    /// A document of `word` for `party` saved with these lines of A001, each
    /// through the kind's line rules as the editors apply them.
    std::unique_ptr<DocumentSession> saved(const QString &word, const QString &party, const std::vector<Line> &lines)
    {
        // The save result is checked as a non-fatal expectation, so the session is returned even
        // when the save fails and the caller can still inspect it.
        auto s = typed(db(), word, party, lines);
        const DocumentSession::Saved result = s->save();
        EXPECT_TRUE(result.result.ok()) << result.result.message().toStdString();
        return s;
    }
    /// The same typed on `connection` and not yet saved.
    static std::unique_ptr<DocumentSession> typed(qdb::Connection &connection, const QString &word,
                                                  const QString &party, const std::vector<Line> &lines)
    {
        // The session is bound to the given connection, so a document can be typed on a second
        // connection and saved while another is held.
        auto s = std::make_unique<DocumentSession>(connection, *quelt::findDocKind(word));
        EXPECT_TRUE(s->addNew().ok());
        s->header().fieldByName(QStringLiteral("stock_ip")).setValue(party);
        for (const Line &l : lines) {
            EXPECT_TRUE(s->lines().append());
            qdb::Dataset &ds = s->lines();
            ds.fieldByName(QStringLiteral("item_no")).setValue(QStringLiteral("A001"));
            ds.fieldByName(QStringLiteral("item_sp")).setValue(QString::fromUtf8(l.colour));
            ds.fieldByName(QStringLiteral("item_sp1")).setValue(QStringLiteral(""));
            if (!l.sourceNo.isEmpty()) {
                // The cited kind follows the document: a sale cites a consignment out, and any
                // other word, such as a purchase, cites a consignment in.
                ds.fieldByName(QStringLiteral("srec_type"))
                    .setValue(word == quelt::kind::sale ? quelt::kind::consignOut : quelt::kind::consignIn);
                ds.fieldByName(QStringLiteral("srec_no")).setValue(l.sourceNo);
            }
            // Reads the line back, sets quantity and price 50, and lets amountRule with the kind's
            // own line rules derive the rest, stock_num included, as the editors do. Only then is
            // the line written back and posted.
            quelt::LineValues values = quelt::readLine(ds);
            values.item_q = l.quantity;
            values.item_p = 50;
            quelt::amountRule(values, s->lineRules());
            quelt::writeLine(ds, values);
            EXPECT_TRUE(ds.post());
        }
        return s;
    }
    /// item_q2 and stock_num of the consignment's lines in line order.
    std::vector<std::pair<double, double>> consigned(const QString &word, const QString &no)
    {
        // Rows are ordered by stock_sn, so pair i belongs to the i-th line of the consignment.
        std::vector<std::pair<double, double>> out;
        for (const QVariantList &row :
             db().rows(QStringLiteral("select item_q2, stock_num from stock_item where stock_type = ? and stock_no = ? "
                                      "order by stock_sn"),
                       {word, no}))
            out.emplace_back(row.value(0).toDouble(), row.value(1).toDouble());
        return out;
    }
};

using Quantities = std::vector<std::pair<double, double>>;

// For the out case, the consignment of 10 moves -10. A sale of 3 that cites it leaves the
// consignment at sold 3 and stock_num -7, while the sale moves -3, so on hand stays -10. The in
// case mirrors this with +10 and a purchase of 4.
TEST_P(ConsignmentSessionTest, ACitingSaleOrPurchaseKeepsTheSoldQuantityAndTheRecountAgrees)
{
    struct Case {
        QString consignment, citing, party;
        double citedQuantity;
        Quantities expected;
        double onHand;
    } cases[] = {
        {quelt::kind::consignOut, quelt::kind::sale, QStringLiteral("C001"), 3, {{3, -7}}, -10},
        {quelt::kind::consignIn, quelt::kind::purchase, QStringLiteral("S001"), 4, {{4, 6}}, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.consignment.toStdString());
        // Both tables are emptied between cases, so each case counts only its own two documents.
        db().exec(QStringLiteral("delete from stock_item"));
        db().exec(QStringLiteral("delete from stock_m"));
        auto consignment = saved(c.consignment, c.party, {{"", 10}});
        const QString no = consignment->number();
        EXPECT_EQ(consigned(c.consignment, no), (Quantities{{0, c.onHand}}));

        auto citing = saved(c.citing, c.party, {{"", c.citedQuantity, no}});
        EXPECT_EQ(consigned(c.consignment, no), c.expected);
        EXPECT_DOUBLE_EQ(onHand(), c.onHand); // both documents together move the consigned quantity

        // The recount needs the stored document opened first. It must give the same pairs the save
        // wrote, and the session's own line shows the cited quantity as item_q2.
        consignment->openNumber(no);
        ASSERT_TRUE(consignment->recountSoldQuantities().ok());
        EXPECT_EQ(consigned(c.consignment, no), c.expected);
        EXPECT_DOUBLE_EQ(consignment->lines().fieldByName(QStringLiteral("item_q2")).asDouble(), c.citedQuantity);

        // Deleting the citing document gives the quantity back.
        ASSERT_TRUE(citing->remove().ok());
        // After the citing document is removed, the consignment line is back to sold 0 with its
        // full movement.
        EXPECT_EQ(consigned(c.consignment, no), (Quantities{{0, c.onHand}}));
        EXPECT_DOUBLE_EQ(onHand(), c.onHand);
    }
}

// Two clerks save sales citing one consignment line at the same time: the
// sold quantity counts both and stock moves the consigned quantity.
TEST_P(ConsignmentSessionTest, TwoSalesCitingOneConsignmentSavedAtOnceAreBothCounted)
{
    // A consignment out of 10, then two sales of 3 and 2 that cite it. The second sale is typed on
    // its own connection from connectAgain, so the two saves run on separate connections.
    const QString no = saved(quelt::kind::consignOut, QStringLiteral("C001"), {{"", 10}})->number();
    std::unique_ptr<qdb::Connection> other;
    std::unique_ptr<DocumentSession> second;
    quelt::Result secondSaved;
    qtest::whileHeldOpen(
        db(),
        [&] {
            saved(quelt::kind::sale, QStringLiteral("C001"), {{"", 3, no}});
        },
        [&] {
            other = m_db->connectAgain();
            second = typed(*other, quelt::kind::sale, QStringLiteral("C001"), {{"", 2, no}});
        },
        [&] {
            secondSaved = second->save().result;
            // The second session was built on *other and holds it, so it is dropped before that
            // connection.
            second.reset();
            other.reset();
        });
    EXPECT_TRUE(secondSaved.ok()) << secondSaved.message().toStdString();
    // Sold 3 + 2 = 5 leaves stock_num at -10 + 5 = -5. With the sales' -5 added, on hand stays
    // -10.
    EXPECT_EQ(consigned(quelt::kind::consignOut, no), (Quantities{{5, -5}}));
    EXPECT_DOUBLE_EQ(onHand(), -10);
}

TEST_P(ConsignmentSessionTest, ColoursAreKeptApartAndLinesOfOneKeyShareTheCitedQuantityInLineOrder)
{
    // Red 10, blue 5 and blue 3. A blue sale touches only the two blue lines, and the red line
    // stays (0, -10) in every case.
    auto consignment = saved(quelt::kind::consignOut, QStringLiteral("C001"), {{"紅", 10}, {"藍", 5}, {"藍", 3}});
    const QString no = consignment->number();
    struct Case {
        double sold; // of blue
        Quantities expected;
    } cases[] = {
        {6, {{0, -10}, {5, 0}, {1, -2}}},
        {2, {{0, -10}, {2, -3}, {0, -3}}},
        {10, {{0, -10}, {5, 0}, {5, 2}}}, // more than consigned: the rest on the last line
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sold);
        auto sale = saved(quelt::kind::sale, QStringLiteral("C001"), {{"藍", c.sold, no}});
        EXPECT_EQ(consigned(quelt::kind::consignOut, no), c.expected);
        EXPECT_DOUBLE_EQ(onHand(), -18);
        // The recount gives the same split.
        db().exec(QStringLiteral("update stock_item set item_q2 = 0, stock_num = 0 where stock_type = ?"),
                  {quelt::kind::consignOut});
        consignment->openNumber(no);
        ASSERT_TRUE(consignment->recountSoldQuantities().ok());
        EXPECT_EQ(consigned(quelt::kind::consignOut, no), c.expected);
        // The sale is removed, so the next case cites only its own sale.
        ASSERT_TRUE(sale->remove().ok());
    }
}

TEST_P(ConsignmentSessionTest, TheRecountRunsOnlyOnAStoredDocumentWithoutPendingChanges)
{
    auto consignment = saved(quelt::kind::consignOut, QStringLiteral("C001"), {{"", 10}});
    const QString no = consignment->number();
    // The stored sale of 3 is followed by item_q2 reset to 0 and stock_num to -10. A recount that
    // runs shows as the change to (3, -7).
    saved(quelt::kind::sale, QStringLiteral("C001"), {{"", 3, no}});
    db().exec(QStringLiteral("update stock_item set item_q2 = 0, stock_num = -10 where stock_type = ?"),
              {quelt::kind::consignOut});
    consignment->openNumber(no);
    // A posted but unsaved memo edit counts as a pending change, so the recount is refused and the
    // rows stay as they were.
    consignment->lines().edit();
    consignment->lines().fieldByName(QStringLiteral("item_memo")).setValue(QStringLiteral("改"));
    consignment->lines().post();
    EXPECT_FALSE(consignment->recountSoldQuantities().ok());
    EXPECT_EQ(consigned(quelt::kind::consignOut, no), (Quantities{{0, -10}}));

    consignment->cancel();
    ASSERT_TRUE(consignment->recountSoldQuantities().ok());
    EXPECT_EQ(consigned(quelt::kind::consignOut, no), (Quantities{{3, -7}}));

    // A new, unstored document has nothing to recount, so the recount is refused.
    ASSERT_TRUE(consignment->addNew().ok());
    EXPECT_FALSE(consignment->recountSoldQuantities().ok());
}

TEST_P(ConsignmentSessionTest, DeletingTakesTheLinesAndComponents)
{
    auto consignment = saved(quelt::kind::consignIn, QStringLiteral("S001"), {{"", 10}});
    // A component row for the consignment, inserted directly, must go with it when the document is
    // removed.
    exec(QStringLiteral(
             "insert into stock_itembom (comp, stock_type, stock_no, item_no, sn, item_ano, item_name, item_q) "
             "values (?, ?, ?, 'A001', '01', 'B001', '鈕扣', 20)"),
         {kComp, quelt::kind::consignIn, consignment->number()});
    ASSERT_TRUE(consignment->remove().ok());
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_item")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_itembom")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_m")), 0);
    EXPECT_DOUBLE_EQ(onHand(), 0);
}

// Lines are filled in order, each up to its own quantity, and the rest lands on the last line. For
// {5, 3} with 6 cited the result is 5 then 1; for a single line of 4 with 7 cited the one line
// takes all 7; for -2 the first line gets 0 and the last gets -2.
TEST(SpreadCited, TakesEachLineUpToItsQuantityInOrderAndTheRestOnTheLast)
{
    struct Case {
        std::vector<double> quantities;
        double cited;
        std::vector<double> expected;
    } cases[] = {
        {{5, 3}, 6, {5, 1}}, {{5, 3}, 0, {0, 0}},   {{5, 3}, 10, {5, 5}},
        {{4}, 7, {7}},       {{5, 3}, -2, {0, -2}}, // a returned surplus lands on the last line too
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cited);
        EXPECT_EQ(quelt::posting::spreadCited(c.quantities, c.cited), c.expected);
    }
}

QUELT_INSTANTIATE_ENGINES(ConsignmentSessionTest);
