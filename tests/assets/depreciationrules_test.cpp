// Depreciation runs without a window: months and numbers of the slips,
// which assets get lines and how much, the save with its write-back, the
// delete of the latest slip and the voucher.

#include <gtest/gtest.h>

#include "assetfixture.h"
#include "assets/depreciationrules.h"
#include "common/globals.h"
#include "support/forcedfailure.h"
#include "support/twoclerks.h"
#include "support/testdb.h"

#include <functional>
#include <memory>
#include <vector>

namespace assets = quelt::assets;

// Exercises the depreciation rules directly, without a window. newSlip builds a slip from a
// company, a date, a first month and a style, and the style's period count decides the last month.
// runLines chooses the assets and their amounts; saveSlip stores the header and lines and writes
// the figures back to each asset; deleteSlip undoes the latest slip; and postVoucher turns a
// reviewed slip into a transfer voucher. The fixture's runAndSave chains firstMonthOfNewSlip,
// newSlip, runLines and saveSlip in that order. Several tests use a second connection to check
// that concurrent saves, deletes and posts are decided again inside the write.
TEST(DepreciationMonths, LastMonthsAndStems)
{
    // A monthly style spans one month, a quarterly three and a yearly twelve: 2009/11 quarterly
    // ends at 2010/01 and yearly at 2010/10. The stem is B, then the year less 1911, then the
    // two-digit month, so 2009/11 gives B9811 and 2011/11 gives B10011 with a three-digit year.
    const struct {
        const char *first, *style, *last, *stem;
    } cases[] = {
        {"2009/11", "月攤提", "2009/11", "B9811"},  {"2009/11", "季攤提", "2010/01", "B9811"},
        {"2009/12", "季攤提", "2010/02", "B9812"},  {"2009/01", "年攤提", "2009/12", "B9801"},
        {"2009/11", "年攤提", "2010/10", "B9811"},  {"2010/01", "月攤提", "2010/01", "B9901"},
        {"2011/11", "月攤提", "2011/11", "B10011"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.first) + " " + c.style);
        const assets::Slip slip = assets::newSlip(kComp, QStringLiteral("2009/11/05"), QString::fromLatin1(c.first),
                                                  QString::fromUtf8(c.style));
        EXPECT_EQ(slip.lastMonth, QString::fromLatin1(c.last));
        EXPECT_EQ(assets::slipStem(slip.firstMonth), QString::fromLatin1(c.stem));
    }
    // addMonths rolls over the year and gives an empty string for a month it cannot read; a style
    // it does not know counts zero periods.
    EXPECT_EQ(assets::addMonths(QStringLiteral("2009/12"), 1), QStringLiteral("2010/01"));
    EXPECT_EQ(assets::addMonths(QStringLiteral("2009/13"), 1), QString());
    EXPECT_EQ(assets::stylePeriods(QStringLiteral("半年")), 0);
}

namespace {

class DepreciationTest : public AssetTest {
protected:
    /// Runs and saves a slip of `style` from the company's next month.
    QString runAndSave(const QString &style, const QString &date = QStringLiteral("2009/11/05"),
                       const QString &comp = kComp)
    {
        // Each step's failure is recorded without stopping the test; if runLines fails, an empty
        // string is returned, and callers compare against that.
        const auto first = assets::firstMonthOfNewSlip(db(), comp, date);
        EXPECT_TRUE(first.ok()) << first.message().toStdString();
        const assets::Slip slip = assets::newSlip(comp, date, *first, style);
        const auto lines = assets::runLines(db(), slip);
        EXPECT_TRUE(lines.ok()) << lines.message().toStdString();
        if (!lines)
            return {};
        const auto saved = assets::saveSlip(db(), slip, *lines, QStringLiteral("測試員"), date);
        EXPECT_TRUE(saved.ok()) << saved.message().toStdString();
        return saved ? *saved : QString();
    }
    // Joins the asset's for_odata, time_odata, for_xr and for_nc with slashes. A stored Asset
    // starts at 0/144/0/120000, and each period of 833 moves all four figures, so five periods
    // give 5/139/4165/115835.
    QString figures(const QString &number)
    {
        return QStringLiteral("%1/%2/%3/%4")
            .arg(assetNumber(number, QStringLiteral("for_odata")))
            .arg(assetNumber(number, QStringLiteral("time_odata")))
            .arg(assetNumber(number, QStringLiteral("for_xr")))
            .arg(assetNumber(number, QStringLiteral("for_nc")));
    }
    // Marks the slip reviewed by filling for_lock and for_locktime directly; postVoucher refuses a
    // slip without this.
    void approve(const QString &slip)
    {
        exec(QStringLiteral("update for_brlist set for_lock = '測試員', for_locktime = '2009/11/06' "
                            "where comp = ? and brlist_no = ?"),
             {kComp, slip});
    }
};

TEST_P(DepreciationTest, SlipsFollowMonthAfterMonthAndAreNumberedPerCompany)
{
    // Only A1 belongs to kComp; B1 gives the other company a slip of its own.
    ASSERT_TRUE(Asset(QStringLiteral("A1")).set(QStringLiteral("for_gdata"), QStringLiteral("2009/01/01")).store(db()));
    ASSERT_TRUE(Asset(QStringLiteral("B1"))
                    .set(QStringLiteral("for_gdata"), QStringLiteral("2009/01/01"))
                    .store(db(), kOtherComp));
    // Before any slip exists, the first month here is the month of the given date.
    EXPECT_EQ(*assets::firstMonthOfNewSlip(db(), kComp, QStringLiteral("2009/11/05")), QStringLiteral("2009/11"));
    // The number is the stem plus a two-digit serial, so the first November slip is B981101.
    EXPECT_EQ(runAndSave(QStringLiteral("月攤提")), QStringLiteral("B981101"));
    // Two companies may share a number.
    EXPECT_EQ(runAndSave(QStringLiteral("月攤提"), QStringLiteral("2009/11/05"), kOtherComp),
              QStringLiteral("B981101"));
    // The header keeps the first and last month, the date and the style.
    EXPECT_EQ(column(QStringLiteral("select brlist_data || '-' || brlist_data1 || '/' || brlist_data2 || '/' || "
                                    "for_style from for_brlist where comp = ?"),
                     {kComp}),
              QStringList{"2009/11-2009/11/2009/11/05/月攤提"});
    // The next slip starts the month after the last one, whatever date is passed: first 2009/12,
    // then a quarter from 2010/01 to 2010/03, which leaves 2010/04 as the next first month.
    EXPECT_EQ(runAndSave(QStringLiteral("月攤提")), QStringLiteral("B981201"));
    EXPECT_EQ(runAndSave(QStringLiteral("季攤提")), QStringLiteral("B990101"));
    EXPECT_EQ(*assets::firstMonthOfNewSlip(db(), kComp, QStringLiteral("2009/11/05")), QStringLiteral("2010/04"));
    // A1 got 1+1+3 = 5 periods: 144-5 = 139 left, 5×833 = 4165 accumulated and 120000-4165 =
    // 115835 undepreciated.
    EXPECT_EQ(figures(QStringLiteral("A1")), QStringLiteral("5/139/4165/115835"));
}

TEST_P(DepreciationTest, WhichAssetsGetLinesAndHowMuch)
{
    const struct {
        const char *number, *state, *acquired;
        double perPeriod, undepreciated, left;
    } stored[] = {
        {"A1", "正在使用", "2009/12/30", 833, 1000, 5},  // capped by what is undepreciated
        {"A2", "正在使用", "2009/12/01", 833, 1666, 2},  // two periods left
        {"A3", "正在使用", "2009/12/31", 833, 9000, 10}, // acquired on day 31: not yet
        {"A4", "閒置", "2009/01/01", 833, 9000, 10},     // idle
        {"A5", "正在使用", "2009/01/01", 833, 9000, 0},  // nothing left
        {"A6", "正在使用", "2009/01/01", 833, 9000, 10},
    };
    for (const auto &s : stored)
        ASSERT_TRUE(Asset(QString::fromLatin1(s.number))
                        .set(QStringLiteral("for_state"), QString::fromUtf8(s.state))
                        .set(QStringLiteral("for_gdata"), QString::fromLatin1(s.acquired))
                        .set(QStringLiteral("for_br"), s.perPeriod)
                        .set(QStringLiteral("for_nc"), s.undepreciated)
                        .set(QStringLiteral("time_odata"), s.left)
                        .store(db()));
    // A quarterly slip from 2009/12 offers three periods, and each asset takes the smaller of that
    // and its periods left. The amount is periods×833, cut to what is undepreciated: A1's 3×833 =
    // 2499 becomes 1000, A2 takes 2 periods for 1666, and A6 takes all three for 2499.
    const auto lines = assets::runLines(db(), assets::newSlip(kComp, QStringLiteral("2009/12/05"),
                                                              QStringLiteral("2009/12"), QStringLiteral("季攤提")));
    ASSERT_TRUE(lines.ok()) << lines.message().toStdString();
    QStringList got;
    for (const assets::RunLine &l : *lines)
        got << QStringLiteral("%1:%2:%3").arg(l.asset).arg(l.periods).arg(l.amount);
    EXPECT_EQ(got, (QStringList{"A1:3:1000", "A2:2:1666", "A6:3:2499"}));

    const auto yearly = assets::runLines(db(), assets::newSlip(kComp, QStringLiteral("2009/12/05"),
                                                               QStringLiteral("2009/12"), QStringLiteral("年攤提")));
    ASSERT_TRUE(yearly.ok());
    // The twelve yearly periods are still limited by A2's two periods left, so its line, the
    // second after A1's, does not change.
    EXPECT_EQ(yearly->at(1).periods, 2);
    EXPECT_EQ(yearly->at(1).amount, 1666);

    // In 2008/12 none of the assets, all acquired in 2009, qualifies.
    const auto none = assets::runLines(db(), assets::newSlip(kComp, QStringLiteral("2008/12/05"),
                                                             QStringLiteral("2008/12"), QStringLiteral("月攤提")));
    EXPECT_EQ(none.message(), QStringLiteral("沒有財產資料!"));
    // An empty style is refused by runLines as well.
    const auto noStyle =
        assets::runLines(db(), assets::newSlip(kComp, QStringLiteral("2009/12/05"), QStringLiteral("2009/12"), {}));
    EXPECT_EQ(noStyle.message(), QStringLiteral("請先選擇攤提方式!"));
}

TEST_P(DepreciationTest, SaveRefusalsWriteNothing)
{
    ASSERT_TRUE(Asset(QStringLiteral("A1")).store(db()));
    // One valid line, so each case fails only on the slip field it leaves out.
    const std::vector<assets::RunLine> oneLine{{QStringLiteral("A1"), 1, 833}};
    const struct {
        assets::Slip slip;
        std::vector<assets::RunLine> lines;
        const char *refusal;
    } cases[] = {
        {assets::newSlip(kComp, QStringLiteral("2024/05/17"), QString(), QStringLiteral("月攤提")), oneLine,
         "折舊日期不可以為空!"},
        {assets::newSlip(kComp, QStringLiteral("2024/05/17"), QStringLiteral("2024/05"), QString()), oneLine,
         "請先選擇攤提方式!"},
        {assets::newSlip(kComp, QStringLiteral("2024/05/17"), QStringLiteral("2024/05"), QStringLiteral("月攤提")),
         {},
         "尚未攤提!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.refusal);
        const auto saved =
            assets::saveSlip(db(), c.slip, c.lines, QStringLiteral("測試員"), QStringLiteral("2024/05/17"));
        EXPECT_EQ(saved.message(), QString::fromUtf8(c.refusal));
        // Each refusal comes before anything is written, so both tables stay empty.
        EXPECT_EQ(count(QStringLiteral("select count(*) from for_brlist")), 0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from for_brlist_item")), 0);
    }
}

TEST_P(DepreciationTest, SaveWritesBackAndACorrectedLineIsTakenOver)
{
    ASSERT_TRUE(Asset(QStringLiteral("A1")).store(db()));
    ASSERT_TRUE(Asset(QStringLiteral("A2")).set(QStringLiteral("for_adata"), 4).store(db()));
    // A quarter from 2024/05 is numbered B1130501, since 2024-1911 = 113.
    const QString slip = runAndSave(QStringLiteral("季攤提"), QStringLiteral("2024/05/17"));
    ASSERT_EQ(slip, QStringLiteral("B1130501"));
    // Both assets take three periods of 833; A2's for_adata of 4 shows as 137 periods left instead
    // of 141.
    EXPECT_EQ(figures(QStringLiteral("A1")), QStringLiteral("3/141/2499/117501"));
    EXPECT_EQ(figures(QStringLiteral("A2")), QStringLiteral("3/137/2499/117501"));
    // The lines keep each asset's figures from before the run.
    EXPECT_EQ(rowTexts(QStringLiteral("select for_no, for_xr, time_odata, for_count1, for_br from for_brlist_item "
                                      "where brlist_no = ? order by for_no"),
                       {slip}),
              (QStringList{"A1:0:144:3:2499", "A2:0:144:3:2499"}));
    // The header totals 2×2499 = 4998 over two lines.
    EXPECT_EQ(scalar(QStringLiteral("select for_brsum from for_brlist")).toDouble(), 4998);
    EXPECT_EQ(scalar(QStringLiteral("select for_count from for_brlist")).toInt(), 2);

    // A corrected line, one period of 1000 for A2, is written back again.
    exec(QStringLiteral("update for_brlist_item set for_br = 1000, for_count1 = 1 where for_no = 'A2'"));
    ASSERT_TRUE(assets::writeBack(db(), kComp, slip).ok());
    // A2 is recomputed from the figures kept on the line, not added to its already updated ones: 1
    // period, 139 left, 1000 accumulated and 119000 undepreciated. A1, written back a second time,
    // keeps its figures.
    EXPECT_EQ(figures(QStringLiteral("A2")), QStringLiteral("1/139/1000/119000"));
    EXPECT_EQ(figures(QStringLiteral("A1")), QStringLiteral("3/141/2499/117501"));
}

TEST_P(DepreciationTest, OnlyTheLatestSlipIsDeletedAndItsAssetsRestored)
{
    ASSERT_TRUE(Asset(QStringLiteral("A1")).store(db()));
    // before holds A1's figures after the May slip alone, the state the first successful delete
    // must restore.
    const QString first = runAndSave(QStringLiteral("月攤提"), QStringLiteral("2024/05/17"));
    const QString before = figures(QStringLiteral("A1"));
    const QString second = runAndSave(QStringLiteral("季攤提"), QStringLiteral("2024/05/17"));
    // The quarter starts at 2024/06, the month after the first slip.
    ASSERT_EQ(second, QStringLiteral("B1130601"));
    // Only the company's latest slip may be deleted.
    EXPECT_EQ(assets::deleteSlip(db(), kComp, first).message(), QStringLiteral("不是最後一筆不可刪除!"));
    ASSERT_TRUE(assets::deleteSlip(db(), kComp, second).ok());
    EXPECT_EQ(figures(QStringLiteral("A1")), before);
    EXPECT_EQ(count(QStringLiteral("select count(*) from for_brlist_item where brlist_no = ?"), {second}), 0);
    ASSERT_TRUE(assets::deleteSlip(db(), kComp, first).ok());
    // After both deletes, A1 is back at its stored figures.
    EXPECT_EQ(figures(QStringLiteral("A1")), QStringLiteral("0/144/0/120000"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from for_brlist")), 0);
}

TEST_P(DepreciationTest, AVoucherDebitsTheExpenseAndCreditsTheAccumulation)
{
    storeAccount(QStringLiteral("6101001"), QStringLiteral("折舊費用"));
    storeAccount(QStringLiteral("1509001"), QStringLiteral("累計折舊"));
    for (const char *number : {"A1", "A2"})
        ASSERT_TRUE(Asset(QString::fromLatin1(number))
                        .set(QStringLiteral("for_acct1"), QStringLiteral("6101001"))
                        .set(QStringLiteral("for_acct2"), QStringLiteral("1509001"))
                        .store(db()));
    // A3 has the expense account but no accumulation account.
    ASSERT_TRUE(Asset(QStringLiteral("A3")).set(QStringLiteral("for_acct1"), QStringLiteral("6101001")).store(db()));
    const QString slip = runAndSave(QStringLiteral("月攤提"), QStringLiteral("2024/05/17"));

    // Posting before review is refused.
    EXPECT_EQ(assets::postVoucher(db(), kComp, slip, QStringLiteral("測試員"), QStringLiteral("2024/05/20")).message(),
              QStringLiteral("尚未審核不可以拋轉!"));
    approve(slip);
    // An asset without its accumulation account: refused, naming it, nothing written.
    const auto refused = assets::postVoucher(db(), kComp, slip, QStringLiteral("測試員"), QStringLiteral("2024/05/20"));
    EXPECT_TRUE(refused.message().endsWith(QStringLiteral(": A3"))) << refused.message().toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from fincm")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fincd")), 0);

    exec(QStringLiteral("update fortune set for_acct2 = '1509001' where for_no = 'A3'"));
    const auto posted = assets::postVoucher(db(), kComp, slip, QStringLiteral("測試員"), QStringLiteral("2024/05/20"));
    ASSERT_TRUE(posted.ok()) << posted.message().toStdString();
    // The voucher number is F, then the slip date 2024/05/17 as yymmdd, then a three-digit serial;
    // the posting date 2024/05/20 plays no part.
    EXPECT_EQ(*posted, QStringLiteral("F240517001"));
    EXPECT_EQ(scalar(QStringLiteral("select finc_no from for_brlist")).toString(), *posted);
    // Each asset gives a debit of 833 to its expense account and a credit of 833 to its
    // accumulation account, numbered in turn.
    EXPECT_EQ(rowTexts(QStringLiteral("select find_sn, find_acc, find_dec, find_cre, find_tdec, find_tcre from fincd "
                                      "where find_no = ? order by find_sn"),
                       {*posted}),
              (QStringList{"1:6101001:833:0:833:0", "2:1509001:0:833:0:833", "3:6101001:833:0:833:0",
                           "4:1509001:0:833:0:833", "5:6101001:833:0:833:0", "6:1509001:0:833:0:833"}));
    // The voucher header has three debit and three credit lines, each side totalling 3×833 = 2499,
    // with the slip date, a fixed text and the slip number.
    EXPECT_EQ(rowTexts(QStringLiteral("select finm_type, finm_dcou, finm_ccou, finm_deb, finm_cre, finm_pre from fincm "
                                      "where finm_no = ?"),
                       {*posted}),
              QStringList{"轉帳傳票:3:3:2499:2499:2024/05/17-固定資產攤提轉入-B1130501"});
    // Because the slip now carries its voucher number, a second post is refused.
    EXPECT_EQ(assets::postVoucher(db(), kComp, slip, QStringLiteral("測試員"), QStringLiteral("2024/05/20")).message(),
              QStringLiteral("已拋轉傳票!"));

    // The slip stays while its voucher exists.
    exec(QStringLiteral("update for_brlist set for_lock = ''"));
    EXPECT_TRUE(assets::deleteSlip(db(), kComp, slip).message().contains(QStringLiteral("請先刪除傳票")));
    // Once both voucher tables are emptied, the slip can be deleted.
    exec(QStringLiteral("delete from fincd"));
    exec(QStringLiteral("delete from fincm"));
    EXPECT_TRUE(assets::deleteSlip(db(), kComp, slip).ok());
}

// Two clerks open the run of the same month, both press 攤提, then both save.
TEST_P(DepreciationTest, TwoClerksRunningTheSameMonthDepreciateItOnce)
{
    ASSERT_TRUE(Asset(QStringLiteral("A1")).store(db()));
    ASSERT_TRUE(Asset(QStringLiteral("A2")).store(db()));
    // A second connection plays the other clerk.
    std::unique_ptr<qdb::Connection> second = m_db->connectAgain();
    const QString date = QStringLiteral("2024/05/17");
    qdb::Connection *clerks[] = {&db(), second.get()};
    std::vector<assets::RunLine> lines[2];
    assets::Slip slips[2];
    // Both clerks ask for the first month before either saves, so both slips start at 2024/05, one
    // monthly and one quarterly.
    for (int c = 0; c < 2; ++c) {
        slips[c] = assets::newSlip(kComp, date, *assets::firstMonthOfNewSlip(*clerks[c], kComp, date),
                                   c == 0 ? QStringLiteral("月攤提") : QStringLiteral("季攤提"));
        lines[c] = *assets::runLines(*clerks[c], slips[c]);
    }
    const auto first = assets::saveSlip(*clerks[0], slips[0], lines[0], QStringLiteral("甲"), date);
    ASSERT_TRUE(first.ok()) << first.message().toStdString();
    // The second save checks again and finds May already covered by B1130501.
    const auto again = assets::saveSlip(*clerks[1], slips[1], lines[1], QStringLiteral("乙"), date);
    EXPECT_EQ(again.message(), QStringLiteral("折舊單 B1130501 已攤提 2024/05 至 2024/05，不可重複攤提!"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from for_brlist")), 1);
    // Only the first slip's lines exist, one for A1 and one for A2.
    EXPECT_EQ(count(QStringLiteral("select count(*) from for_brlist_item")), 2);
    // A1 was depreciated for one month only: 1/143/833/119167.
    EXPECT_EQ(figures(QStringLiteral("A1")), QStringLiteral("1/143/833/119167"));
}

// The same at the same moment: exactly one slip, each asset depreciated once.
TEST_P(DepreciationTest, TwoClerksSavingAtOnceLeaveOneSlip)
{
    ASSERT_TRUE(Asset(QStringLiteral("A1")).store(db()));
    const QString date = QStringLiteral("2024/05/17");
    QString outcomes[2];
    // Each clerk prepares its slip on its own connection before atTheMark; only the saves come
    // after it.
    qtest::twoClerksAtOnce(*m_db, [&](qdb::Connection &mine, int c, const std::function<void()> &atTheMark) {
        const assets::Slip slip =
            assets::newSlip(kComp, date, *assets::firstMonthOfNewSlip(mine, kComp, date), QStringLiteral("月攤提"));
        const auto lines = assets::runLines(mine, slip);
        atTheMark();
        const auto saved = assets::saveSlip(mine, slip, *lines, QStringLiteral("測試員"), date);
        outcomes[c] = saved ? QStringLiteral("saved") : saved.message();
    });
    QStringList both{outcomes[0], outcomes[1]};
    // Sorting makes the check independent of which clerk won; "saved" sorts before the refusal
    // text.
    both.sort();
    EXPECT_EQ(both, (QStringList{QStringLiteral("saved"),
                                 QStringLiteral("折舊單 B1130501 已攤提 2024/05 至 2024/05，不可重複攤提!")}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from for_brlist")), 1);
    EXPECT_EQ(figures(QStringLiteral("A1")), QStringLiteral("1/143/833/119167"));
}

// One clerk deletes the latest slip (the window's check passed) while
// another saves the next month's: the delete decides again and is refused.
TEST_P(DepreciationTest, TheLatestSlipIsNotDeletedWhileAnotherClerkSavesTheNextOne)
{
    ASSERT_TRUE(Asset(QStringLiteral("A1")).store(db()));
    const QString may = runAndSave(QStringLiteral("月攤提"), QStringLiteral("2024/05/17"));
    ASSERT_FALSE(may.isEmpty());
    std::unique_ptr<qdb::Connection> second;
    quelt::Result deleted;
    // The three steps are a June save on db(), the May deletable check on a fresh connection, and
    // the May delete on that same connection.
    qtest::whileHeldOpen(
        db(), [&] { EXPECT_FALSE(runAndSave(QStringLiteral("月攤提"), QStringLiteral("2024/06/17")).isEmpty()); },
        [&] {
            second = m_db->connectAgain();
            EXPECT_TRUE(assets::checkSlipDeletable(*second, kComp, may).ok());
        },
        [&] {
            deleted = assets::deleteSlip(*second, kComp, may);
            second.reset();
        });
    // The delete decides again and finds June as the latest slip.
    EXPECT_EQ(deleted.message(), QStringLiteral("不是最後一筆不可刪除!"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from for_brlist")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from for_brlist_item")), 2);
    // Both months stand for A1: 2×833 = 1666 accumulated and 142 periods left.
    EXPECT_EQ(figures(QStringLiteral("A1")), QStringLiteral("2/142/1666/118334"));
}

// A save cut at its header, after its lines are written, leaves nothing.
TEST_P(DepreciationTest, ASaveFailingAfterItsLinesWritesNothing)
{
    ASSERT_TRUE(Asset(QStringLiteral("A1")).store(db()));
    // refuseWrites makes the header insert into for_brlist fail after the lines have been written.
    ASSERT_NO_FATAL_FAILURE(qtest::refuseWrites(db(), QStringLiteral("for_brlist")));
    const QString date = QStringLiteral("2024/05/17");
    const assets::Slip slip = assets::newSlip(kComp, date, QStringLiteral("2024/05"), QStringLiteral("月攤提"));
    const auto saved = assets::saveSlip(db(), slip, *assets::runLines(db(), slip), QStringLiteral("測試員"), date);
    EXPECT_FALSE(saved.ok());
    // The lines written before the failure are gone, and A1 keeps its stored figures.
    EXPECT_EQ(count(QStringLiteral("select count(*) from for_brlist_item")), 0);
    EXPECT_EQ(figures(QStringLiteral("A1")), QStringLiteral("0/144/0/120000"));
}

// Two clerks post one reviewed slip at once: one voucher.
TEST_P(DepreciationTest, ASlipPostedByTwoClerksAtOnceGetsOneVoucher)
{
    storeAccount(QStringLiteral("6101001"), QStringLiteral("折舊"));
    storeAccount(QStringLiteral("1509001"), QStringLiteral("累計折舊"));
    ASSERT_TRUE(Asset(QStringLiteral("A1"))
                    .set(QStringLiteral("for_acct1"), QStringLiteral("6101001"))
                    .set(QStringLiteral("for_acct2"), QStringLiteral("1509001"))
                    .store(db()));
    const QString slip = runAndSave(QStringLiteral("月攤提"), QStringLiteral("2024/05/17"));
    approve(slip);
    QString outcomes[2];
    qtest::twoClerksAtOnce(*m_db, [&](qdb::Connection &mine, int c, const std::function<void()> &atTheMark) {
        // Both clerks start posting at the mark, so the two posts race.
        atTheMark();
        const auto posted =
            assets::postVoucher(mine, kComp, slip, QStringLiteral("測試員"), QStringLiteral("2024/05/20"));
        outcomes[c] = posted ? QStringLiteral("posted") : posted.message();
    });
    QStringList both{outcomes[0], outcomes[1]};
    both.sort();
    // "posted" sorts before the refusal, so the front entry is the winner and the back entry the
    // loser.
    EXPECT_EQ(both.front(), QStringLiteral("posted"));
    EXPECT_TRUE(both.back().startsWith(QStringLiteral("已拋轉傳票"))) << both.back().toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from fincm")), 1);
    // The slip points at the one voucher that exists.
    EXPECT_EQ(count(QStringLiteral("select count(*) from for_brlist where finc_no in (select finm_no from fincm)")), 1);
}

} // namespace

QUELT_INSTANTIATE_ENGINES(DepreciationTest);
