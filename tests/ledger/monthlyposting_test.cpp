// Monthly posting: the rows a month gives (per account, name and
// department, counts of lines above 0, negative lines in the sums, the
// chart's class data), the empty department, a second posting, a failing
// posting keeping the old rows, the closing period and the opening rows,
// the refused months; and the window's "開始過帳".

#include "common/globals.h"
#include "ledger/monthlyposting.h"
#include "ledger/monthlypostingwindow.h"
#include "ledgerfixture.h"
#include "platform/ui/dbgrid.h"
#include "support/twoclerks.h"
#include "support/testdb.h"

#include <QHeaderView>

#include <memory>

using namespace quelt;

// Fixture for the monthly posting: on top of LedgerTest it stores a small chart, the classes 4 and
// 41 and the account 4111, then voucher lines chosen so that each May case lands in a posted row
// of its own while the June, period 13 and opening lines must stay out of May.
class MonthlyPostingTest : public LedgerTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LedgerTest::SetUp());
        storeSmallChart();
        storeClass(QStringLiteral("4"), QStringLiteral("營業收入"));
        storeClass(QStringLiteral("41"), QStringLiteral("銷貨收入類"));
        storeAccount(QStringLiteral("4111"), QStringLiteral("銷貨收入"));
        // 4111 is put on the 貸 side so the finp_side column of its posted rows can be checked
        // against the chart.
        exec(QStringLiteral("update acct set acct_side = '貸' where acct_4 = '4111'"));
        storeLine("F240501001", 1, "2024/05/01", "1101001", "台北總店", 100, 0, QString());
        storeLine("F240501001", 2, "2024/05/01", "4111", "銷貨收入", 0, 100, QString());
        // QVariant() stores a null department; these two lines are the two null departments the
        // refusal test counts, and their -50 amounts are summed into May but not counted.
        storeLine("F240502001", 1, "2024/05/02", "1101001", "台北總店", -50, 0, QVariant());
        storeLine("F240502001", 2, "2024/05/02", "4111", "銷貨收入", 0, -50, QVariant());
        storeLine("F240503001", 1, "2024/05/03", "1101001", "台北總店", 30, 0, QStringLiteral("業務"));
        // The name 銷售收入 differs from the other 4111 lines, so this line gets a posted row of its
        // own.
        storeLine("F240503001", 2, "2024/05/03", "4111", "銷售收入", 0, 30, QStringLiteral("業務"));
        // Dated the last day of May, on an account missing from the chart.
        storeLine("F240503002", 1, "2024/05/31", "9999001", "已刪科目", 7, 0, QString());
        storeLine("F240503002", 2, "2024/05/31", "1101001", "台北總店", 0, 7, QString());
        // June, the period 13 and the opening voucher 0000000000 in January: none of these may
        // enter May.
        storeLine("F240601001", 1, "2024/06/01", "1101001", "台北總店", 500, 0, QString());
        storeLine("F249999999", 1, "2024/13/01", "4111", "銷貨收入", 999, 0, QString());
        storeLine("0000000000", 1, "2024/01/01", "1101001", "台北總店", 1000, 0, QString());
    }
};

TEST_P(MonthlyPostingTest, AMonthGivesOneRowPerAccountNameAndDepartment)
{
    post(QStringLiteral("2024/05"));
    // The blank-department 1101001 row sums 100 and -50 into a debit of 50 with a count of 1, and
    // takes the 7 credited on F240503002. finp_acct and finp_acct1 follow the account's first four
    // characters and its first character. The side, finp_acct2 and the class name come from the
    // chart, so 9999001 has none of them.
    EXPECT_EQ(posted(QStringLiteral("2024/05"),
                     QStringLiteral("finp_acc, finp_accN, finp_dep, finp_dec, finp_dcou, finp_cre, finp_ccou, "
                                    "finp_acct, finp_acct1, finp_acct2, finp_side, finp_accCN, finp_pdec, finp_pcre")),
              QStringList({
                  // the null department posted as '', the -50 line in the sum and not counted
                  "1101001|台北總店||50|1|7|1|1101|1|11|借|流動資產|~|~",
                  "1101001|台北總店|業務|30|1|0|0|1101|1|11|借|流動資產|~|~",
                  "4111|銷售收入|業務|0|0|30|1|4111|4|41|貸|銷貨收入類|~|~",
                  "4111|銷貨收入||0|0|50|1|4111|4|41|貸|銷貨收入類|~|~",
                  // an account missing from the chart: no class data
                  "9999001|已刪科目||7|1|0|0|9999|9|~|~|~|~|~",
              }));
    // A posting leaves no null department in fincd; the refusal test shows there were two before
    // it.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fincd where find_dep is null")), 0)
        << "the empty department stays in the voucher lines";
}

TEST_P(MonthlyPostingTest, PostingAgainGivesTheSameRowsAndKeepsOtherPeriodsAndKinds)
{
    // Existing rows for the same company: a 開帳 row for May, a 過帳 row for April and a stale 過帳 row
    // of 88 for May; only the last may be replaced.
    exec(QStringLiteral("insert into finpos (comp, finp_dat, finp_acc, finp_dec, finp_temp) values "
                        "(?, '2024/05', '1101001', 1234, '開帳'), (?, '2024/04', '1101001', 9, '過帳'), "
                        "(?, '2024/05', '1101001', 88, '過帳')"),
         {kComp, kComp, kComp});
    const QString all = QStringLiteral("finp_acc, finp_accN, finp_dep, finp_dec, finp_dcou, finp_cre, finp_ccou");
    post(QStringLiteral("2024/05"));
    const QStringList once = posted(QStringLiteral("2024/05"), all);
    post(QStringLiteral("2024/05"));
    EXPECT_EQ(posted(QStringLiteral("2024/05"), all), once);
    // Five rows, not six: the stale May row of 88 was replaced, and the second posting replaced
    // the first in the same way.
    EXPECT_EQ(once.size(), 5);
    EXPECT_EQ(count(QStringLiteral("select count(*) from finpos where finp_temp = '開帳' and finp_dec = 1234")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from finpos where finp_dat = '2024/04'")), 1);

    // The closing voucher's lines belong to no month, only to the closing period.
    post(QStringLiteral("2024/12"));
    EXPECT_EQ(posted(QStringLiteral("2024/12"), all), QStringList());
    post(QStringLiteral("2024/13"));
    EXPECT_EQ(posted(QStringLiteral("2024/13"), all), QStringList({"4111|銷貨收入||999|1|0|0"}));
    // The opening voucher counts when its month is posted.
    post(QStringLiteral("2024/01"));
    EXPECT_EQ(posted(QStringLiteral("2024/01"), all), QStringList({"1101001|台北總店||1000|1|0|0"}));
}

TEST_P(MonthlyPostingTest, AFailingPostingKeepsTheMonthsOldRows)
{
    post(QStringLiteral("2024/05"));
    const QString all = QStringLiteral("finp_acc, finp_accN, finp_dep, finp_dec, finp_cre");
    const QStringList before = posted(QStringLiteral("2024/05"), all);
    // A column gone makes the insert fail after the delete ran.
    exec(QStringLiteral("alter table finpos rename column finp_side to finp_side_gone"));
    // A new May line makes any successful repost differ, so unchanged rows show that the failed
    // run, its delete included, left nothing behind.
    storeLine("F240520001", 1, "2024/05/20", "1101001", "台北總店", 1, 0, QString());
    const Result r = postMonth(db(), kComp, QStringLiteral("2024/05"));
    EXPECT_FALSE(r.ok());
    // Renamed back so the table has its usual columns before it is read again.
    exec(QStringLiteral("alter table finpos rename column finp_side_gone to finp_side"));
    EXPECT_EQ(posted(QStringLiteral("2024/05"), all), before);
}

TEST_P(MonthlyPostingTest, TwoClerksPostingOneMonthAtOnceLeaveItsRowsOnce)
{
    const QString all = QStringLiteral("finp_acc, finp_accN, finp_dep, finp_dec, finp_dcou, finp_cre, finp_ccou");
    post(QStringLiteral("2024/05"));
    const QStringList once = posted(QStringLiteral("2024/05"), all);
    Result second;
    std::unique_ptr<qdb::Connection> other;
    // One posting runs on db() and another on a second connection from m_db under
    // qtest::whileHeldOpen. The second must succeed, and the month must still hold one posting's
    // rows with nothing doubled.
    qtest::whileHeldOpen(
        db(), [&] { EXPECT_TRUE(postMonth(db(), kComp, QStringLiteral("2024/05")).ok()); },
        [&] { other = m_db->connectAgain(); },
        [&] {
            second = postMonth(*other, kComp, QStringLiteral("2024/05"));
            other.reset();
        });
    EXPECT_TRUE(second.ok()) << second.message().toStdString();
    EXPECT_EQ(posted(QStringLiteral("2024/05"), all), once);
}

TEST_P(MonthlyPostingTest, AnEmptyOrMalformedMonthIsRefusedBeforeAnythingChanges)
{
    // Period 13 is accepted as the closing period, so 14 is refused, along with 00, a one-digit
    // month, blanks and letters.
    for (const char *month : {"", "    /  ", "2024/  ", "2024/5", "2024/00", "2024/14", "abcd/05"}) {
        SCOPED_TRACE(month);
        const Result r = postMonth(db(), kComp, QString::fromUtf8(month));
        EXPECT_EQ(r.message(), QStringLiteral("請輸入過帳月份！"));
        // Still the two null departments, so each refusal came before fincd was touched.
        EXPECT_EQ(count(QStringLiteral("select count(*) from fincd where find_dep is null")), 2);
    }
}

TEST_P(MonthlyPostingTest, TheWindowPostsTheMonthAndShowsItsRows)
{
    MonthlyPostingWindow w;
    EXPECT_EQ(w.monthEdit()->maskedText(), QStringLiteral("2024/05"));
    EXPECT_TRUE(w.rows().isEmpty());
    w.postButton()->click();
    EXPECT_EQ(w.rows().recordCount(), 5);
    EXPECT_EQ(w.rows().fieldByName(QStringLiteral("finp_acc")).asString(), QStringLiteral("1101001"));
    EXPECT_EQ(lastText(), QStringLiteral("過帳完畢!"));
    EXPECT_EQ(lastCaption(), QStringLiteral("資料完成"));
    // The count columns show their whole titles.
    auto *grid = w.findChild<qui::DBGrid *>();
    ASSERT_NE(grid, nullptr);
    const QHeaderView *header = grid->horizontalHeader();
    // Each header section must be at least as wide as its title plus 8 pixels.
    for (int column = 0; column < header->count(); ++column) {
        const QString title = grid->model()->headerData(column, Qt::Horizontal).toString();
        SCOPED_TRACE(title.toStdString());
        EXPECT_LE(header->fontMetrics().horizontalAdvance(title) + 8, header->sectionSize(column));
    }

    w.monthEdit()->setMaskedText(QString());
    w.postButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("請輸入過帳月份！"));
    EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
    // The five rows of the first click remain; the refused month wrote nothing.
    EXPECT_EQ(count(QStringLiteral("select count(*) from finpos")), 5);
}

QUELT_INSTANTIATE_ENGINES(MonthlyPostingTest);
