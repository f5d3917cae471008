/*
 * Checks the totals arithmetic on plain LineValues: documentTotals by tax kind, rate and options,
 * which lines count, single-precision sums, signed and open amounts, and the rounding of payments
 * to zero. It also checks typing an exchange rate, repricing lines when the rate changes, and
 * rescaling prices so a document reaches a typed total. Rate changes and rescaling work on
 * pointers to lines and report through a Notice, which tests false when accepted and reports
 * refused() when not. Most cases use the %.0f amount format, unless they need cents.
 */
#include <gtest/gtest.h>

#include "common/documenttotals.h"
#include "common/dockind.h"
#include "common/numfmt.h"

#include <cmath>
#include <limits>

using namespace quelt;

namespace {

const QString f0 = QStringLiteral("%.0f");
const QString f2 = QStringLiteral("%.2f");

// Builds a counted line from its amount, with price set to amount / q so amount, quantity and
// price agree. An empty item makes a line without a product.
LineValues amountLine(double amount, double q = 1, double ms = 0, const char *item = "A001")
{
    LineValues l;
    l.item_no = QString::fromLatin1(item);
    l.item_q = q;
    l.item_p = amount / q;
    l.item_ms = ms;
    l.item_s = amount;
    return l;
}

// 0.1 is the company default that an empty rate text falls back to, and the option defaults to 0.
TotalsInput input(const QString &taxKind, const QString &rate = QStringLiteral("0.05"),
                  std::optional<double> option = 0, const QString &fmt = f0)
{
    TotalsInput in;
    in.taxKind = taxKind;
    in.rateText = rate;
    in.defaultRate = QStringLiteral("0.1");
    in.option = option;
    in.amtFmt = fmt;
    return in;
}

} // namespace

TEST(Calsum, TaxKinds)
{
    struct Case {
        const char *name;
        TotalsInput in;
        double sum, tax, total;
    };
    // Traced on 1000 + 500: tax added gives 75 and 1575. Tax included takes the tax out, 1500 /
    // 1.05 = 1428.57, stored as 1429 with 71 tax. Options go on after tax, so -75 brings 1575 back
    // to 1500, and with no tax 25 makes 1525. An empty rate uses 0.1, for 150.
    const Case cases[] = {
        {"tax added", input(taxkind::added), 1500, 75, 1575},
        {"tax included", input(taxkind::included), 1429, 71, 1500},
        {"no tax", input(taxkind::none), 1500, 0, 1500},
        {"no tax with options", input(taxkind::none, "0.05", 25), 1500, 0, 1525},
        {"empty tax kind", input(QString()), 1500, 0, 1500},
        {"unknown tax kind", input(QStringLiteral("其他")), 1500, 0, 1500},
        {"rate 0", input(taxkind::added, "0"), 1500, 0, 1500},
        {"empty rate takes the company default", input(taxkind::added, ""), 1500, 150, 1650},
        {"empty option is 0", input(taxkind::added, "0.05", std::nullopt), 1500, 75, 1575},
        {"options added after tax", input(taxkind::added, "0.05", -75), 1500, 75, 1500},
        {"included with cents", input(taxkind::included, "0.05", 0, f2), 1428.57, 71.43, 1500},
    };
    const std::vector<LineValues> lines{amountLine(1000), amountLine(500)};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const DocumentTotals t = documentTotals(lines, c.in);
        EXPECT_DOUBLE_EQ(t.net, c.sum);
        EXPECT_DOUBLE_EQ(t.tax, c.tax);
        EXPECT_DOUBLE_EQ(t.total, c.total);
        // additions mirror the option, and are 0 when the option is empty.
        EXPECT_DOUBLE_EQ(t.additions, c.in.option.value_or(0));
    }
}

TEST(Calsum, WhichLinesCount)
{
    std::vector<LineValues> lines{amountLine(1000, 2, 5), amountLine(500, 1, 10)};
    LineValues noProduct = amountLine(300, 1, 0, "");
    LineValues zero = amountLine(0, 1);
    zero.item_q = 0;
    zero.item_s = 700; // amount left from before the quantity went to 0
    LineValues noAmount = amountLine(0);
    noAmount.item_s.reset();
    lines.push_back(noProduct);
    lines.push_back(zero);
    lines.push_back(noAmount);

    // Only lines with a product and a quantity above 0 count here, giving 1000 + 500. The 700 left
    // on the zero-quantity line and the line with no amount add nothing.
    DocumentTotals t = documentTotals(lines, input(taxkind::none));
    EXPECT_EQ(t.net, 1500);
    EXPECT_EQ(t.allowance, 20); // 5 x 2 + 10 x 1

    TotalsInput all = input(taxkind::none);
    all.shownOnly = false; // the order editor counts lines of any quantity
    // Counting every quantity adds the 700, for 2200. The product-less 300 still stays out.
    EXPECT_EQ(documentTotals(lines, all).net, 2200);

    TotalsInput inc = input(taxkind::included);
    t = documentTotals(lines, inc);
    EXPECT_EQ(t.allowance, 19); // 20 / 1.05

    // Only the product-less line is removed, taking 5 lines to 4.
    removeLinesWithoutProduct(lines);
    EXPECT_EQ(lines.size(), 4u);
}

// With the allowance per line and netted out, tax is figured on the amount less the allowance. 105
// with tax included gives 100 and 5, and 110 less 10 with tax added gives 5 tax and a 105 total.
TEST(Calsum, ConsignmentNetOfAllowance)
{
    TotalsInput in = input(taxkind::included, "0.05");
    in.allowancePerUnit = false;
    in.netOfAllowance = true;
    const std::vector<LineValues> lines{amountLine(105)};
    const DocumentTotals t = documentTotals(lines, in);
    EXPECT_EQ(t.tax, 5);
    EXPECT_EQ(t.net, 100);

    in.taxKind = taxkind::added;
    std::vector<LineValues> withAllowance{amountLine(110, 1, 10)};
    const DocumentTotals a = documentTotals(withAllowance, in);
    EXPECT_EQ(a.tax, 5);
    EXPECT_EQ(a.total, 105);
}

TEST(Calsum, LargeTotalsKeepTheirUnits)
{
    // Beyond 16,777,216 a 32-bit float cannot hold every unit.
    const std::vector<LineValues> lines{amountLine(16777217), amountLine(3)};
    // 16777217 + 3 = 16777220 exactly, and 5% tax on it is 838861. openAmount then takes off the 1
    // received, giving 17616080.
    const DocumentTotals t = documentTotals(lines, input(taxkind::added, "0.05"));
    EXPECT_EQ(t.net, 16777220);
    EXPECT_EQ(t.tax, 838861);
    EXPECT_EQ(t.total, 17616081);
    EXPECT_EQ(openAmount(t.total, 1, 0, f0), 17616080);
}

TEST(Calsum, SignedAndOpenAmounts)
{
    for (const DocKind &k : docKinds()) {
        if (!k.isTradeKind())
            continue;
        SCOPED_TRACE(k.word.toStdString());
        // stock_acct is the total, and stock_ar is the total less the net, each multiplied by the
        // kind's sign.
        const SignedTotals s = signedAmounts(1050, 1000, k.moneySign);
        EXPECT_EQ(s.stock_acct, 1050 * k.moneySign);
        EXPECT_EQ(s.stock_ar, 50 * k.moneySign);
    }
    // The open amount is the first argument less the other two, rounded by the format: 1050 - 1000
    // - 50 = 0, and -1050 + 1000 - 0 = -50.
    EXPECT_EQ(openAmount(1050, 1000, 50, f0), 0);
    EXPECT_EQ(openAmount(-1050, -1000, 0, f0), -50);
    EXPECT_EQ(openAmount(100.005, 0, 0, f2), 100.01);
}

TEST(Calsum, PaymentsRoundingToZero)
{
    // Amounts up to 0.5 from zero, on either side and including 0.5 itself, count as zero; 0.6 and
    // beyond do not.
    const std::pair<double, bool> cases[] = {
        {0.4, true}, {0.5, true}, {0.6, false}, {-0.5, true}, {-0.6, false}, {0, true}, {1.5, false},
    };
    for (const auto &[amount, zero] : cases) {
        SCOPED_TRACE(amount);
        EXPECT_EQ(roundsToZero(amount), zero);
    }
}

TEST(Rate, TypedRate)
{
    struct Case {
        const char *text;
        std::optional<double> rate;
    };
    // Accepted rates are trimmed and rounded to two decimals, so 31.456 becomes 31.46. Zero,
    // negative, non-numeric, empty, 0.001, nan and inf are all refused.
    const Case cases[] = {
        {"30", 30},
        {"31.456", 31.46},
        {" 1 ", 1},
        {"0", std::nullopt},
        {"-2", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"0.001", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        Notice n;
        EXPECT_EQ(typeRate(QString::fromLatin1(c.text), &n), c.rate);
        // A refusal comes exactly when no rate is returned, and it always carries the same text.
        EXPECT_EQ(n.refused(), !c.rate);
        if (!c.rate) {
            EXPECT_EQ(n.text, QStringLiteral("匯率必須大於0!"));
        }
    }
}

TEST(Rate, ChangeRepricesTheShownLines)
{
    const LineRules rules = LineRules::forKind(*findDocKind(kind::sale), f0, f2, f0);
    struct Case {
        const char *name;
        float oldRate;
        double newRate;
        bool refused;
        double p, p0, s;
        float remembered;
    };
    // Each case starts at price 100, list price 120 and quantity 2, for an amount of 200. Prices
    // are multiplied by the old rate over the new one, so 1 to 30 gives 3.33 and 4, with an amount
    // of 2 x 3.33 = 6.66, stored as 7. A refused rate keeps both the prices and the remembered
    // rate. A remembered rate of 0 changes no price, but the new rate is still remembered.
    const Case cases[] = {
        // factor 1/30 held as a 32-bit float
        {"1 to 30", 1, 30, false, 3.33, 4, 7, 30},
        {"30 to 1", 30, 1, false, 3000, 3600, 6000, 1},
        {"same rate", 1, 1, false, 100, 120, 200, 1},
        {"new rate 0 refused", 1, 0, true, 100, 120, 200, 1},
        {"new rate negative refused", 1, -3, true, 100, 120, 200, 1},
        {"new rate not a number refused", 1, std::numeric_limits<double>::quiet_NaN(), true, 100, 120, 200, 1},
        {"remembered rate 0 reprices nothing", 0, 30, false, 100, 120, 200, 30},
        {"rate too small for a 32-bit float refused", 1, 1e-46, true, 100, 120, 200, 1},
        {"rate too large for a 32-bit float refused", 1, 1e39, true, 100, 120, 200, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LineValues a;
        a.item_no = QStringLiteral("A001");
        a.item_q = 2;
        a.item_p = 100;
        a.listPrice = 120;
        amountRule(a, rules);
        LineValues hidden = a;
        hidden.item_q = 0;
        // hidden is a line with quantity 0, which the grid does not show.
        std::vector<LineValues *> lines{&a, &hidden};
        float remembered = c.oldRate;
        const Notice n = changeRate(lines, rules, remembered, c.newRate);
        EXPECT_EQ(n.refused(), c.refused);
        EXPECT_DOUBLE_EQ(*a.item_p, c.p);
        EXPECT_DOUBLE_EQ(a.listPrice, c.p0);
        EXPECT_DOUBLE_EQ(*a.item_s, c.s);
        EXPECT_EQ(remembered, c.remembered);
        EXPECT_EQ(*hidden.item_p, 100); // lines hidden from the grid keep their prices
        EXPECT_TRUE(std::isfinite(*a.item_p) && std::isfinite(a.listPrice));
    }
}

TEST(Rate, FactorIsSinglePrecision)
{
    // 1,000,000 x (1/3 as a float) is 333333.3433 (a double factor gives
    // 333333.3333), visible with four price decimals.
    const LineRules rules =
        LineRules::forKind(*findDocKind(kind::purchase), f0, QStringLiteral("%.4f"), QStringLiteral("%.4f"));
    LineValues a;
    a.item_no = QStringLiteral("A001");
    a.item_q = 1;
    a.item_p = 1000000;
    a.listPrice = 1000000;
    std::vector<LineValues *> lines{&a};
    float remembered = 1;
    changeRate(lines, rules, remembered, 3);
    EXPECT_DOUBLE_EQ(*a.item_p, 333333.3433);
}

TEST(Rate, ChangeThenCalsum)
{
    const LineRules rules = LineRules::forKind(*findDocKind(kind::sale), f0, f2, f2);
    std::vector<LineValues> lines(2);
    lines[0].item_no = QStringLiteral("A001");
    lines[0].item_q = 1;
    lines[0].item_p = 300;
    lines[0].listPrice = 300;
    lines[1] = lines[0];
    lines[1].item_p = 150;
    for (auto &l : lines)
        amountRule(l, rules);
    std::vector<LineValues *> ptrs{&lines[0], &lines[1]};
    float remembered = 1;
    // 300 / 30 = 10 and 150 / 30 = 5, so the totals come to 15 plus 0.75 tax.
    ASSERT_FALSE(changeRate(ptrs, rules, remembered, 30));
    const DocumentTotals t = documentTotals(lines, input(taxkind::added, "0.05", 0, f2));
    EXPECT_DOUBLE_EQ(t.net, 15);
    EXPECT_DOUBLE_EQ(t.tax, 0.75);
    EXPECT_DOUBLE_EQ(t.total, 15.75);
}

TEST(TypedTotal, RescalesPrices)
{
    const LineRules rules = LineRules::forKind(*findDocKind(kind::sale), f0, f2, f0);
    struct Case {
        const char *name;
        const char *typed;
        double currentTotal;
        std::optional<double> option;
        bool refused;
        double expectTotal;
    };
    // The two lines of 600 and 400 total 1050 with tax, and typing 2,100, comma allowed, doubles
    // every price. With an option of 100, the factor 2000 / 1150 scales only the lines, and adding
    // the 100 back leaves 1926. A zero current total, or text that is not a number, is refused and
    // the 1050 stays.
    const Case cases[] = {
        {"double the total", "2,100", 1050, 0, false, 2100},
        {"with options the total misses", "2000", 1150, 100, false, 1926},
        {"current total 0 refused", "2000", 0, 0, true, 1050},
        {"not a number refused", "zwei", 1050, 0, true, 1050},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LineValues> lines{amountLine(600, 2), amountLine(400, 4)};
        for (auto &l : lines)
            amountRule(l, rules);
        std::vector<LineValues *> ptrs{&lines[0], &lines[1]};
        const Notice n = rescaleToTotal(ptrs, rules, c.currentTotal, QString::fromLatin1(c.typed));
        EXPECT_EQ(n.refused(), c.refused);
        TotalsInput in = input(taxkind::added, "0.05", c.option);
        const DocumentTotals t = documentTotals(lines, in);
        EXPECT_DOUBLE_EQ(t.total, c.expectTotal);
    }
}

TEST(TypedTotal, TaxAddedReachesTheTypedTotal)
{
    const LineRules rules = LineRules::forKind(*findDocKind(kind::sale), f0, f2, f0);
    std::vector<LineValues> lines{amountLine(600, 2), amountLine(400, 4)};
    for (auto &l : lines)
        amountRule(l, rules);
    DocumentTotals t = documentTotals(lines, input(taxkind::added));
    ASSERT_EQ(t.total, 1050);
    std::vector<LineValues *> ptrs{&lines[0], &lines[1]};
    ASSERT_FALSE(rescaleToTotal(ptrs, rules, t.total, QStringLiteral("2100")));
    // The prices 300 and 100 double to 600 and 200.
    EXPECT_EQ(*lines[0].item_p, 600);
    EXPECT_EQ(*lines[1].item_p, 200);
    t = documentTotals(lines, input(taxkind::added));
    EXPECT_EQ(t.total, 2100);
}

TEST(Calsum, SinglePrecisionSumsOnlyWhereTheKindKeepsThem)
{
    // A production order's total loses the units above 16,777,216.
    const std::vector<LineValues> lines{amountLine(16777216), amountLine(1, 1, 0, "A002"), amountLine(1, 1, 0, "A003")};
    // In doubles, 16777216 + 1 + 1 is 16777218. As 32-bit floats each +1 is lost and the sum stays
    // 16777216, and the total with tax, 17616076.81, comes out as 17616076.
    struct Case {
        const char *name;
        bool single;
        const char *taxKind;
        double sum, tax, total;
    } cases[] = {
        {"64-bit", false, "免稅", 16777218, 0, 16777218},
        {"32-bit", true, "免稅", 16777216, 0, 16777216},
        {"32-bit with added tax", true, "外加", 16777216, 838860.81, 17616076},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TotalsInput in = input(QString::fromUtf8(c.taxKind), QStringLiteral("0.05"), 0, f2);
        // Only this flag differs between the cases, so it alone decides the precision of the sums.
        in.singlePrecision = c.single;
        const DocumentTotals t = documentTotals(lines, in);
        EXPECT_DOUBLE_EQ(t.net, c.sum);
        EXPECT_DOUBLE_EQ(t.tax, c.tax);
        EXPECT_DOUBLE_EQ(t.total, c.total);
    }
}
