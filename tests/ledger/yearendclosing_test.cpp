// The year-end closing: the lines of "結轉" without widgets (one reversing
// line per account and department, three result lines per department for
// a profit, a loss and zero), and the window driven offscreen: the stored
// voucher and period 13, repeated closings, a failed save, deleting, a
// year without income or expense, the year box with the leave question, and
// the four windows opened by their Names with their rights.

#include <QMessageBox>

#include "common/globals.h"
#include "ledger/monthlyposting.h"
#include "ledger/yearendclosing.h"
#include "ledger/yearendclosingwindow.h"
#include "ledgerfixture.h"
#include "shell/mainwindow.h"
#include "support/twoclerks.h"
#include "support/testdb.h"

#include <memory>

using namespace quelt;

class ClosingTest : public LedgerTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LedgerTest::SetUp());
        // 3229 and 3211 are the accounts that the result lines of the closing book on.
        storeAccount(QStringLiteral("4111001"), QStringLiteral("門市收入"));
        storeAccount(QStringLiteral("6111001"), QStringLiteral("薪資"));
        storeAccount(QStringLiteral("3229"), QStringLiteral("本期損益"));
        storeAccount(QStringLiteral("3211"), QStringLiteral("累計盈虧"));
        // A: profit 600; B: zero; C: loss 500; D: an account whose year nets to zero.
        const QString v = QStringLiteral("F231215001");
        storeLine(v, 1, QStringLiteral("2023/12/15"), QStringLiteral("4111001"), QStringLiteral("門市收入"), 0, 1000,
                  QStringLiteral("A"));
        storeLine(v, 2, QStringLiteral("2023/12/15"), QStringLiteral("6111001"), QStringLiteral("薪資"), 400, 0,
                  QStringLiteral("A"));
        storeLine(v, 3, QStringLiteral("2023/12/15"), QStringLiteral("4111001"), QStringLiteral("門市收入"), 0, 300,
                  QStringLiteral("B"));
        storeLine(v, 4, QStringLiteral("2023/12/15"), QStringLiteral("6111001"), QStringLiteral("薪資"), 300, 0,
                  QStringLiteral("B"));
        storeLine(v, 5, QStringLiteral("2023/12/15"), QStringLiteral("6111001"), QStringLiteral("薪資"), 500, 0,
                  QStringLiteral("C"));
        storeLine(v, 6, QStringLiteral("2023/12/15"), QStringLiteral("4111001"), QStringLiteral("門市收入"), 50, 50,
                  QStringLiteral("D"));
        // A line on 1101001 with 0 on both sides is not among the closing lines below, so it only
        // checks that such an account is left out.
        storeLine(v, 7, QStringLiteral("2023/12/15"), QStringLiteral("1101001"), QStringLiteral("現金"), 0, 0,
                  QStringLiteral("A"));
    }

    // Renders a line as account|name|department|debit|credit, with the amounts in the posted
    // number format.
    static QString lineText(const VoucherLine &l)
    {
        return QStringList{l.account, l.accountName, l.department, postedNumberText(l.debit),
                           postedNumberText(l.credit)}
            .join(u'|');
    }
    /// The stored closing of 2023: header, lines and the period's rows.
    QStringList storedClosing()
    {
        // Each row is concatenated into one string, and header, lines and period 13 are appended
        // in a fixed order. Comparing two results therefore catches any change to the stored
        // closing.
        QStringList all =
            column(QStringLiteral("select finm_no || '|' || finm_dat || '|' || finm_cur || '|' || finm_type "
                                  "|| '|' || finm_for || '|' || finm_dcou || '|' || finm_ccou "
                                  "from fincm where comp = ?"),
                   {kComp});
        all += column(
            QStringLiteral("select find_sn || '|' || find_acc || '|' || find_acct || '|' || find_dep || '|' || "
                           "find_dat || '|' || find_mon from fincd where comp = ? and find_no = ? order by find_sn"),
            {kComp, closingVoucherNumber(2023)});
        all += posted(QStringLiteral("2023/13"), QStringLiteral("finp_acc, finp_dep, finp_dec, finp_cre"));
        return all;
    }
    // Setting the year box text loads that year into the window, as the header checks after each
    // call show.
    static void showYear(YearEndClosingWindow &w, int year) { w.yearBox()->setCurrentText(QString::number(year)); }
};

TEST_P(ClosingTest, ReversingLinesPerAccountAndDepartmentThenThreeResultLinesEach)
{
    const Expected<std::vector<VoucherLine>> lines = buildClosingLines(db(), kComp, 2023);
    ASSERT_TRUE(lines.ok()) << lines.message().toStdString();
    QStringList shown;
    for (const VoucherLine &l : *lines)
        shown << lineText(l);
    // Each account and department is reversed once on the opposite side. Revenue A with a 1000
    // credit becomes a 1000 debit. Each department then gets two 3229 lines and one 3211 line:
    // profit A 600 ends on a 3211 credit, loss C 500 on a 3211 debit, and B and D are all zeros.
    // Zero lines are still built here.
    EXPECT_EQ(shown, QStringList({
                         "4111001|門市收入|A|1000|0",
                         "6111001|薪資|A|0|400",
                         "4111001|門市收入|B|300|0",
                         "6111001|薪資|B|0|300",
                         "6111001|薪資|C|0|500",
                         "4111001|門市收入|D|0|0",
                         "3229|本期損益|A|0|600",
                         "3229|本期損益|A|600|0",
                         "3211|累計盈虧|A|0|600", // profit
                         "3229|本期損益|B|0|0",
                         "3229|本期損益|B|0|0",
                         "3211|累計盈虧|B|0|0", // zero
                         "3229|本期損益|C|500|0",
                         "3229|本期損益|C|0|500",
                         "3211|累計盈虧|C|500|0", // loss
                         "3229|本期損益|D|0|0",
                         "3229|本期損益|D|0|0",
                         "3211|累計盈虧|D|0|0",
                     }));
    // December was posted again; nothing of the closing is stored yet.
    EXPECT_FALSE(posted(QStringLiteral("2023/12"), QStringLiteral("finp_acc")).isEmpty());
    // Building the lines stores no header.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fincm where comp = ?"), {kComp}), 0);
}

// Vouchers written before every writer stored 0 left the unused side
// without a value: posting and closing count it as 0, so the revenue of
// such a year is closed like any other.
TEST_P(ClosingTest, ASideStoredWithoutAValueCountsAsZero)
{
    exec(QStringLiteral("update fincd set find_dec = null, find_tdec = null where comp = ? and find_cre > 0"), {kComp});
    exec(QStringLiteral("update fincd set find_cre = null, find_tcre = null where comp = ? and find_dec > 0 "
                        "and find_cre = 0"),
         {kComp});
    // Posting December again must turn the missing sides into 0 in finpos.
    post(QStringLiteral("2023/12"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from finpos where comp = ? and (finp_dec is null or "
                                   "finp_cre is null)"),
                    {kComp}),
              0);
    EXPECT_EQ(posted(QStringLiteral("2023/12"), QStringLiteral("finp_acc, finp_dep, finp_dec, finp_cre"))
                  .filter(QStringLiteral("4111001|A")),
              QStringList{QStringLiteral("4111001|A|0|1000")});
    const Expected<std::vector<VoucherLine>> lines = buildClosingLines(db(), kComp, 2023);
    ASSERT_TRUE(lines.ok()) << lines.message().toStdString();
    QStringList shown;
    for (const VoucherLine &l : *lines)
        shown << lineText(l);
    EXPECT_TRUE(shown.contains(QStringLiteral("4111001|門市收入|A|1000|0"))) << shown.join(u'\n').toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("3211|累計盈虧|A|0|600"))) << shown.join(u'\n').toStdString();
}

TEST_P(ClosingTest, SavedTwiceTheSameVoucherAndPeriodThirteen)
{
    YearEndClosingWindow w;
    showYear(w, 2023);
    // Showing the year loads its closing number before anything is built or saved.
    EXPECT_EQ(w.header().fieldByName(QStringLiteral("finm_no")).asString(), QStringLiteral("F239999999"));
    EXPECT_FALSE(w.hasUnsavedChanges());
    // Pressing the close button builds the lines, which marks the window as unsaved.
    w.closeButton()->click();
    EXPECT_TRUE(w.hasUnsavedChanges());
    ASSERT_TRUE(w.toolbar()->saveButton()->isEnabled());
    w.toolbar()->saveButton()->click();
    EXPECT_FALSE(w.hasUnsavedChanges());

    const QStringList first = storedClosing();
    ASSERT_GE(first.size(), 1);
    // Zero lines dropped: 5 reversals and the 6 result lines of A and C.
    EXPECT_EQ(first.front(), QStringLiteral("F239999999|2023/12/31|NT$|轉帳傳票|%.0f|5|6"));
    // The closing lines are dated in period 13: day 2023/13/01, month 2023/13.
    EXPECT_TRUE(first.contains(QStringLiteral("1|4111001|4111|A|2023/13/01|2023/13")));
    // 1000+300+600+500+500 on the debit side equals 400+300+500+600+600+500 on the credit side,
    // both 2900.
    EXPECT_EQ(scalar(QStringLiteral("select finm_deb from fincm where comp = ?"), {kComp}).toDouble(), 2900);
    EXPECT_EQ(scalar(QStringLiteral("select finm_cre from fincm where comp = ?"), {kComp}).toDouble(), 2900);
    EXPECT_EQ(posted(QStringLiteral("2023/13"), QStringLiteral("finp_acc, finp_dep, finp_dec, finp_cre"))
                  .filter(QStringLiteral("|C|")),
              QStringList({"3211|C|500|0", "3229|C|500|500", "6111001|C|0|500"}));

    // Closing and saving the same year again must reproduce exactly the same stored rows, with no
    // second voucher.
    w.closeButton()->click();
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(storedClosing(), first);
}

// The result accounts are the closing's own: a chart without them takes the
// closing all the same; an account of the reversing lines gone from the
// chart refuses it, naming the account, and nothing is written.
TEST_P(ClosingTest, TheResultAccountsNeedNotBeInTheChartTheOthersMust)
{
    // Removing the two result accounts from the chart must not stop the save.
    exec(QStringLiteral("delete from acct where comp = ? and acct_4 in ('3229', '3211')"), {kComp});
    YearEndClosingWindow w;
    showYear(w, 2023);
    w.closeButton()->click();
    w.toolbar()->saveButton()->click();
    // On failure the last message shown is streamed, to tell why the save was refused.
    EXPECT_FALSE(w.hasUnsavedChanges()) << lastText().toStdString();
    EXPECT_EQ(posted(QStringLiteral("2023/13"), QStringLiteral("finp_acc, finp_dep, finp_dec, finp_cre"))
                  .filter(QStringLiteral("|C|")),
              QStringList({"3211|C|500|0", "3229|C|500|500", "6111001|C|0|500"}));

    // A reversed account missing from the chart refuses the save, and the window stays unsaved.
    exec(QStringLiteral("delete from acct where comp = ? and acct_4 = '6111001'"), {kComp});
    w.closeButton()->click();
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("科目 6111001: 無此會計科目，請重新輸入！"));
    EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_TRUE(w.hasUnsavedChanges());
}

TEST_P(ClosingTest, AFailedSaveLeavesTheOldClosingWhole)
{
    YearEndClosingWindow w;
    showYear(w, 2023);
    w.closeButton()->click();
    w.toolbar()->saveButton()->click();
    const QStringList before = storedClosing();

    // A new December line changes the closing, so the failed save below would write something
    // different.
    storeLine(QStringLiteral("F231220001"), 1, QStringLiteral("2023/12/20"), QStringLiteral("6111001"),
              QStringLiteral("薪資"), 70, 0, QStringLiteral("A"));
    w.closeButton()->click();
    // With finpos renamed away, posting period 13 fails after the voucher part of the save. The
    // name is restored before any check reads the table.
    exec(QStringLiteral("alter table finpos rename to finpos_away")); // the period's posting fails
    w.toolbar()->saveButton()->click();
    exec(QStringLiteral("alter table finpos_away rename to finpos"));
    EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_TRUE(w.hasUnsavedChanges());
    // The earlier closing, its lines and its period rows survive, so the steps of a save fail
    // together.
    EXPECT_EQ(storedClosing(), before);
}

TEST_P(ClosingTest, TwoClerksSavingTheClosingAtOnceLeaveOneClosing)
{
    // Builds a closing voucher with lines read through the given connection.
    const auto closingOf = [](qdb::Connection &connection) {
        Voucher voucher = newClosingVoucher(kComp, 2023, QStringLiteral("測試員"));
        const auto lines = buildClosingLines(connection, kComp, 2023);
        EXPECT_TRUE(lines.ok()) << lines.message().toStdString();
        if (lines)
            voucher.lines = *lines;
        return voucher;
    };
    // A single closing is saved and recorded as the reference, then deleted so the concurrent pair
    // below starts from nothing.
    Voucher once = closingOf(db());
    ASSERT_TRUE(saveClosing(db(), once).ok());
    const QStringList first = storedClosing();
    ASSERT_TRUE(deleteClosing(db(), kComp, 2023).ok());

    Voucher mine = closingOf(db());
    Voucher theirs;
    Result second;
    std::unique_ptr<qdb::Connection> other;
    // The three steps run through qtest::whileHeldOpen: a save on db(), a second connection
    // building its own closing, and that connection saving. The outcome must equal the single
    // closing recorded above.
    qtest::whileHeldOpen(
        db(), [&] { EXPECT_TRUE(saveClosing(db(), mine).ok()); },
        [&] {
            other = m_db->connectAgain();
            theirs = closingOf(*other);
        },
        [&] {
            second = saveClosing(*other, theirs);
            // The second connection is released inside the step that used it.
            other.reset();
        });
    // The later save succeeds rather than failing, yet only one closing is stored.
    EXPECT_TRUE(second.ok()) << second.message().toStdString();
    EXPECT_EQ(storedClosing(), first);
}

TEST_P(ClosingTest, DeletingRemovesVoucherAndPeriodThirteen)
{
    YearEndClosingWindow w;
    showYear(w, 2023);
    w.closeButton()->click();
    w.toolbar()->saveButton()->click();
    ASSERT_FALSE(posted(QStringLiteral("2023/13"), QStringLiteral("finp_acc")).isEmpty());
    ASSERT_TRUE(w.toolbar()->deleteButton()->isEnabled());
    // The confirmation is answered in advance, so the delete goes ahead.
    script->answer(QMessageBox::Yes);
    w.toolbar()->deleteButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("確定要刪除嗎?"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from fincm where comp = ?"), {kComp}), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fincd where comp = ? and find_no = ?"),
                    {kComp, closingVoucherNumber(2023)}),
              0);
    // Deleting also removes the period 13 posting rows.
    EXPECT_TRUE(posted(QStringLiteral("2023/13"), QStringLiteral("finp_acc")).isEmpty());
}

// Another clerk deletes the closing this window shows: saving it again does
// not bring it back, and deleting it is not told as done.
TEST_P(ClosingTest, AClosingDeletedByAnotherClerkIsNotWrittenAgain)
{
    for (const bool saving : {true, false}) {
        SCOPED_TRACE(saving ? "saved" : "deleted");
        {
            YearEndClosingWindow entered;
            showYear(entered, 2023);
            entered.closeButton()->click();
            entered.toolbar()->saveButton()->click();
        }
        ASSERT_EQ(count(QStringLiteral("select count(*) from fincm where comp = ?"), {kComp}), 1);
        YearEndClosingWindow b;
        showYear(b, 2023);
        ASSERT_EQ(b.shownNumber(), closingVoucherNumber(2023));
        std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
        // The other connection deletes the closing that b is still showing.
        ASSERT_TRUE(deleteClosing(*other, kComp, 2023).ok());
        // Clearing the script makes lastText report only b's save or delete.
        script->clear();
        if (saving) {
            b.closeButton()->click();
            b.toolbar()->saveButton()->click();
        } else {
            script->answer(QMessageBox::Yes);
            b.toolbar()->deleteButton()->click();
        }
        EXPECT_EQ(lastText(), QStringLiteral("資料已被其他使用者刪除，請重新查詢！"));
        EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
        // In both branches the closing stays gone: no header, no lines and no period 13 rows.
        EXPECT_EQ(count(QStringLiteral("select count(*) from fincm where comp = ?"), {kComp}), 0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from fincd where comp = ? and find_no = ?"),
                        {kComp, closingVoucherNumber(2023)}),
                  0);
        EXPECT_TRUE(posted(QStringLiteral("2023/13"), QStringLiteral("finp_acc")).isEmpty());
    }
}

TEST_P(ClosingTest, AYearWithoutIncomeOrExpenseHasNothingToSave)
{
    YearEndClosingWindow w;
    // Setup stores nothing for 2022, so closing that year builds no lines.
    showYear(w, 2022);
    w.closeButton()->click();
    EXPECT_TRUE(w.lines().isEmpty());
    w.toolbar()->saveButton()->click();
    // Saving with no lines is refused with a message and stores nothing.
    EXPECT_EQ(lastText(), QStringLiteral("請輸入分錄明細！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from fincm where comp = ?"), {kComp}), 0);
}

TEST_P(ClosingTest, TheYearBoxOpensThatYearAndLeavingAfterClosingKeepsTheStoredOne)
{
    YearEndClosingWindow w;
    showYear(w, 2023);
    w.closeButton()->click();
    w.toolbar()->saveButton()->click();
    const QStringList stored = storedClosing();

    // Closing again makes the window unsaved, so changing the year asks whether to leave.
    w.closeButton()->click();
    // Answering No keeps 2023 both in the box and in the window.
    script->answer(QMessageBox::No); // stays: the year box goes back
    showYear(w, 2022);
    EXPECT_EQ(w.yearBox()->currentText(), QStringLiteral("2023"));
    EXPECT_TRUE(w.hasUnsavedChanges());
    // Answering Yes leaves the unsaved lines and loads 2022. The 2023 closing already stored stays
    // as it was.
    script->answer(QMessageBox::Yes);
    showYear(w, 2022);
    EXPECT_EQ(lastText(), QStringLiteral("尚未存檔確定要離開嗎?"));
    EXPECT_EQ(w.header().fieldByName(QStringLiteral("finm_no")).asString(), QStringLiteral("F229999999"));
    EXPECT_EQ(w.header().fieldByName(QStringLiteral("finm_dat")).asString(), QStringLiteral("2022/12/31"));
    EXPECT_EQ(storedClosing(), stored);

    showYear(w, 2023);
    // Back on 2023 the stored closing is shown, with its 11 lines (5 debit, 6 credit).
    EXPECT_EQ(qtest::valuesOf(w.lines(), "find_acc").size(), 11);
}

TEST_P(ClosingTest, ATypedAccountFillsNameAndParent)
{
    YearEndClosingWindow w;
    showYear(w, 2023);
    ASSERT_TRUE(w.lines().append());
    ASSERT_TRUE(w.lines().fieldByName(QStringLiteral("find_acc")).setText(QStringLiteral("6111001")));
    // A typed seven-character account fills the parent from its first four characters and the name
    // from the chart.
    EXPECT_EQ(w.lines().fieldByName(QStringLiteral("find_acct")).asString(), QStringLiteral("6111"));
    EXPECT_EQ(w.lines().fieldByName(QStringLiteral("find_name")).asString(), QStringLiteral("薪資"));
    // A two-character account is refused, and the message requires four or seven characters.
    EXPECT_FALSE(w.lines().fieldByName(QStringLiteral("find_acc")).setText(QStringLiteral("61")));
    EXPECT_EQ(lastText(), QStringLiteral("會計科目長度需為四碼或七碼！請重新輸入！"));
    EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
}

TEST_P(ClosingTest, TheWindowsOpenByTheirNamesWithTheirRights)
{
    MainWindow form;
    struct Case {
        const char *name, *code, *title;
        bool save;
    } cases[] = {
        {"finc_closeF", "AC06", "會計結轉作業", false},
        {"finc_setF", "AC03", "會計開帳作業", true},
        {"flist6F", "FR06", "資產負債表", true},
        {"flist6F_1", "FR14", "部門資產負債表", true},
    };
    YearEndClosingWindow *closing = nullptr;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The right row for the window's program code is inserted before the window opens, with
        // save Y or N taken from the case.
        exec(QStringLiteral("insert into acctright (comp, user_no, u_prog, u_view, u_add, u_delete, u_save, u_ptint, "
                            "u_lock, u_cost) values (?, 'tester', ?, 'Y', 'Y', 'Y', ?, 'Y', 'Y', 'N')"),
             {kComp, QString::fromLatin1(c.code), c.save ? QStringLiteral("Y") : QStringLiteral("N")});
        // The window is opened by its name and program code and must come back as a RecordWindow,
        // whose rights follow the inserted row.
        auto *w = dynamic_cast<RecordWindow *>(
            form.openWindow({.name = QString::fromLatin1(c.name), .programCode = QString::fromLatin1(c.code)}));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName(), QString::fromLatin1(c.name));
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(w->rights().save, c.save);
        // The first case is the closing window, and it is kept for the check below.
        if (!closing)
            closing = dynamic_cast<YearEndClosingWindow *>(w);
    }
    // Without the save right "結轉" still builds the lines, but nothing can be saved.
    ASSERT_NE(closing, nullptr);
    closing->yearBox()->setCurrentText(QStringLiteral("2023"));
    closing->closeButton()->click();
    // Without the save right, building the lines still works, but the save button stays disabled.
    EXPECT_FALSE(closing->lines().isEmpty());
    EXPECT_FALSE(closing->toolbar()->saveButton()->isEnabled());
}

// Every TEST_P of this fixture runs only through this instantiation.
QUELT_INSTANTIATE_ENGINES(ClosingTest);
