// An assembly's costing without a window: the finished unit cost from its
// components in single precision, and the cost rule over the lines that
// enter stock, on both engines: the worked moving average through a first
// save, an unchanged re-save and a delete, negative stock, the zero
// divisor, a product gone, and the last-cost rule.

#include <gtest/gtest.h>

#include "common/costrule.h"
#include "common/dockind.h"
#include "common/globals.h"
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
        QString error;
        const bool ok = quelt::posting::updateAssemblyCosts(doc, {line}, kStore, QString::fromUtf8(method), &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return ok;
    }
    double productCost()
    {
        return db().scalar(QStringLiteral("select item_cost from item where comp = ? and item_no = 'P001'"), {kComp})
            .toDouble();
    }

    std::unique_ptr<qtest::TestDatabase> m_db;
};

TEST_P(AssemblyCostTest, MovingAverageThroughSaveResaveAndDelete)
{
    stockIn("R1", 10);
    ASSERT_TRUE(post("2", 12, 2));   // first save: (12 x 2 + 10 x 5) / 12
    EXPECT_DOUBLE_EQ(productCost(), 6.166667);
    storeFinished(2, 12);
    ASSERT_TRUE(post("2", 12, 2));   // unchanged re-save: g 12, d_q 2, d_v 24
    EXPECT_DOUBLE_EQ(productCost(), 6.166667);
    ASSERT_TRUE(post("2", 12, 0));   // delete: the average without it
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

QUELT_INSTANTIATE_ENGINES(AssemblyCostTest);
