/*
 * Tests the database look-ups behind line pricing and stock against each engine that
 * QUELT_INSTANTIATE_ENGINES lists: product rows, a party's last price, the combined line-product
 * read, bins, stock on hand, company divisors, currency rates, and the query plans of the line
 * queries. The fixture seeds product A001 for the test company and a second A001 under another
 * company, so each look-up must filter by company. The helper line() writes one-line documents,
 * and the tests then read them back through the pricing functions. Results are compared with
 * numbers worked out from the seeded rows.
 */
#include <gtest/gtest.h>

#include "common/documenttotals.h"
#include "common/dockind.h"
#include "common/pricing.h"
#include "support/builders.h"
#include "support/testdb.h"

using namespace quelt;

namespace {

const QString comp = QStringLiteral("範例公司");

} // namespace

class LineLookups : public ::testing::TestWithParam<qdb::Engine> {
protected:
    void SetUp() override
    {
        // Each run gets its own database for the engine under test; conn points into it and is
        // valid only while db lives.
        db = std::make_unique<qtest::TestDatabase>(GetParam());
        conn = &db->connection();
        // List price 120, levels 1 to 4 at 110/100/90/80, promotion 70 and cost 60 are the figures
        // the expectations below are worked from.
        qtest::Product(QStringLiteral("A001"))
            .name(QStringLiteral("產品一"))
            .listPrice(120)
            .levelPrices({110, 100, 90, 80})
            .promotion(70)
            .cost(60)
            .colours({QStringLiteral("RD")})
            .store(*conn, comp);
        // The same product number under another company at 999: any look-up that forgets the
        // company filter would return this row.
        qtest::Product(QStringLiteral("A001"))
            .name(QStringLiteral("別家"))
            .listPrice(999)
            .store(*conn, QStringLiteral("別家公司"));
    }
    void exec(const QString &sql, const QVariantList &values = {})
    {
        // The failure message carries both the driver error and the SQL, so a failing statement
        // can be told apart from the others.
        ASSERT_TRUE(conn->exec(sql, values)) << conn->lastError().toStdString() << " " << sql.toStdString();
    }
    // Stores a one-line document: quantity 1 at price, stock movement stockNum, and rate written
    // into item_cash1, the column read back as the history rate.
    void line(const QString &kind, const QString &no, const QString &party, const QString &item, double price,
              const QVariant &rate, const QString &store, double stockNum, const QString &company = comp)
    {
        qtest::Document(kind, no)
            .party(party)
            .warehouse(store)
            .line(qtest::Line(item, 1, price).movement(stockNum).set(QStringLiteral("item_cash1"), rate))
            .storeLines(*conn, company);
    }

    std::unique_ptr<qtest::TestDatabase> db;
    qdb::Connection *conn = nullptr;
};
QUELT_INSTANTIATE_ENGINES(LineLookups);

TEST_P(LineLookups, Product)
{
    auto p = readProduct(*conn, comp, QStringLiteral("A001"));
    ASSERT_TRUE(p) << p.message().toStdString();
    ASSERT_TRUE(p->found);
    EXPECT_EQ(p->row.item_name, QStringLiteral("產品一"));
    // The unit is not set in SetUp, so this checks the value a product gets when none is given.
    EXPECT_EQ(p->row.item_ps, QStringLiteral("個"));
    EXPECT_EQ(p->row.item_p0, 120);
    EXPECT_EQ(p->row.item_p3, 90);
    EXPECT_EQ(p->row.item_cost, 60);
    EXPECT_EQ(p->row.item_pt, 70);
    EXPECT_TRUE(p->row.promotion);
    // One colour (RD) was stored and no sizes, so the counts are 1 and 0.
    EXPECT_EQ(p->row.colours, 1);
    EXPECT_EQ(p->row.sizes, 0);

    // An unknown number is not an error: the read succeeds with found false.
    p = readProduct(*conn, comp, QStringLiteral("B999"));
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->found);
    EXPECT_EQ(unknownProductNotice().text, QStringLiteral("產品編號錯誤!"));

    // productCost reports an unknown product as nullopt rather than 0.
    EXPECT_EQ(productCost(*conn, comp, QStringLiteral("A001")), std::optional<double>(60));
    EXPECT_EQ(productCost(*conn, comp, QStringLiteral("B999")), std::nullopt);
}

TEST_P(LineLookups, HistoryIsThePartysLatestLineOfTheKind)
{
    const QString sale = QStringLiteral("銷貨");
    // Party C001 has two sales, R950310001 at 90 (rate 1) and R950311002 at 3.5 (rate 30). The
    // later sales return, the other party's sale and the other company's sale must all be passed
    // over.
    line(sale, QStringLiteral("R950310001"), QStringLiteral("C001"), QStringLiteral("A001"), 90, QStringLiteral("1"),
         QStringLiteral("S1"), -1);
    line(sale, QStringLiteral("R950311002"), QStringLiteral("C001"), QStringLiteral("A001"), 3.5, QStringLiteral("30"),
         QStringLiteral("S1"), -1);
    line(sale, QStringLiteral("R950312001"), QStringLiteral("C002"), QStringLiteral("A001"), 50, QStringLiteral("1"),
         QStringLiteral("S1"), -1);
    line(QStringLiteral("銷貨退回"), QStringLiteral("R950313001"), QStringLiteral("C001"), QStringLiteral("A001"), 40,
         QStringLiteral("1"), QStringLiteral("S1"), 1);
    line(sale, QStringLiteral("R950314001"), QStringLiteral("C001"), QStringLiteral("A001"), 10, QStringLiteral("1"),
         QStringLiteral("S1"), -1, QStringLiteral("別家公司"));

    // R950311002 is the highest number among C001's sales in this company, so its 3.5 and rate 30
    // come back.
    const auto h = readHistoryPrice(*conn, comp, sale, QStringLiteral("C001"), QStringLiteral("A001"));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->item_p, 3.5);
    EXPECT_EQ(h->rate, 30);
    // A party with no lines of the kind gets an empty optional.
    EXPECT_FALSE(readHistoryPrice(*conn, comp, sale, QStringLiteral("C003"), QStringLiteral("A001")));

    // the whole chain: a customer with history, a document in a currency of rate 30
    const DocKind &k = *findDocKind(sale);
    const auto product = readProduct(*conn, comp, QStringLiteral("A001"));
    PriceRule rule = PriceRule::forKind(k, QStringLiteral("1"));
    // Promotion is switched off because on sales it would beat history (see pricing_test), hiding
    // the history source.
    rule.promotion = false;
    // Document rate 30 and history rate 30: 3.5 × 30 / 30 = 3.5, so the history price passes
    // through unchanged.
    const PriceProposal p =
        proposePrice(product->row, h, rule, 30, QStringLiteral("C001"), QStringLiteral("2"), QStringLiteral("%.2f"));
    EXPECT_EQ(p.item_p, std::optional<double>(3.5));
    EXPECT_EQ(p.source, PriceSource::History);

    // two lines of the product in the latest document: the first line counts
    for (const auto &[sn, price] : {std::pair{2, 7.0}, std::pair{1, 6.0}})
        qtest::Document(sale, QStringLiteral("R950314009"))
            .party(QStringLiteral("C001"))
            .firstLine(sn)
            .line(QStringLiteral("A001"), 1, price)
            .storeLines(*conn, comp);
    // Both lines share document R950314009, the latest number. Line sn 1 at 6 wins over sn 2 at 7
    // even though sn 2 was stored first, so the order is by line number, not insertion.
    EXPECT_EQ(readHistoryPrice(*conn, comp, sale, QStringLiteral("C001"), QStringLiteral("A001"))->item_p, 6);

    // a line whose rate is missing cannot be converted: master prices apply
    line(sale, QStringLiteral("R950315001"), QStringLiteral("C001"), QStringLiteral("A001"), 5, QString(),
         QStringLiteral("S1"), -1);
    // The newest line now has no rate, and the look-up returns nothing rather than falling back to
    // R950314009's usable price.
    EXPECT_FALSE(readHistoryPrice(*conn, comp, sale, QStringLiteral("C001"), QStringLiteral("A001")));
}

// A typed product's one statement reads what the separate look-ups read,
// for each party, kind and warehouse asked.
TEST_P(LineLookups, LineProductReadsWhatTheSeparateLookupsRead)
{
    // Bin S1 has an area and item_stock 4, which readBin reports as safety. Bin S3 has an area but
    // no safety, and S2 has no row at all.
    exec(QStringLiteral("insert into item_store (comp, item_no, store_no, area, item_stock) "
                        "values (?, 'A001', 'S1', 'A-01', 4)"),
         {comp});
    exec(QStringLiteral("insert into item_store (comp, item_no, store_no, area) values (?, 'A001', 'S3', 'C-03')"),
         {comp});
    const QString sale = QStringLiteral("銷貨");
    line(sale, QStringLiteral("R950310001"), QStringLiteral("C001"), QStringLiteral("A001"), 90, QStringLiteral("1"),
         QStringLiteral("S1"), -1);
    line(sale, QStringLiteral("R950311002"), QStringLiteral("C001"), QStringLiteral("A001"), 3.5, QStringLiteral("30"),
         QStringLiteral("S1"), -1);
    line(sale, QStringLiteral("R950312001"), QStringLiteral("C002"), QStringLiteral("A001"), 5, QString(),
         QStringLiteral("S1"), -1);
    line(sale, QStringLiteral("R950314001"), QStringLiteral("C001"), QStringLiteral("A001"), 10, QStringLiteral("1"),
         QStringLiteral("S1"), -1, QStringLiteral("別家公司"));

    struct Case {
        const char *name;
        const char *item;
        std::optional<QString> party, store;
    };
    const Case cases[] = {
        {"party with history, bin with safety", "A001", QStringLiteral("C001"), QStringLiteral("S1")},
        {"party whose line has no rate", "A001", QStringLiteral("C002"), QStringLiteral("S1")},
        {"party without history, no bin", "A001", QStringLiteral("C003"), QStringLiteral("S2")},
        {"bin without safety", "A001", QStringLiteral("C001"), QStringLiteral("S3")},
        {"the kind's history, no store asked", "A001", std::nullopt, std::nullopt},
        {"no such product", "B999", QStringLiteral("C001"), QStringLiteral("S1")},
    };
    // Two histories match when both are empty, or both are present with equal price and rate.
    const auto sameHistory = [](const std::optional<HistoryPrice> &a, const std::optional<HistoryPrice> &b) {
        return a.has_value() == b.has_value() && (!a || (a->item_p == b->item_p && a->rate == b->rate));
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString item = QLatin1String(c.item);
        // Each case passes the kind plus an optional party and warehouse. Without a party the
        // kind-wide history is compared, and without a warehouse an empty BinInfo.
        const auto read = readLineProduct(*conn, comp, item, LineProductQuery{sale, c.party, c.store});
        ASSERT_TRUE(read) << read.message().toStdString();
        const auto product = readProduct(*conn, comp, item);
        ASSERT_TRUE(product);
        EXPECT_EQ(read->product.found, product->found);
        // For an unknown product only the found flag is compared.
        if (!product->found)
            continue;
        EXPECT_EQ(read->product.row.item_name, product->row.item_name);
        EXPECT_EQ(read->product.row.item_p3, product->row.item_p3);
        EXPECT_EQ(read->product.row.colours, product->row.colours);
        EXPECT_EQ(read->product.row.sizes, product->row.sizes);
        EXPECT_TRUE(sameHistory(read->history, c.party ? readHistoryPrice(*conn, comp, sale, *c.party, item)
                                                       : readKindHistoryPrice(*conn, comp, sale, item)));
        const BinInfo bin = c.store ? readBin(*conn, comp, item, *c.store) : BinInfo{};
        EXPECT_EQ(read->bin.area, bin.area);
        EXPECT_EQ(read->bin.safety, bin.safety);
    }
}

TEST_P(LineLookups, BinSafetyAndStockOnHand)
{
    // item_stock 4 is the bin's safety level, returned as the string "4".
    exec(QStringLiteral("insert into item_store (comp, item_no, store_no, area, item_stock) "
                        "values (?, 'A001', 'S1', 'A-01', 4)"),
         {comp});
    BinInfo bin = readBin(*conn, comp, QStringLiteral("A001"), QStringLiteral("S1"));
    EXPECT_EQ(bin.area, QStringLiteral("A-01"));
    EXPECT_EQ(bin.safety, QStringLiteral("4"));
    bin = readBin(*conn, comp, QStringLiteral("A001"), QStringLiteral("S2"));
    // A warehouse without a bin row yields an empty but non-null area.
    EXPECT_TRUE(bin.area.isEmpty() && !bin.area.isNull());
    EXPECT_TRUE(bin.safety.isEmpty());

    // In S1: +10 purchased, −3 and −2 sold. Another R1 puts +7 into S2, and the other company's
    // +100 must not count.
    line(QStringLiteral("進貨"), QStringLiteral("R1"), QStringLiteral("S001"), QStringLiteral("A001"), 60, 1,
         QStringLiteral("S1"), 10);
    line(QStringLiteral("銷貨"), QStringLiteral("R2"), QStringLiteral("C001"), QStringLiteral("A001"), 90, 1,
         QStringLiteral("S1"), -3);
    line(QStringLiteral("銷貨"), QStringLiteral("R3"), QStringLiteral("C001"), QStringLiteral("A001"), 90, 1,
         QStringLiteral("S1"), -2);
    line(QStringLiteral("進貨"), QStringLiteral("R1"), QStringLiteral("S001"), QStringLiteral("A001"), 60, 1,
         QStringLiteral("S2"), 7);
    line(QStringLiteral("進貨"), QStringLiteral("R1"), QStringLiteral("S001"), QStringLiteral("A001"), 60, 1,
         QStringLiteral("S1"), 100, QStringLiteral("別家公司"));

    // S1: 10 − 3 − 2 = 5. Across all warehouses (empty store): 5 + 7 = 12. An unknown product
    // gives 0.
    EXPECT_EQ(stockOnHand(*conn, comp, QStringLiteral("A001"), QStringLiteral("S1")), 5);
    EXPECT_EQ(stockOnHand(*conn, comp, QStringLiteral("A001"), QString()), 12);
    EXPECT_EQ(stockOnHand(*conn, comp, QStringLiteral("B999"), QStringLiteral("S1")), 0);
    // editing sale R3: its saved -2 is left out so the new quantity is not counted twice
    EXPECT_EQ(stockOnHand(*conn, comp, QStringLiteral("A001"), QStringLiteral("S1"), QStringLiteral("銷貨"),
                          QStringLiteral("R3")),
              7);

    // the warning with these values: 5 on hand, safety 4, a sale of 2
    const LineRules rules =
        LineRules::forKind(*findDocKind(QStringLiteral("銷貨")), QStringLiteral("%.0f"), QStringLiteral("%.0f"),
                           QStringLiteral("%.0f"), QStringLiteral("Y"), QStringLiteral("N"));
    // With 5 on hand and a sale of 2, 3 would remain, below the safety of 4, so a Warning notice
    // is expected.
    const double onHand = stockOnHand(*conn, comp, QStringLiteral("A001"), QStringLiteral("S1"));
    EXPECT_EQ(
        stockWarning(rules, 2, -2, onHand, readBin(*conn, comp, QStringLiteral("A001"), QStringLiteral("S1")).safety)
            .kind,
        Notice::Warning);
}

TEST_P(LineLookups, CompanyDivisorAndCurrencies)
{
    // The stored company reads as divisor 1 until comp_K is set. An unknown company gives 0.
    EXPECT_EQ(volumeDivisor(*conn, comp), 1);
    exec(QStringLiteral("update company set comp_K = 6 where comp_name = ?"), {comp});
    EXPECT_EQ(volumeDivisor(*conn, comp), 6);
    EXPECT_EQ(volumeDivisor(*conn, QStringLiteral("沒有這家")), 0);

    exec(QStringLiteral("insert into cuery (comp, cuery_no, cuery_num) values (?, 'US$', 30.5)"), {comp});
    exec(QStringLiteral("insert into cuery (comp, cuery_no, cuery_num) values (?, 'JP¥', 0)"), {comp});
    EXPECT_EQ(currencyRate(*conn, comp, QStringLiteral("US$")), std::optional<double>(30.5));
    // NT$ has no row yet reads as rate 1, while EUR, also without a row, is unknown.
    EXPECT_EQ(currencyRate(*conn, comp, QStringLiteral("NT$")), std::optional<double>(1));
    EXPECT_EQ(currencyRate(*conn, comp, QStringLiteral("EUR")), std::nullopt);
    // A zero rate is still returned as a value, so refusing it is left to checkRate.
    const auto yen = currencyRate(*conn, comp, QStringLiteral("JP¥"));
    ASSERT_TRUE(yen);
    EXPECT_TRUE(checkRate(*yen).refused()); // a currency kept at rate 0 is not taken
}

TEST_P(LineLookups, EachLineLookupReadsAnIndexInItsOwnOrder)
{
    struct Case {
        const char *name, *sql, *index;
    };
    // Each case pairs a query of the form a line look-up runs with the index whose order should
    // satisfy both its filter and its ORDER BY.
    const Case cases[] = {
        {"last price for a party",
         "select item_p, item_cash1 from stock_item where comp = 'c' and stock_type = '銷貨' and stock_ip = 'C1' "
         "and item_no = 'A1' order by stock_no desc, stock_sn limit 1",
         "stock_item_lastprice"},
        {"latest purchase cost",
         "select item_cost from stock_item where comp = 'c' and item_no = 'A1' and stock_type = '進貨' "
         "and item_q > 0 and not (stock_type = '進貨' and stock_no = 'H3') "
         "order by stock_date desc, stock_no desc, stock_sn desc limit 1",
         "stock_item_history"},
        {"a document's saved lines",
         "select item_no, stock_num, item_cost from stock_item where comp = 'c' and stock_type = '進貨' "
         "and stock_no = 'H3'",
         "stock_item_doc"},
        {"stock on hand", "select sum(stock_num) from stock_balance where comp = 'c' and item_no = 'A1'",
         "stock_balance"},
        {"stock on hand less the edited document's lines",
         "select sum(case when item_no = 'A1' then stock_num end) from stock_item where comp = 'c' "
         "and stock_type = '銷貨' and stock_no = 'H3'",
         "stock_item_doc"},
    };
    // PostgreSQL plans by its statistics, so it needs rows and ANALYZE before the plan is
    // meaningful.
    const bool pg = GetParam() == qdb::Engine::PostgreSQL;
    // The server plans by its statistics: a history of 100 documents of 20
    // products each, analysed, and no whole-table read while an index fits.
    if (pg) {
        // Rows n = 1..2000: every third is a purchase, numbers H0..H100 in blocks of 20, line
        // numbers 000..019, parties C0..C6, items A0..A19.
        exec(QStringLiteral("insert into stock_item (comp, stock_type, stock_no, stock_sn, stock_date, stock_ip, "
                            "item_no, item_q, stock_num) "
                            "select 'c', case when n % 3 = 0 then '進貨' else '銷貨' end, 'H' || (n / 20), "
                            "lpad((n % 20)::text, 3, '0'), '2024/01/01', 'C' || (n % 7), 'A' || (n % 20), 1, 1 "
                            "from generate_series(1, 2000) as n"));
        exec(QStringLiteral("analyze stock_item"));
        // With sequential scans disabled, a plan still shows a Seq Scan only if no index can serve
        // the query.
        exec(QStringLiteral("set enable_seqscan = off"));
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // PostgreSQL's EXPLAIN returns one text column per plan line. SQLite's EXPLAIN QUERY PLAN
        // puts the description in the fourth column.
        const QString prefix = pg ? QStringLiteral("explain ") : QStringLiteral("explain query plan ");
        bool ok = false;
        const auto rows = conn->rows(prefix + QString::fromUtf8(c.sql), {}, &ok);
        ASSERT_TRUE(ok) << conn->lastError().toStdString();
        QString plan;
        for (const QVariantList &row : rows)
            plan += row.value(pg ? 0 : 3).toString() + QLatin1Char('\n');
        EXPECT_TRUE(plan.contains(QString::fromUtf8(c.index))) << plan.toStdString();
        // A Sort node, or SQLite's temporary B-tree, would mean the index did not supply the ORDER
        // BY.
        EXPECT_FALSE(plan.contains(pg ? QStringLiteral("Sort") : QStringLiteral("TEMP B-TREE"))) << plan.toStdString();
        EXPECT_FALSE(plan.contains(pg ? QStringLiteral("Seq Scan") : QStringLiteral("SCAN stock_item")))
            << plan.toStdString();
    }
}
