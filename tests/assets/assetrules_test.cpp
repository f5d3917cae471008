// The register's rules without a window: the straight-line figures, the
// rebuild from the depreciation lines, the database-wide asset number and
// the delete guards.

#include <gtest/gtest.h>

#include "assetfixture.h"
#include "assets/assetrules.h"
#include "common/globals.h"
#include "platform/db/dataset.h"
#include "support/testdb.h"

namespace assets = quelt::assets;

// The cases trace computeFigures. The residual is the cost divided by life plus one (130000 / 13 =
// 10000) unless one is typed. There are twelve periods per year of life. The per-period amount
// divides what remains after the residual and the prior amount by the periods left after the prior
// periods.
TEST(AssetFigures, StraightLineStepByStep)
{
    // The input fields are, in the cases' order: cost, life in years, prior amount, prior periods,
    // periods already run, and an optional typed residual. An empty optional means the residual is
    // derived.
    const struct {
        const char *name;
        assets::FigureInput input;
        assets::Figures expected;
    } cases[] = {
        {"nothing prior: 120000 / 144 = 833.33", {130000, 12, 0, 0, 0, {}}, {10000, 120000, 144, 144, 833}},
        {"prior amount and periods: 60000 / 38", {100000, 4, 20000, 10, 0, {}}, {20000, 60000, 48, 38, 1579}},
        {"a typed residual of 0 stays", {100000, 4, 20000, 10, 0, 0.0}, {0, 80000, 48, 38, 2105}},
        {"periods depreciated by runs shorten what is left",
         {130000, 12, 0, 0, 24, {}},
         {10000, 120000, 144, 120, 833}},
        {"a half rounds away from zero at each step", {5, 1, 0, 0, 0, {}}, {3, 2, 12, 12, 0}},
        {"a life of 0 spreads over no period", {1000, 0, 0, 0, 0, {}}, {1000, 0, 0, 0, 0}},
        {"the prior periods take every period", {100000, 1, 0, 12, 0, {}}, {50000, 50000, 12, 0, 0}},
    };
    // In the fourth case the 24 periods run lower periodsLeft from 144 to 120. The per-period
    // amount stays 120000 / 144 = 833, so runs do not change the amount.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const assets::Figures f = assets::computeFigures(c.input);
        EXPECT_EQ(f.residual, c.expected.residual);
        EXPECT_EQ(f.undepreciated, c.expected.undepreciated);
        EXPECT_EQ(f.periods, c.expected.periods);
        EXPECT_EQ(f.periodsLeft, c.expected.periodsLeft);
        EXPECT_EQ(f.perPeriod, c.expected.perPeriod);
        // With a life of 0 there is no period to divide by. With every period already taken the
        // same holds. The amount must still come out finite, not infinite or NaN.
        EXPECT_TRUE(std::isfinite(f.perPeriod));
    }
}

class AssetRulesTest : public AssetTest {};

// F001 is stored under the other company. The insert for kComp is still refused by the database,
// and numberTaken, which takes no company, reports the number as taken.
TEST_P(AssetRulesTest, AnAssetNumberIsUniqueOverEveryCompany)
{
    ASSERT_TRUE(Asset(QStringLiteral("F001")).store(db(), kOtherComp));
    // Whatever reaches the table, the database refuses a second F001.
    EXPECT_FALSE(db().exec(QStringLiteral("insert into fortune (comp, for_no) values (?, 'F001')"), {kComp}));
    EXPECT_TRUE(*assets::numberTaken(db(), QStringLiteral("F001")));
    EXPECT_FALSE(*assets::numberTaken(db(), QStringLiteral("F002")));
}

TEST_P(AssetRulesTest, RebuildTakesTheLinesOfEachAssetInOneBatch)
{
    // for_re adds to the undepreciated figure and for_axr subtracts from it, as the expected
    // 118734 shows.
    ASSERT_TRUE(
        Asset(QStringLiteral("A1")).set(QStringLiteral("for_re"), 500).set(QStringLiteral("for_axr"), 100).store(db()));
    // A2's four prior periods are what leave it 140 of its 144 periods.
    ASSERT_TRUE(Asset(QStringLiteral("A2")).set(QStringLiteral("for_adata"), 4).store(db()));
    // A2's figures were left as if it had been depreciated.
    exec(QStringLiteral("update fortune set for_odata = 6, for_xr = 4998, for_nc = 1 where for_no = 'A2'"));
    // Both lines are one period each, so A1 ends with two periods done and 142 left.
    storeLine(QStringLiteral("B11301"), QStringLiteral("A1"), 833, 1);
    storeLine(QStringLiteral("B11302"), QStringLiteral("A1"), 833.4, 1);
    // Lines of another company do not count.
    storeLine(QStringLiteral("B11301"), QStringLiteral("A2"), 999, 3, kOtherComp);

    qdb::Dataset list(&db());
    ASSERT_TRUE(assets::openAssets(list, kComp).ok());
    // The rebuild writes through the opened list, not straight to the table. That is why the list
    // must be opened for kComp first.
    ASSERT_TRUE(assets::rebuildFromLines(db(), kComp, list).ok());

    const struct {
        const char *number;
        double periodsDone, periodsLeft, depreciated, undepreciated;
    } expected[] = {
        // 130000 - 10000 + 500 - 100 - 1666 (the lines' 1666.4 as a whole number)
        {"A1", 2, 142, 1666.4, 118734},
        // no lines: nothing depreciated; 144 - 4 prior periods left
        {"A2", 0, 140, 0, 120000},
    };
    // A2's stale figures of 6, 4998 and 1 are overwritten even though it has no lines of its own
    // company.
    for (const auto &e : expected) {
        SCOPED_TRACE(e.number);
        const QString number = QString::fromLatin1(e.number);
        EXPECT_EQ(assetNumber(number, QStringLiteral("for_odata")), e.periodsDone);
        EXPECT_EQ(assetNumber(number, QStringLiteral("time_odata")), e.periodsLeft);
        EXPECT_DOUBLE_EQ(assetNumber(number, QStringLiteral("for_xr")), e.depreciated);
        EXPECT_EQ(assetNumber(number, QStringLiteral("for_nc")), e.undepreciated);
        // What the lines do not decide stays.
        EXPECT_EQ(assetNumber(number, QStringLiteral("for_br")), 833);
        EXPECT_EQ(assetNumber(number, QStringLiteral("for_save")), 10000);
    }
    // Nothing is left pending, so the rebuild has posted every asset's row itself.
    EXPECT_FALSE(list.hasPendingChanges());
}

TEST_P(AssetRulesTest, DeleteGuardsInTheirOrder)
{
    // A1 gets a line and a change, A2 only a change, and A3 neither, so each guard is met alone or
    // first.
    for (const char *number : {"A1", "A2", "A3"})
        ASSERT_TRUE(Asset(QString::fromLatin1(number)).store(db()));
    storeLine(QStringLiteral("B11301"), QStringLiteral("A1"), 833, 1);
    storeChange(QStringLiteral("G1130501"), QStringLiteral("A1"));
    storeChange(QStringLiteral("G1130502"), QStringLiteral("A2"));
    // A1 trips both guards, and the depreciation refusal is the one returned. The lines are
    // therefore checked before the changes.
    EXPECT_EQ(assets::checkDeletable(db(), kComp, QStringLiteral("A1")).message(), QStringLiteral("已攤提不可以刪除!"));
    EXPECT_EQ(assets::checkDeletable(db(), kComp, QStringLiteral("A2")).message(),
              QStringLiteral("已有異動不可以刪除!"));
    EXPECT_TRUE(assets::checkDeletable(db(), kComp, QStringLiteral("A3")).ok());
}

QUELT_INSTANTIATE_ENGINES(AssetRulesTest);
