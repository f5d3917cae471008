/*
 * Tests the rules that react when a document line is edited. LineRules is built per document kind
 * with quantity, price and amount patterns and two Y/N switches. Free functions take a typed
 * quantity, price, discount, amount, width or length, or a whole-document discount. They update a
 * LineValues and return a Notice that is false when accepted and can refuse, warn or carry a
 * message. Each test builds rules through rulesFor and a line through line(), calls one function,
 * then checks the amount, price, discount, stock movement and the Notice. Barcode splitting, line
 * numbering, empty texts and single-precision kinds are covered too.
 */
#include <gtest/gtest.h>

#include "common/dockind.h"
#include "common/numfmt.h"
#include "common/linerules.h"
#include "common/pricing.h"

using namespace quelt;

namespace {

// f0 rounds to whole numbers and f2 to two decimals; rulesFor always passes f0 as the quantity
// pattern, so typed quantities round to whole units.
const QString f0 = QStringLiteral("%.0f");
const QString f2 = QStringLiteral("%.2f");

// With "Y" as the default for belowCost and belowStock, prices under cost and stock under safety
// pass quietly; the cases that pass "N" show the refusals and warnings.
LineRules rulesFor(const QString &kind, const QString &priceFmt = f2, const QString &amtFmt = f0,
                   const QString &belowCost = QStringLiteral("Y"), const QString &belowStock = QStringLiteral("Y"))
{
    const DocKind *k = findDocKind(kind);
    // EXPECT rather than ASSERT because gtest's ASSERT macros only compile in functions returning
    // void.
    EXPECT_NE(k, nullptr);
    return LineRules::forKind(*k, f0, priceFmt, amtFmt, belowCost, belowStock);
}

// The product number makes the line count as shown; p0 is the list price that discounts are
// measured against, with 0 meaning there is none.
LineValues line(double q, double p, double p0 = 0)
{
    LineValues l;
    l.item_no = QStringLiteral("A001");
    l.item_q = q;
    l.item_p = p;
    l.listPrice = p0;
    return l;
}

} // namespace

// Typing 3 at price 100 gives amount 300 on every kind. stock_num carries the kind's direction and
// stock_acct is the amount times the account sign. On consignment kinds item_q2 is a quantity
// already settled rather than a volume, so consignOut moves -(3 - 1) = -2.
TEST(LineRules, SignsForEveryKindThatMovesStock)
{
    struct Case {
        QString kind;
        double stockNum; // for 3 units, 1 already sold on consignment kinds
        double acctSign;
    };
    const Case cases[] = {
        {kind::sale, -3, +1},           {kind::saleReturn, +3, -1},      {kind::purchase, +3, +1},
        {kind::purchaseReturn, -3, -1}, {kind::consignOut, -2, +1},      {kind::consignOutReturn, +2, -1},
        {kind::consignIn, +2, -1},      {kind::consignInReturn, -2, +1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        const LineRules r = rulesFor(c.kind);
        LineValues l = line(0, 100, 100);
        // Only rules whose q2 is not a volume read item_q2 as the settled quantity; the others
        // leave it as set by line().
        if (!r.q2IsVolume)
            l.item_q2 = 1; // quantity already sold or bought from the consignment line
        // A false Notice means accepted; ASSERT stops the case before item_s is dereferenced.
        ASSERT_FALSE(typeQuantity(l, r, QStringLiteral("3")));
        EXPECT_EQ(*l.item_s, 300);
        EXPECT_EQ(l.stock_num, c.stockNum);
        // For example saleReturn gives 300 × -1 = -300.
        EXPECT_EQ(l.stock_acct, 300 * c.acctSign);
    }
}

// Order kinds still compute the amount, with the volume as a factor: 2 × 50 × 1.5 = 150. They
// leave both stock fields at 0.
TEST(LineRules, OrderKindsMoveNothing)
{
    for (const QString &k : {kind::quotation, kind::customerOrder, kind::purchaseOrder, kind::inquiry}) {
        SCOPED_TRACE(k.toStdString());
        LineValues l = line(2, 50, 50);
        l.item_q2 = 1.5; // volume on order lines
        amountRule(l, rulesFor(k));
        EXPECT_EQ(*l.item_s, 150);
        EXPECT_EQ(l.stock_num, 0);
        EXPECT_EQ(l.stock_acct, 0);
    }
}

TEST(LineRules, AmountRule)
{
    struct Case {
        const char *name;
        std::optional<double> q, p;
        double ms, q2, p0;
        QString amtFmt;
        std::optional<double> amount;
        double dis;
    };
    // The amount is quantity × (price - allowance): 2 × (100 - 10) = 180. A volume multiplies it:
    // 2 × 100 × 1.5 = 300. The amount pattern rounds the result, so 3 × 333.33 = 999.99 becomes
    // 1000 under %.0f. The discount is price / list price as a whole percent, with halves going to
    // even: 1/8 = 12.5% gives 12 and 3/8 = 37.5% gives 38. A missing price or quantity leaves the
    // amount empty.
    const Case cases[] = {
        {"plain", 2, 100, 0, 0, 200, f0, 200, 50},
        {"allowance", 2, 100, 10, 0, 200, f0, 180, 50},
        {"volume", 2, 100, 0, 1.5, 200, f0, 300, 50},
        {"amount pattern", 3, 333.33, 0, 0, 0, f0, 1000, 0},
        {"amount pattern 2", 3, 333.33, 0, 0, 0, f2, 999.99, 0},
        {"discount halves to even", 1, 1, 0, 0, 8, f0, 1, 12},
        {"discount halves to even up", 1, 3, 0, 0, 8, f0, 3, 38},
        {"no list price keeps discount", 1, 14, 0, 0, 0, f0, 14, 0},
        {"no price", 2, std::nullopt, 0, 0, 100, f0, std::nullopt, 0},
        {"no quantity", std::nullopt, 10, 0, 0, 100, f0, std::nullopt, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LineRules r = rulesFor(kind::sale, f2, c.amtFmt);
        LineValues l;
        l.item_q = c.q;
        l.item_p = c.p;
        l.item_ms = c.ms;
        l.item_q2 = c.q2;
        l.listPrice = c.p0;
        // One call writes both item_s and item_dis from the current price, quantity, allowance,
        // volume and list price.
        amountRule(l, r);
        EXPECT_EQ(l.item_s, c.amount);
        EXPECT_EQ(l.item_dis, c.dis);
    }
}

TEST(LineRules, TypedQuantity)
{
    const LineRules r = rulesFor(kind::sale);
    LineValues l = line(2, 10, 10);
    amountRule(l, r);

    // A refused quantity leaves the line as amountRule set it: q 2 and stock_num -2.
    Notice n = typeQuantity(l, r, QStringLiteral("-1"));
    EXPECT_TRUE(n.refused());
    EXPECT_EQ(n.text, QStringLiteral("數量不可以小於0!"));
    EXPECT_EQ(n.caption, QStringLiteral("資料錯誤"));
    EXPECT_EQ(n.icon, Notice::Icon::Error);
    EXPECT_EQ(*l.item_q, 2);
    EXPECT_EQ(l.stock_num, -2);

    EXPECT_FALSE(typeQuantity(l, r, QStringLiteral("2.5"))); // "%.0f": halves away from zero
    // The amount follows the rounded quantity: 3 × 10 = 30.
    EXPECT_EQ(*l.item_q, 3);
    EXPECT_EQ(*l.item_s, 30);

    // Text that is no number is taken as 0 rather than refused, and a line with quantity 0 is no
    // longer shown.
    EXPECT_FALSE(typeQuantity(l, r, QStringLiteral("abc")));
    EXPECT_EQ(*l.item_q, 0);
    EXPECT_EQ(l.stock_num, 0);
    EXPECT_FALSE(isShownLine(l));

    EXPECT_FALSE(typeQuantity(l, r, QStringLiteral("-0.4"))); // rounds to 0, not below it
    EXPECT_EQ(*l.item_q, 0);
}

TEST(LineRules, NegativeQuantityByKind)
{
    // Kinds whose movement is entered as it is take -3; the others keep 2.
    const std::pair<QString, bool> cases[] = {
        {kind::sale, false},
        {kind::saleReturn, false},
        {kind::purchase, false},
        {kind::purchaseReturn, false},
        {kind::consignOut, false},
        {kind::consignInReturn, false},
        {kind::quotation, false},
        {kind::purchaseOrder, false},
        {QStringLiteral("庫存調整"), true},
        {QStringLiteral("庫存盤點"), true},
    };
    // Only the two literal kinds accept a negative quantity. Every other kind refuses it and keeps
    // q at 2.
    for (const auto &[k, takesNegative] : cases) {
        SCOPED_TRACE(k.toStdString());
        const LineRules r = rulesFor(k);
        LineValues l = line(2, 10, 10);
        const Notice n = typeQuantity(l, r, QStringLiteral("-3"));
        EXPECT_EQ(n.refused(), !takesNegative);
        EXPECT_EQ(*l.item_q, takesNegative ? -3 : 2);
        EXPECT_EQ(l.stock_num, 0); // set per line by those kinds, untouched when refused
    }
}

// A price under a known cost is refused only on a sale whose belowCost is "N", and the line keeps
// its old price of 120. Returns, purchases and an unknown cost skip the check. Accepted prices are
// rounded by the price pattern, so 12.345 becomes 12.35 under %.2f. Text that is no number becomes
// 0.
TEST(LineRules, TypedPriceAndBelowCost)
{
    struct Case {
        const char *name;
        QString kind;
        QString belowCost;
        const char *typed;
        std::optional<double> cost;
        bool refused;
        double price;
    };
    const Case cases[] = {
        {"sale below cost refused", kind::sale, "N", "80", 100, true, 120},
        {"sale at cost", kind::sale, "N", "100", 100, false, 100},
        {"sale below cost allowed", kind::sale, "Y", "80", 100, false, 80},
        {"return never checked", kind::saleReturn, "N", "80", 100, false, 80},
        {"purchase never checked", kind::purchase, "N", "80", 100, false, 80},
        {"cost unknown", kind::sale, "N", "80", std::nullopt, false, 80},
        {"rounded by the price pattern", kind::sale, "Y", "12.345", std::nullopt, false, 12.35},
        {"no number is 0", kind::purchase, "Y", "x", std::nullopt, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const LineRules r = rulesFor(c.kind, f2, f2, c.belowCost);
        LineValues l = line(2, 120, 200);
        const Notice n = typePrice(l, r, QString::fromUtf8(c.typed), c.cost);
        EXPECT_EQ(n.refused(), c.refused);
        if (c.refused) {
            EXPECT_EQ(n.text, QStringLiteral("售價低於成本!"));
        }
        EXPECT_EQ(*l.item_p, c.price);
        if (!c.refused) {
            // Each accepted price recomputes the amount, for example 2 × 80 = 160 rounded by %.2f.
            EXPECT_EQ(*l.item_s, roundFmt(f2, 2 * c.price));
        }
    }
}

// The price is the typed percent of the list price, rounded by the price pattern: 7% of 200 = 14.
// When rounding moves the price, the discount is recomputed from it: 50% of 3 = 1.5 rounds to 2,
// and 2/3 gives 67. With no list price the price is 0 and the typed 7 is kept. A percent that is
// not a whole number is refused and leaves price 50 and discount 25.
TEST(LineRules, TypedDiscount)
{
    struct Case {
        const char *name;
        QString priceFmt;
        double p0;
        const char *typed;
        bool refused;
        double price;
        double dis;
    };
    const Case cases[] = {
        {"seven percent of 200", f0, 200, "7", false, 14, 7},
        {"price rounded, discount follows it", f0, 3, "50", false, 2, 67},
        {"no list price", f0, 0, "7", false, 0, 7},
        {"not a whole number", f0, 200, "7.5", true, 50, 25},
        {"not a number", f0, 200, "x", true, 50, 25},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const LineRules r = rulesFor(kind::sale, c.priceFmt);
        LineValues l = line(1, 50, c.p0);
        l.item_dis = 25;
        const Notice n = typeDiscount(l, r, QString::fromUtf8(c.typed));
        EXPECT_EQ(n.refused(), c.refused);
        EXPECT_EQ(*l.item_p, c.price);
        EXPECT_EQ(l.item_dis, c.dis);
    }
    // Order and consignment editors derive the price with one decimal.
    LineValues l = line(1, 0, 125);
    // 80% of 125 = 100.
    typeDiscount(l, rulesFor(kind::consignOut, f0), QStringLiteral("80"));
    EXPECT_EQ(*l.item_p, 100);
    l = line(1, 0, 3);
    typeDiscount(l, rulesFor(kind::customerOrder, f0), QStringLiteral("50"));
    // 50% of 3 keeps its one decimal, 1.5, even though the price pattern here is %.0f.
    EXPECT_EQ(*l.item_p, 1.5);
}

// A price under cost that comes from a discount only warns and is still applied: 40% of 200 = 80,
// which is below the cost of 100.
TEST(LineRules, DiscountBelowCostOnlyWarns)
{
    const LineRules r = rulesFor(kind::sale, f0, f0, QStringLiteral("N"));
    LineValues l = line(1, 200, 200);
    const Notice n = typeDiscount(l, r, QStringLiteral("40"), 100.0);
    EXPECT_EQ(n.kind, Notice::Warning);
    EXPECT_EQ(n.text, QStringLiteral("售價低於成本!"));
    EXPECT_EQ(*l.item_p, 80);
}

// The price is derived as amount / quantity + allowance and rounded by the price pattern. The
// amount is then recomputed from that price, so it can differ from what was typed. For example
// 1000 / 3 = 333.33, and × 3 gives 999.99 under %.2f or 1000 under %.0f. With the allowance, 1000
// / 2 + 10 = 510, and 2 × (510 - 10) = 1000. A thousands separator is accepted. A zero or empty
// quantity leaves the price at 50 and the amount unset.
TEST(LineRules, TypedLineAmount)
{
    struct Case {
        const char *name;
        QString priceFmt, amtFmt;
        std::optional<double> q;
        double ms;
        const char *typed;
        double price;
        std::optional<double> amount;
    };
    const Case cases[] = {
        {"1000 over 3 with cents", f2, f2, 3, 0, "1000", 333.33, 999.99},
        {"1000 over 3, whole amounts", f2, f0, 3, 0, "1,000", 333.33, 1000},
        {"allowance added back", f2, f0, 2, 10, "1000", 510, 1000},
        {"no quantity: unchanged", f2, f0, 0, 0, "1000", 50, std::nullopt},
        {"empty quantity: unchanged", f2, f0, std::nullopt, 0, "1000", 50, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const LineRules r = rulesFor(kind::sale, c.priceFmt, c.amtFmt);
        LineValues l;
        l.item_no = QStringLiteral("A001");
        l.item_q = c.q;
        l.item_p = 50;
        l.item_ms = c.ms;
        EXPECT_FALSE(typeAmount(l, r, QString::fromUtf8(c.typed)).refused());
        EXPECT_EQ(*l.item_p, c.price);
        EXPECT_EQ(l.item_s, c.amount);
        // A price derived from a zero quantity must not come out infinite or NaN.
        EXPECT_TRUE(std::isfinite(*l.item_p));
    }
    // Text that is no amount, an emptied cell included, changes nothing.
    for (const char *typed : {"abc", "", "  "}) {
        SCOPED_TRACE(std::string("typed '") + typed + "'");
        LineValues l = line(3, 50);
        // amountRule sets the amount first, 3 × 50 = 150, so the check below can show it stayed
        // unchanged.
        amountRule(l, rulesFor(kind::sale));
        const Notice n = typeAmount(l, rulesFor(kind::sale), QString::fromLatin1(typed));
        EXPECT_TRUE(n.refused());
        EXPECT_EQ(n.text, QStringLiteral("金額格式錯誤!"));
        EXPECT_EQ(*l.item_p, 50);
        EXPECT_EQ(*l.item_s, 150);
    }
}

TEST(LineRules, TypedLineAmountIsHeldAsSingle)
{
    // 1/3 of 10,000,001 needs more digits than a 32-bit float holds: the
    // derived price follows the float, as the editors always computed it.
    const LineRules r = rulesFor(kind::purchase, QStringLiteral("%.4f"), QStringLiteral("%.4f"));
    LineValues l = line(3, 1);
    typeAmount(l, r, QStringLiteral("10000001"));
    // The expected price is the quotient narrowed to float and then rounded by %.4f.
    EXPECT_EQ(*l.item_p, roundFmt(QStringLiteral("%.4f"), double(float(10000001.0 / 3))));
}

// 100 / 2 = 50 is below the cost of 60, so the result is a warning and the price is still applied.
TEST(LineRules, AmountBelowCostOnlyWarns)
{
    const LineRules r = rulesFor(kind::sale, f2, f2, QStringLiteral("N"));
    LineValues l = line(2, 100);
    const Notice n = typeAmount(l, r, QStringLiteral("100"), 60.0);
    EXPECT_EQ(n.kind, Notice::Warning);
    EXPECT_EQ(*l.item_p, 50);
}

// The volume is width × length / divisor: 2 × 3 / 6 = 1, so the amount is 4 × 25 × 1 = 100. Typing
// one side recomputes the volume with the divisor given.
TEST(LineRules, VolumeRule)
{
    const LineRules r = rulesFor(kind::sale, f0, f0);
    LineValues l = line(4, 25);
    typeWidthLength(l, r, true, QStringLiteral("2"), 6);
    EXPECT_EQ(l.item_q2, 0); // length still 0
    typeWidthLength(l, r, false, QStringLiteral("3"), 6);
    EXPECT_EQ(l.item_q2, 1);
    EXPECT_EQ(*l.item_s, 100); // quantity x price x 1

    volumeRule(l, r, 0); // a divisor of 0 counts as 1
    // 2 × 3 / 1 = 6, and the amount becomes 4 × 25 × 6 = 600.
    EXPECT_EQ(l.item_q2, 6);
    EXPECT_EQ(*l.item_s, 600);
}

// A warning comes when on hand minus quantity falls below the safety stock. It needs belowStock
// "N", a nonzero quantity and a line that is not being deleted. Empty safety text counts as 0, so
// 5 - 6 warns and 5 - 5 does not. The two return kinds never warn, even with safety 40.
TEST(LineRules, StockWarning)
{
    struct Case {
        const char *name;
        QString kind, belowStock;
        double q, onHand;
        QString safety;
        bool deleting, warns;
    };
    const Case cases[] = {
        {"5 - 2 < 4", kind::sale, "N", 2, 5, "4", false, true},
        {"5 - 1 = 4", kind::sale, "N", 1, 5, "4", false, false},
        {"allowed below stock", kind::sale, "Y", 2, 5, "4", false, false},
        {"deleting", kind::sale, "N", 2, 5, "4", true, false},
        {"zero quantity", kind::sale, "N", 0, 5, "4", false, false},
        {"empty safety is 0", kind::sale, "N", 6, 5, "", false, true},
        {"empty safety, enough", kind::sale, "N", 5, 5, "", false, false},
        {"returns never warn", kind::saleReturn, "N", 2, 5, "40", false, false},
        {"purchase returns never warn", kind::purchaseReturn, "N", 2, 5, "40", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const LineRules r = rulesFor(c.kind, f0, f0, QStringLiteral("Y"), c.belowStock);
        // Both the raw quantity and the movement signed by the kind's qtySign are passed.
        const Notice n = stockWarning(r, c.q, c.q * r.qtySign, c.onHand, c.safety, c.deleting);
        EXPECT_EQ(n.kind == Notice::Warning, c.warns);
        if (c.warns) {
            EXPECT_EQ(n.text, QStringLiteral("產品庫存不足或低於安全存量!"));
        }
    }
}

// The typed 79.5 is stored as 80. Each shown line gets 80% of its list price: a gets 100 × 80% =
// 80 and amount 160, and b gets 50 × 80% = 40. The line with quantity 0 is skipped and keeps 30.
TEST(LineRules, DocumentDiscount)
{
    const LineRules r = rulesFor(kind::sale, f0, f0);
    LineValues a = line(2, 100, 100), b = line(1, 40, 50), hidden = line(0, 30, 30);
    std::vector<LineValues *> lines{&a, &b, &hidden};
    Notice n;
    const auto stored = typeDocumentDiscount(lines, r, QStringLiteral("79.5"), &n);
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, 80);
    EXPECT_EQ(*a.item_p, 80);
    EXPECT_EQ(*a.item_s, 160);
    EXPECT_EQ(*b.item_p, 40);
    EXPECT_EQ(*hidden.item_p, 30);
    // Text that is no number, an emptied box included, changes no line.
    for (const char *typed : {"abc", "", " "}) {
        SCOPED_TRACE(std::string("typed '") + typed + "'");
        EXPECT_FALSE(typeDocumentDiscount(lines, r, QString::fromLatin1(typed), &n));
        EXPECT_TRUE(n.refused());
        EXPECT_EQ(n.text, QStringLiteral("折數格式錯誤!"));
        EXPECT_EQ(*a.item_p, 80);
        EXPECT_EQ(*b.item_p, 40);
    }
}

// Numbers are zero-padded to three digits; wider numbers are written whole.
TEST(LineRules, LineNumbers)
{
    EXPECT_EQ(lineNumber(1), QStringLiteral("001"));
    EXPECT_EQ(lineNumber(42), QStringLiteral("042"));
    EXPECT_EQ(lineNumber(1000), QStringLiteral("1000"));
}

// Qt tells a null QString from an empty one. Default line texts and emptyText(null) must be empty
// yet not null.
TEST(LineRules, EmptyTextsAreNeverNull)
{
    LineValues l;
    for (const QString *s : {&l.item_sp, &l.item_sp1, &l.item_part, &l.item_no, &l.stock_area}) {
        EXPECT_TRUE(s->isEmpty());
        EXPECT_FALSE(s->isNull());
    }
    EXPECT_FALSE(emptyText(QString()).isNull());
    EXPECT_EQ(emptyText(QStringLiteral("RD")), QStringLiteral("RD"));
}

// a and b are the lengths of the product number and the first spec, and the rest of the text is
// the second spec: 6/2 splits into A00001, RD and XL. When a is 0 the whole text is the product.
// When b is 0 both specs are dropped. A short text fills only what it reaches, as with "A00001R"
// giving spec R. Empty or non-numeric lengths leave the text whole, as does a text shorter than
// the product length. The specs are never null strings.
TEST(Barcode, Split)
{
    struct Case {
        const char *text, *a, *b, *item, *sp, *sp1;
    };
    const Case cases[] = {
        {"A00001RDXL", "6", "2", "A00001", "RD", "XL"},
        {"A00001RDXL", "0", "0", "A00001RDXL", "", ""},
        {"A00001RDXL", "6", "0", "A00001", "", ""},
        {"A00001RDXL", "0", "2", "A00001RDXL", "", ""}, // the whole text is the product
        {"A00001R", "6", "2", "A00001", "R", ""},
        {"A001", "6", "2", "A001", "", ""},
        {"A001", "", "", "A001", "", ""},
        {"A001", "-3", "x", "A001", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text + std::string(" ") + c.a + "/" + c.b);
        const BarcodeParts p = splitBarcode(QString::fromUtf8(c.text), QString::fromUtf8(c.a), QString::fromUtf8(c.b));
        EXPECT_EQ(p.item_no, QString::fromUtf8(c.item));
        EXPECT_EQ(p.item_sp, QString::fromUtf8(c.sp));
        EXPECT_EQ(p.item_sp1, QString::fromUtf8(c.sp1));
        EXPECT_FALSE(p.item_sp.isNull());
        EXPECT_FALSE(p.item_sp1.isNull());
    }
}

TEST(LineRules, TheProductionOrderHoldsPriceAndQuantityAsSingle)
{
    // 16,777,217 is the first whole number a 32-bit float cannot hold; the
    // discount percent stays 64-bit (16777217 / 16777216 x 100 rounds to 100).
    struct Case {
        const char *kind;
        double q, p, amount;
    } cases[] = {
        {"製令", 1, 16777217, 16777216},
        {"代工", 1, 16777217, 16777217},
        {"製令", 3, 0.1, 0.3},
        {"製令", 16777217, 1, 16777216},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.q) + " x " + std::to_string(c.p));
        const LineRules rules = rulesFor(QString::fromUtf8(c.kind), f2, f2);
        // Only the first literal kind holds values as single precision.
        EXPECT_EQ(rules.singlePrecision, QString::fromUtf8(c.kind) == QStringLiteral("製令"));
        LineValues l = line(c.q, c.p, 16777216);
        amountRule(l, rules);
        // Narrowed to float, 16777217 becomes 16777216. The other kind keeps 16777217. 3 × 0.1 is
        // rounded by %.2f to 0.3.
        EXPECT_DOUBLE_EQ(*l.item_s, c.amount);
    }
}
