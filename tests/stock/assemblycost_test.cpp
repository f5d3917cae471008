// An assembly's costing without a window: the finished unit cost from its
// components in single precision, and the cost rule over the lines that
// enter stock, on both engines: the worked moving average through a first
// save, an unchanged re-save and a delete, negative stock, the zero
// divisor, a product gone, and the last-cost rule.

#include <gtest/gtest.h>

#include "common/costrule.h"
#include "common/dockind.h"
#include "common/globals.h"
#include "documents/documentsession.h"
#include "documents/posting.h"
#include "platform/sys/clock.h"
#include "support/builders.h"
#include "support/login.h"
#include "support/testdb.h"

namespace {

const QString kComp = QStringLiteral("測試公司");
const QString kStore = QStringLiteral("總倉");
const QString kParts = QStringLiteral("零件倉");
const QString kNumber = QStringLiteral("A1130517001");

} // namespace

TEST(AssembledUnitCost, ComponentsOverTheFinishedQuantity)
{
    EXPECT_DOUBLE_EQ(*quelt::assembledUnitCost({{6, 3.0}, {2, 5.0}}, 2), 14.0);
    // The sum is held in single precision, the quotient is not rounded.
    EXPECT_DOUBLE_EQ(*quelt::assembledUnitCost({{1, 0.1}}, 3), double(0.1f) / 3);
    EXPECT_FALSE(quelt::assembledUnitCost({{6, 3.0}}, 0));
}

class AssemblyCostTest : public ::testing::TestWithParam<qdb::Engine> {
protected:
    void SetUp() override
    {
        quelt::resetGlobals();
        qsys::setFixedNow(QDateTime(QDate(2024, 5, 17), QTime(9, 0)));
        m_db = std::make_unique<qtest::TestDatabase>(GetParam());
        qtest::logInToTradeGlobals(kComp, kStore);
        qtest::Warehouse(kStore).store(db(), kComp);
        qtest::Warehouse(kParts).store(db(), kComp);
        qtest::Product(QStringLiteral("P001")).cost(5).store(db(), kComp);
    }
    void TearDown() override
    {
        m_db.reset();
        qsys::clearFixedNow();
        quelt::resetGlobals();
    }

    qdb::Connection &db() { return m_db->connection(); }
    /// Stock brought in by an adjustment.
    void stockIn(const char *number, double quantity)
    {
        using qtest::Line;
        ASSERT_TRUE(qtest::Document(quelt::kind::stockAdjustment, QString::fromUtf8(number))
                        .line(Line(QStringLiteral("P001"), quantity, 0).movement(quantity))
                        .store(db(), kComp));
    }
    /// The assembly's finished line as a save writes it.
    void storeFinished(double quantity, double cost)
    {
        using qtest::Line;
        ASSERT_TRUE(qtest::Document(quelt::kind::assembly, kNumber)
                        .line(Line(QStringLiteral("P001"), quantity, 0).cost(cost).movement(quantity))
                        .store(db(), kComp));
    }
    bool post(const char *method, double cost, double stockNum, const QString &item = QStringLiteral("P001"))
    {
        const quelt::posting::Posted doc{db(), kComp, *quelt::findDocKind(quelt::kind::assembly), kNumber};
        quelt::posting::PostingLine line;
        line.itemNo = item;
        line.cost = cost;
        line.stockNum = stockNum;
        line.quantity = stockNum;
        const quelt::Result done = quelt::posting::updateAssemblyCosts(doc, {line}, kStore, QString::fromUtf8(method));
        EXPECT_TRUE(done.message().isEmpty()) << done.message().toStdString();
        return done.ok();
    }
    double productCost()
    {
        return db()
            .scalar(QStringLiteral("select item_cost from item where comp = ? and item_no = 'P001'"), {kComp})
            .toDouble();
    }

    std::unique_ptr<qtest::TestDatabase> m_db;
};

TEST_P(AssemblyCostTest, MovingAverageThroughSaveResaveAndDelete)
{
    stockIn("R1", 10);
    ASSERT_TRUE(post("2", 12, 2)); // first save: (12 x 2 + 10 x 5) / 12
    EXPECT_DOUBLE_EQ(productCost(), 6.166667);
    storeFinished(2, 12);
    ASSERT_TRUE(post("2", 12, 2)); // unchanged re-save: g 12, d_q 2, d_v 24
    EXPECT_DOUBLE_EQ(productCost(), 6.166667);
    ASSERT_TRUE(post("2", 12, 0)); // delete: the average without it
    EXPECT_DOUBLE_EQ(productCost(), 5.0);
}

TEST_P(AssemblyCostTest, NegativeStockCountsAsNothing)
{
    stockIn("R1", -4);
    ASSERT_TRUE(post("2", 12, 2));
    EXPECT_DOUBLE_EQ(productCost(), 12.0);
}

TEST_P(AssemblyCostTest, NoStockToDivideByKeepsTheCost)
{
    // The only document that brought the product in, deleted.
    storeFinished(2, 12);
    ASSERT_TRUE(post("2", 12, 0));
    EXPECT_DOUBLE_EQ(productCost(), 5.0);
}

TEST_P(AssemblyCostTest, LastCostRuleAndOtherRules)
{
    struct Case {
        const char *method;
        double expected;
    };
    const Case cases[] = {{"1", 12.5}, {"", 5.0}, {"3", 5.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.method);
        ASSERT_TRUE(db().exec(QStringLiteral("update item set item_cost = 5 where comp = ?"), {kComp}));
        ASSERT_TRUE(post(c.method, 12.5, 2));
        EXPECT_DOUBLE_EQ(productCost(), c.expected);
    }
}

TEST_P(AssemblyCostTest, AProductGoneIsSkipped)
{
    for (const char *method : {"1", "2"}) {
        SCOPED_TRACE(method);
        EXPECT_TRUE(post(method, 12, 2, QStringLiteral("GONE")));
    }
    EXPECT_DOUBLE_EQ(productCost(), 5.0);
}

// Through the session: two finished P001 pieces from A x 6 at 3 and B x 2
// at 5, the rows each kind writes in each warehouse, and the cost.
TEST_P(AssemblyCostTest, SessionWritesSignedRowsAndTheFinishedCost)
{
    for (const char *item : {"A", "B"})
        qtest::Product(QString::fromUtf8(item)).cost(1).store(db(), kComp);
    main_cost_method = QStringLiteral("1");
    struct Case {
        QString kind;
        int sign;
    };
    for (const Case &c : {Case{quelt::kind::assembly, +1}, Case{quelt::kind::disassembly, -1}}) {
        SCOPED_TRACE(c.kind.toStdString());
        auto s = std::make_unique<quelt::DocumentSession>(db(), *quelt::findDocKind(c.kind));
        ASSERT_TRUE(s->addNew().ok());
        s->header().fieldByName(QStringLiteral("stock_store")).setValue(kStore);
        auto line = [&s](const char *item, const QString &indus, double q, double cost) {
            qdb::Dataset &lines = indus == quelt::kind::finishedLine ? s->lines() : s->partLines();
            ASSERT_TRUE(lines.append());
            lines.fieldByName(QStringLiteral("item_no")).setValue(QString::fromUtf8(item));
            lines.fieldByName(QStringLiteral("indus_no")).setValue(indus);
            lines.fieldByName(QStringLiteral("item_q")).setValue(q);
            lines.fieldByName(QStringLiteral("item_cost")).setValue(cost);
            ASSERT_TRUE(lines.post());
        };
        line("P001", quelt::kind::finishedLine, 2, 0);
        line("A", QStringLiteral("P001"), 6, 3);
        line("B", QStringLiteral("P001"), 2, 5);
        EXPECT_EQ(s->save().result.message(), QStringLiteral("零件倉庫不可以為空!"));
        s->header().fieldByName(QStringLiteral("stock_store1")).setValue(kParts);
        const auto saved = s->save();
        ASSERT_TRUE(saved.result.ok()) << saved.result.message().toStdString();
        auto moved = [this, &c](const char *item, const QString &store) {
            return db()
                .scalar(QStringLiteral("select sum(stock_num) from stock_item where comp = ? and stock_type = ? "
                                       "and item_no = ? and stock_store = ?"),
                        {kComp, c.kind, QString::fromUtf8(item), store})
                .toDouble();
        };
        EXPECT_EQ(moved("P001", kStore), 2 * c.sign);
        EXPECT_EQ(moved("A", kParts), -6 * c.sign);
        EXPECT_EQ(moved("B", kParts), -2 * c.sign);
        // Components numbered apart from the finished lines.
        EXPECT_EQ(db().scalar(QStringLiteral("select stock_sn from stock_item where comp = ? and stock_type = ? "
                                             "and item_no = 'B'"),
                              {kComp, c.kind})
                      .toString(),
                  QStringLiteral("02"));
    }
    // The assembly gave P001 its unit cost (6 x 3 + 2 x 5) / 2 under rule "1";
    // the disassembly's entering components took theirs.
    EXPECT_DOUBLE_EQ(productCost(), 14.0);
    EXPECT_DOUBLE_EQ(
        db().scalar(QStringLiteral("select item_cost from item where comp = ? and item_no = 'A'"), {kComp}).toDouble(),
        3.0);
}

QUELT_INSTANTIATE_ENGINES(AssemblyCostTest);

// A session holding an assembly or disassembly with its lines: finished
// (product, quantity) each followed by its components (product, quantity, cost).
class AssemblySessionTest : public AssemblyCostTest {
protected:
    struct Part {
        const char *item;
        double quantity;
        double cost;
    };
    std::unique_ptr<quelt::DocumentSession> start(const QString &kind)
    {
        auto s = std::make_unique<quelt::DocumentSession>(db(), *quelt::findDocKind(kind));
        EXPECT_TRUE(s->addNew().ok());
        s->header().fieldByName(QStringLiteral("stock_store")).setValue(kStore);
        s->header().fieldByName(QStringLiteral("stock_store1")).setValue(kParts);
        return s;
    }
    static void add(quelt::DocumentSession &s, const char *finished, double quantity, std::initializer_list<Part> parts)
    {
        auto put = [](qdb::Dataset &rows, const char *item, double q, double cost) {
            ASSERT_TRUE(rows.append());
            rows.fieldByName(QStringLiteral("item_no")).setValue(QString::fromUtf8(item));
            rows.fieldByName(QStringLiteral("item_q")).setValue(q);
            rows.fieldByName(QStringLiteral("item_cost")).setValue(cost);
            ASSERT_TRUE(rows.post());
        };
        put(s.lines(), finished, quantity, 0);
        for (const Part &p : parts) {
            put(s.partLines(), p.item, p.quantity, p.cost);
            ASSERT_TRUE(s.partLines().edit());
            s.partLines().fieldByName(QStringLiteral("indus_no")).setValue(QString::fromUtf8(finished));
            ASSERT_TRUE(s.partLines().post());
        }
    }
    double costOf(const char *item)
    {
        return db()
            .scalar(QStringLiteral("select item_cost from item where comp = ? and item_no = ?"),
                    {kComp, QString::fromUtf8(item)})
            .toDouble();
    }
    int rowsOf(const QString &kind)
    {
        return db()
            .scalar(QStringLiteral("select count(*) from stock_item where comp = ? and stock_type = ?"), {kComp, kind})
            .toInt();
    }
    void SetUp() override
    {
        AssemblyCostTest::SetUp();
        qtest::Product(QStringLiteral("A")).cost(3).store(db(), kComp);
        qtest::Product(QStringLiteral("B")).cost(5).store(db(), kComp);
        qtest::Product(QStringLiteral("P002")).cost(1).store(db(), kComp);
    }
};

// The worked average through the session: 2 pieces at 12 over 10 at 5,
// saved, saved again unchanged, deleted. A disassembly's entering
// components at their master cost leave the average where it was.
TEST_P(AssemblySessionTest, MovingAverageOnSaveResaveAndDelete)
{
    main_cost_method = QStringLiteral("2");
    stockIn("R1", 10);
    auto s = start(quelt::kind::assembly);
    add(*s, "P001", 2, {{"A", 4, 6}}); // 24 / 2 = 12 a piece
    for (const double expected : {6.166667, 6.166667}) {
        const auto saved = s->save();
        ASSERT_TRUE(saved.result.ok()) << saved.result.message().toStdString();
        EXPECT_DOUBLE_EQ(costOf("P001"), expected);
    }
    EXPECT_DOUBLE_EQ(costOf("A"), 3.0); // what leaves keeps its cost
    ASSERT_TRUE(s->remove().ok());
    EXPECT_DOUBLE_EQ(costOf("P001"), 5.0);
    EXPECT_EQ(rowsOf(quelt::kind::assembly), 0);

    auto d = start(quelt::kind::disassembly);
    add(*d, "P001", 1, {{"A", 2, 3}});
    ASSERT_TRUE(d->save().result.ok());
    EXPECT_DOUBLE_EQ(costOf("A"), 3.0);
}

// Each finished line costs what its own components cost; a line set to 0
// goes at the save; rule "1" on save and re-save.
TEST_P(AssemblySessionTest, EachFinishedLineFromItsOwnComponents)
{
    main_cost_method = QStringLiteral("1");
    auto s = start(quelt::kind::assembly);
    add(*s, "P001", 1, {{"A", 2, 3}});
    add(*s, "P002", 2, {{"B", 4, 5}, {"A", 1, 0}});
    s->partLines().last();
    s->partLines().edit();
    s->partLines().fieldByName(QStringLiteral("item_q")).setValue(0.0);
    ASSERT_TRUE(s->save().result.ok());
    EXPECT_DOUBLE_EQ(costOf("P001"), 6.0);
    EXPECT_DOUBLE_EQ(costOf("P002"), 10.0);
    EXPECT_EQ(rowsOf(quelt::kind::assembly), 4); // the component of quantity 0 is gone
    ASSERT_TRUE(db().exec(QStringLiteral("update item set item_cost = 1 where comp = ?"), {kComp}));
    ASSERT_TRUE(s->save().result.ok());
    EXPECT_DOUBLE_EQ(costOf("P002"), 10.0);
}

// A save or delete failing at its last step leaves stock and costs as they were.
TEST_P(AssemblySessionTest, AFailedSaveOrDeleteChangesNoCost)
{
    main_cost_method = QStringLiteral("2");
    stockIn("R1", 10);
    auto s = start(quelt::kind::assembly);
    add(*s, "P001", 2, {{"A", 4, 6}});
    s->afterWrite = [] { return quelt::Result::refused(QStringLiteral("forced")); };
    EXPECT_EQ(s->save().result.message(), QStringLiteral("forced"));
    EXPECT_DOUBLE_EQ(costOf("P001"), 5.0);
    EXPECT_EQ(rowsOf(quelt::kind::assembly), 0);
    s->afterWrite = nullptr;
    ASSERT_TRUE(s->save().result.ok());
    s->afterWrite = [] { return quelt::Result::refused(QStringLiteral("forced")); };
    EXPECT_FALSE(s->remove().ok());
    EXPECT_DOUBLE_EQ(costOf("P001"), 6.166667);
    EXPECT_EQ(rowsOf(quelt::kind::assembly), 2);
}

QUELT_INSTANTIATE_ENGINES(AssemblySessionTest);
