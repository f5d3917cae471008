/*
 * Tests price proposal and line filling without a database. proposePrice picks a price source from
 * history, level, list, promotion or cost according to the document kind, price order, party and
 * rate. applyProduct then copies a product and a proposal into a line with signed quantities and
 * amounts. The tests build a fixed ProductRow, derive a PriceRule and LineRules from a DocKind,
 * and compare the results case by case.
 */
#include <gtest/gtest.h>

#include "common/dockind.h"
#include "common/numfmt.h"
#include "common/pricing.h"

using namespace quelt;

namespace {

// Same figures as the database fixture: list 120, levels 110/100/90/80, cost 60, promotion 70.
// Only the promotion flag varies.
ProductRow product(bool promotion = false)
{
    ProductRow p;
    p.item_no = QStringLiteral("A001");
    p.item_name = QStringLiteral("產品一");
    p.item_ps = QStringLiteral("個");
    p.item_p0 = 120;
    p.item_p1 = 110;
    p.item_p2 = 100;
    p.item_p3 = 90;
    p.item_p4 = 80;
    p.item_cost = 60;
    p.item_pt = 70;
    p.promotion = promotion;
    return p;
}

} // namespace

TEST(Pricing, SourceOrder)
{
    const std::optional<HistoryPrice> none;
    struct Case {
        const char *name;
        QString kind;
        const char *priceOrder;
        const char *party;
        const char *level;
        std::optional<HistoryPrice> history;
        bool promotion;
        double rate;
        const char *priceFmt;
        std::optional<double> price;
        PriceSource source;
        std::optional<double> listPrice;
    };
    // Foreign prices are divided by the document rate: history 100 at rate 1 into rate 30 gives
    // 3.33 with "%.2f", and list 120 / 30 = 4. History 3.5 at rate 30 into rate 1 gives 105.
    const Case cases[] = {
        {"last price to the customer", kind::sale, "1", "C001", "2", HistoryPrice{100, 1}, false, 1, "%.2f", 100,
         PriceSource::History, 120},
        {"last price into a currency of rate 30", kind::sale, "1", "C001", "2", HistoryPrice{100, 1}, false, 30, "%.2f",
         3.33, PriceSource::History, 4},
        {"last price from a foreign document", kind::sale, "1", "C001", "", HistoryPrice{3.5, 30}, false, 1, "%.0f",
         105, PriceSource::History, 120},
        {"walk-in customer gets the level price", kind::sale, "1", "000", "1", HistoryPrice{100, 1}, false, 1, "%.0f",
         110, PriceSource::Level, 120},
        {"no history, no level: list price", kind::sale, "1", "C001", "", none, false, 1, "%.0f", 120,
         PriceSource::List, 120},
        {"level 4", kind::sale, "1", "C001", "4", none, false, 1, "%.0f", 80, PriceSource::Level, 120},
        {"unknown level keeps the list price", kind::sale, "1", "C001", "5", none, false, 1, "%.0f", 120,
         PriceSource::List, 120},
        {"level price in a foreign currency", kind::saleReturn, "1", "C001", "2", none, false, 30, "%.2f", 3.33,
         PriceSource::Level, 4},
        {"promotion beats history on sales", kind::sale, "1", "C001", "2", HistoryPrice{100, 1}, true, 1, "%.0f", 70,
         PriceSource::Promotion, 120},
        {"promotion on sales returns", kind::saleReturn, "1", "C001", "", none, true, 1, "%.0f", 70,
         PriceSource::Promotion, 120},
        {"promotion in a foreign currency", kind::sale, "1", "C001", "", none, true, 30, "%.2f", 2.33,
         PriceSource::Promotion, 4},
        {"no promotion on purchases", kind::purchase, "1", "S001", "", HistoryPrice{65, 1}, true, 1, "%.0f", 65,
         PriceSource::History, 120},
        {"purchase without history: cost", kind::purchase, "1", "S001", "", none, true, 1, "%.0f", 60,
         PriceSource::Cost, 120},
        {"purchase return cost in a foreign currency", kind::purchaseReturn, "1", "S001", "", none, false, 30, "%.2f",
         2, PriceSource::Cost, 4},
        {"price order 2 ignores history", kind::sale, "2", "C001", "3", HistoryPrice{100, 1}, false, 1, "%.0f", 90,
         PriceSource::Level, 120},
        {"price order 2 purchase", kind::purchase, "2", "S001", "", HistoryPrice{100, 1}, false, 1, "%.0f", 60,
         PriceSource::Cost, 120},
        {"other price order: no price", kind::sale, "3", "C001", "1", HistoryPrice{100, 1}, false, 1, "%.0f",
         std::nullopt, PriceSource::None, 120},
        {"other price order, promotion still", kind::sale, "3", "C001", "1", none, true, 1, "%.0f", 70,
         PriceSource::Promotion, 120},
        {"rate 0 proposes nothing", kind::sale, "1", "C001", "1", HistoryPrice{100, 1}, true, 0, "%.0f", std::nullopt,
         PriceSource::None, std::nullopt},
        {"negative rate proposes nothing", kind::purchase, "1", "S001", "", none, false, -1, "%.0f", std::nullopt,
         PriceSource::None, std::nullopt},
        // other families
        {"quotation: history for the walk-in too, unrounded", kind::quotation, "2", "000", "1", HistoryPrice{100, 1},
         true, 4, "%.0f", 25, PriceSource::History, 30},
        {"customer order promotion", kind::customerOrder, "1", "C001", "", HistoryPrice{100, 1}, true, 1, "%.0f", 70,
         PriceSource::Promotion, 120},
        {"purchase order without history: cost", kind::purchaseOrder, "1", "S001", "", none, false, 8, "%.0f", 7.5,
         PriceSource::Cost, 15},
        {"consignment in: promotion wins", kind::consignIn, "1", "S001", "", HistoryPrice{65, 1}, true, 1, "%.0f", 70,
         PriceSource::Promotion, 120},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const DocKind *k = findDocKind(c.kind);
        ASSERT_NE(k, nullptr);
        const PriceRule rule = PriceRule::forKind(*k, QString::fromLatin1(c.priceOrder));
        const PriceProposal p =
            proposePrice(product(c.promotion), c.history, rule, c.rate, QString::fromLatin1(c.party),
                         QString::fromLatin1(c.level), QString::fromLatin1(c.priceFmt));
        EXPECT_EQ(p.item_p, c.price);
        EXPECT_EQ(p.source, c.source);
        EXPECT_EQ(p.listPrice, c.listPrice);
    }
}

TEST(Pricing, EmptyPriceOrderMeansHistoryFirst)
{
    // An empty price order is normalised to "1", history first.
    const PriceRule rule = PriceRule::forKind(*findDocKind(kind::sale), QString());
    EXPECT_EQ(rule.priceOrder, QStringLiteral("1"));
}

TEST(Pricing, ApplyProductFillsTheLine)
{
    struct Case {
        QString kind;
        double price;
        double stockNum, stockAcct, cost;
    };
    // Sales move stock out (−1) with a positive amount, and returns reverse both signs. Purchases
    // take the proposed price as the line cost (55), while sales keep the product cost (60).
    const Case cases[] = {
        {kind::sale, 100, -1, 100, 60},
        {kind::saleReturn, 100, 1, -100, 60},
        {kind::purchase, 55, 1, 55, 55},
        {kind::purchaseReturn, 55, -1, -55, 55},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        const DocKind &k = *findDocKind(c.kind);
        const LineRules rules =
            LineRules::forKind(k, QStringLiteral("%.0f"), QStringLiteral("%.0f"), QStringLiteral("%.0f"));
        const PriceRule rule = PriceRule::forKind(k, QStringLiteral("1"));
        PriceProposal proposal;
        proposal.item_p = c.price;
        proposal.listPrice = 120;
        LineValues line;
        // A colour left on the line from before must be cleared to an empty, non-null string when
        // a product is applied.
        line.item_sp = QStringLiteral("RD");
        applyProduct(line, rules, rule, product(), proposal);
        EXPECT_EQ(line.item_no, QStringLiteral("A001"));
        EXPECT_EQ(line.item_name, QStringLiteral("產品一"));
        EXPECT_EQ(line.item_ps, QStringLiteral("個"));
        EXPECT_EQ(line.listPrice, 120);
        EXPECT_EQ(*line.item_q, 1);
        EXPECT_EQ(*line.item_s, c.price);
        // Discount is price as a percentage of list, e.g. 100 / 120 × 100 = 83.33, which half-even
        // rounding turns into 83.
        EXPECT_EQ(line.item_dis, roundHalfEven(c.price / 120 * 100));
        EXPECT_EQ(line.stock_num, c.stockNum);
        EXPECT_EQ(line.stock_acct, c.stockAcct);
        EXPECT_EQ(line.item_cost, c.cost);
        EXPECT_TRUE(line.item_sp.isEmpty());
        EXPECT_FALSE(line.item_sp.isNull());
    }
}

TEST(Pricing, SignedMoneyFollowsTheAmountAfterEntry)
{
    // A price rounded to a whole number here (12 for 12.5) would contradict
    // the amount of 13.
    const DocKind &k = *findDocKind(kind::sale);
    // The three formats differ so that the amount's rounding can be told apart from the price's.
    const LineRules rules =
        LineRules::forKind(k, QStringLiteral("%.0f"), QStringLiteral("%.1f"), QStringLiteral("%.0f"));
    PriceProposal proposal;
    proposal.item_p = 12.5;
    proposal.listPrice = 12.5;
    LineValues line;
    applyProduct(line, rules, PriceRule::forKind(k, QStringLiteral("1")), product(), proposal);
    // The amount 12.5 rounds to 13, and stock_acct is taken from that rounded amount, not
    // recomputed from the price.
    EXPECT_EQ(*line.item_s, 13);
    EXPECT_EQ(line.stock_acct, 13);
}

TEST(Pricing, NoPriceLeavesTheLineUnpriced)
{
    const DocKind &k = *findDocKind(kind::sale);
    const LineRules rules =
        LineRules::forKind(k, QStringLiteral("%.0f"), QStringLiteral("%.0f"), QStringLiteral("%.0f"));
    // A default proposal has no item_p, which is what an unusable rate produces.
    PriceProposal proposal; // rate unusable: nothing proposed
    LineValues line;
    applyProduct(line, rules, PriceRule::forKind(k, QStringLiteral("1")), product(), proposal);
    EXPECT_FALSE(line.item_p);
    EXPECT_FALSE(line.item_s);
    // Without a price, listPrice stays 0 and price and amount stay empty, but the quantity still
    // defaults to 1.
    EXPECT_EQ(line.listPrice, 0);
    EXPECT_EQ(*line.item_q, 1);
}
