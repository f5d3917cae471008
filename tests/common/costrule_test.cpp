/*
 * Checks how purchaseCost picks a product's new cost for each costing method, and how
 * readCostInputs gathers that cost's inputs from stored lines. The table test feeds in stock on
 * hand, the saved document's quantity and value, and the current cost. Method 2 averages these
 * inputs, method 1 takes the rounded price, and method 3 or an empty stock leave the cost as it is
 * (nullopt). The database test stores lines of several kinds and companies, then checks which of
 * them count toward on-hand stock and toward the document.
 */
#include <gtest/gtest.h>

#include "common/costrule.h"
#include "support/builders.h"
#include "support/testdb.h"

using namespace quelt;

TEST(CostRule, ByMethod)
{
    struct Case {
        const char *name;
        const char *method;
        double price, stockNum;
        CostInputs in;
        const char *fmt;
        std::optional<double> cost;
    };
    // Method 2 traced: 100 at 10 plus 50 at 13 gives (1000 + 650) / 150 = 11. Saving that receipt
    // again first takes its 50 and 650 back out, (150 x 11 - 650) / 100 = 10, then adds them again
    // for 11. Negative stock counts as 0, so 50 at 13 gives 13. The two-decimal case is (2 x 10.5
    // + 10) / 3 = 10.33.
    const Case cases[] = {
        {"last price", "1", 12.345, 5, {}, "%.2f", 12.35},
        {"100 at 10 plus 50 at 13", "2", 13, 50, {100, 0, 0, 10}, "%.0f", 11},
        {"the same receipt saved again", "2", 13, 50, {150, 50, 650, 11}, "%.0f", 11},
        {"negative stock counts as none", "2", 13, 50, {-20, 0, 0, 10}, "%.0f", 13},
        {"receipt deleted (quantity 0)", "2", 13, 0, {150, 50, 650, 11}, "%.0f", 10},
        {"nothing left: cost stays", "2", 13, 0, {50, 50, 650, 13}, "%.0f", std::nullopt},
        {"return beyond stock: cost stays", "2", 13, -80, {50, 0, 0, 10}, "%.0f", std::nullopt},
        {"other method", "3", 13, 50, {100, 0, 0, 10}, "%.0f", std::nullopt},
        {"average as a 32-bit float", "2", 1000000.3333, 1, {0, 0, 0, 0}, "%.4f", 1000000.3125},
        {"two decimals", "2", 10, 1, {2, 0, 0, 10.5}, "%.2f", 10.33},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // nullopt means the product's cost is left unchanged.
        EXPECT_EQ(purchaseCost(QString::fromLatin1(c.method), c.price, c.stockNum, c.in, QString::fromLatin1(c.fmt)),
                  c.cost);
    }
}

class CostRuleDb : public ::testing::TestWithParam<qdb::Engine> {};
QUELT_INSTANTIATE_ENGINES(CostRuleDb);

TEST_P(CostRuleDb, InputsLeaveOtherKindsOut)
{
    qtest::TestDatabase db(GetParam());
    qdb::Connection &c = db.connection();
    const QString comp = QStringLiteral("範例公司");
    qtest::Product(QStringLiteral("A001")).cost(10).store(c, comp);
    auto line = [&](const QString &company, const QString &kind, const QString &number, double quantity, double price) {
        qtest::Document(kind, number).line(QStringLiteral("A001"), quantity, price).storeLines(c, company);
    };
    // On hand comes out as 100 + 50 - 30 = 120: the sale counts against stock, while the other
    // company's 500 does not count.
    line(comp, QStringLiteral("進貨"), QStringLiteral("R1"), 100, 10);
    line(comp, QStringLiteral("進貨"), QStringLiteral("R2"), 50, 13);
    line(comp, QStringLiteral("銷貨"), QStringLiteral("R2"), 30, 20); // same number, a sale: -30
    line(QStringLiteral("別家公司"), QStringLiteral("進貨"), QStringLiteral("R2"), 500, 1);

    // Only the R2 purchase line counts toward the document: 50 at 13 makes 650. The sale with the
    // same number is another kind.
    const DocumentMovements saved = readDocumentMovements(c, comp, QStringLiteral("進貨"), QStringLiteral("R2"));
    const auto in = readCostInputs(c, comp, QStringLiteral("A001"), saved);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->onHand, 120);
    EXPECT_EQ(in->docQty, 50);
    EXPECT_EQ(in->docValue, 650);
    EXPECT_EQ(in->currentCost, 10);
    // An unknown product gives no inputs at all.
    EXPECT_FALSE(readCostInputs(c, comp, QStringLiteral("B999"), saved));

    // A document with no lines still gives inputs, with zero quantity and zero value.
    const auto none = readCostInputs(c, comp, QStringLiteral("A001"),
                                     readDocumentMovements(c, comp, QStringLiteral("進貨"), QStringLiteral("R9")));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->docQty, 0);
    EXPECT_EQ(none->docValue, 0);
}
