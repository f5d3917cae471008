// The opening entry driven offscreen: the new header, "載入會計科目",
// whole-number amounts at save, the two refusals of "開帳", posting twice
// with the unlock between, the lock that disables saving and deleting,
// an account deleted by another clerk after the chart was loaded, and the
// printed voucher.

#include <QApplication>
#include <QMessageBox>
#include <QtTest/QTest>

#include "common/globals.h"
#include "ledger/chartofaccountswindow.h"
#include "ledger/openingentry.h"
#include "ledger/openingentrywindow.h"
#include "ledger/vouchersession.h"
#include "accountdelete.h"
#include "ledgerfixture.h"
#include "support/deletequestion.h"
#include "support/twoclerks.h"
#include "support/typing.h"

using namespace quelt;

// Fixture for the opening entry window: four detail accounts in the chart, plus helpers that read
// header fields, type a line's amounts, list the 開帳 rows of finpos and store an opening voucher
// through the writer.
class OpeningTest : public LedgerTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LedgerTest::SetUp());
        storeAccount(QStringLiteral("1101001"), QStringLiteral("台北總店"));
        storeAccount(QStringLiteral("2141001"), QStringLiteral("應付票據"));
        storeAccount(QStringLiteral("3111001"), QStringLiteral("股本"));
        storeAccount(QStringLiteral("4111001"), QStringLiteral("門市收入"));
    }
    static QString headerText(OpeningEntryWindow &w, const char *field)
    {
        return w.header().fieldByName(QString::fromLatin1(field)).asString();
    }
    /// Types the amounts on the line of `account`.
    static void typeAmounts(OpeningEntryWindow &w, const char *account, const QString &debit, const QString &credit)
    {
        ASSERT_TRUE(w.lines().locate(QStringLiteral("find_acc"), {QString::fromLatin1(account)}));
        ASSERT_TRUE(w.lines().edit());
        // An empty text leaves that side untouched, so one call can set just the debit or just the
        // credit.
        if (!debit.isEmpty()) {
            EXPECT_TRUE(w.lines().fieldByName(QStringLiteral("find_dec")).setText(debit));
        }
        if (!credit.isEmpty()) {
            EXPECT_TRUE(w.lines().fieldByName(QStringLiteral("find_cre")).setText(credit));
        }
        ASSERT_TRUE(w.lines().post());
    }
    QStringList openingRows()
    {
        // The company's posted 開帳 rows, one text per row ordered by account, with the month first
        // and the department last.
        return rowsText(
            QStringLiteral("select finp_dat, finp_acc, finp_acct, finp_accN, finp_dec, finp_cre, finp_dcou, "
                           "finp_ccou, finp_dep from finpos where comp = ? and finp_temp = '開帳' "
                           "order by finp_acc"),
            {kComp});
    }
    /// A stored opening voucher of two lines through the writer.
    void storeOpening(double debit, double credit)
    {
        // Dated 2023/12/31, so the rows this voucher posts fall in 2023/12.
        Voucher v = newOpeningVoucher(kComp, QString(), QStringLiteral("測試員"), QStringLiteral("2023/12/31"));
        VoucherLine a, b;
        a.account = QStringLiteral("1101001");
        a.accountName = QStringLiteral("台北總店");
        a.debit = debit;
        b.account = QStringLiteral("3111001");
        b.accountName = QStringLiteral("股本");
        b.credit = credit;
        v.lines = {a, b};
        // Totals are computed from the lines before writing; unequal sides such as 100 against 90
        // are passed on as given, and the refusal test relies on that.
        v.computeTotals();
        // A failed write is fatal here, so callers wrapped in ASSERT_NO_FATAL_FAILURE stop at
        // once.
        ASSERT_TRUE(VoucherWriter(db()).replaceVoucher(v).ok());
    }
};

TEST_P(OpeningTest, ANewHeaderThenTheChartLoadedAndWholeAmountsSaved)
{
    OpeningEntryWindow w;
    EXPECT_EQ(w.objectName(), QStringLiteral("finc_setF"));
    // A new header starts with the opening number 0000000000, both dates 2024/05/17, the 轉帳傳票
    // type, the NT$ currency, the %.0f amount format and 1 in finm_num.
    for (const auto &[field, value] : {std::pair{"finm_no", "0000000000"},
                                       {"finm_dat", "2024/05/17"},
                                       {"finm_dat2", "2024/05/17"},
                                       {"finm_type", "轉帳傳票"},
                                       {"finm_cur", "NT$"},
                                       {"finm_for", "%.0f"},
                                       {"finm_num", "1"}}) {
        SCOPED_TRACE(field);
        EXPECT_EQ(headerText(w, field), QString::fromUtf8(value));
    }
    EXPECT_FALSE(w.hasUnsavedChanges());
    EXPECT_FALSE(w.toolbar()->addButton()->isEnabled());

    // Stored after the window opened: the chart is read when the button is clicked, so 1101 shows
    // up among the lines, sorted before the detail accounts.
    storeAccount(QStringLiteral("1101"), QStringLiteral("庫存現金"));
    w.loadChartButton()->click();
    EXPECT_EQ(qtest::valuesOf(w.lines(), "find_acc"), QStringList({"1101", "1101001", "2141001", "3111001"}));
    // find_acct is the account's first four characters: 1101001 gives 1101.
    EXPECT_EQ(qtest::valuesOf(w.lines(), "find_acct"), QStringList({"1101", "1101", "2141", "3111"}));
    ASSERT_TRUE(w.lines().locate(QStringLiteral("find_acc"), {QStringLiteral("1101")}));
    ASSERT_TRUE(w.lines().edit());
    // 1101 is not a detail account, so a debit on it is refused with 必須輸入明細科目！ and the edit is
    // then cancelled.
    EXPECT_FALSE(w.lines().fieldByName(QStringLiteral("find_dec")).setText(QStringLiteral("5")));
    EXPECT_EQ(lastText(), QStringLiteral("必須輸入明細科目！"));
    w.lines().cancel();
    // 100.4 is typed but saved as 100, a whole number as the %.0f format shows; the header total
    // finm_deb is then 100 too.
    typeAmounts(w, "1101001", QStringLiteral("100.4"), QString());
    typeAmounts(w, "3111001", QString(), QStringLiteral("100"));
    w.toolbar()->saveButton()->click();
    EXPECT_FALSE(w.hasUnsavedChanges());
    EXPECT_EQ(rowsText(QStringLiteral("select find_acc, find_dec, find_cre, find_dat from fincd "
                                      "where comp = ? and find_no = '0000000000' order by find_sn"),
                       {kComp}),
              QStringList({"1101001|100|0|2024/05/17", "3111001|0|100|2024/05/17"}));
    EXPECT_EQ(scalar(QStringLiteral("select finm_deb from fincm where comp = ?"), {kComp}).toDouble(), 100);
    // Posting becomes possible once the voucher is saved.
    EXPECT_TRUE(w.postButton()->isEnabled());
}

// The amounts are typed into the grid's cells as a user types them.
TEST_P(OpeningTest, AmountsAreTypedWithTheKeyboard)
{
    OpeningEntryWindow w;
    w.loadChartButton()->click();
    const QStringList accounts = qtest::valuesOf(w.lines(), "find_acc");
    qui::DBGrid *grid = qtest::focusGridOf(w, w.lineGrid());
    // The debit is typed with a thousands separator, 2,500, and saved as 2500.
    ASSERT_TRUE(qtest::typeIntoCell(grid, int(accounts.indexOf(QStringLiteral("1101001"))), "find_dec",
                                    QStringLiteral("2,500")));
    // This cell is opened by its first keystroke and left with Tab instead of the default ending.
    ASSERT_TRUE(qtest::typeIntoCell(grid, int(accounts.indexOf(QStringLiteral("3111001"))), "find_cre",
                                    QStringLiteral("2500"), qtest::CellOpening::FirstKey, Qt::Key_Tab));
    // Neither entry raised a message.
    EXPECT_TRUE(script->messages().empty()) << script->lastText().toStdString();
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(rowsText(QStringLiteral("select find_acc, find_dec, find_cre from fincd "
                                      "where comp = ? and find_no = '0000000000' order by find_sn"),
                       {kComp}),
              QStringList({"1101001|2500|0", "3111001|0|2500"}));
}

TEST_P(OpeningTest, PostingIsRefusedWithUnsavedChangesOrAnUnbalancedVoucher)
{
    // Each case stores an opening and opens a fresh window. The first case makes the window
    // unsaved by loading the chart over a balanced voucher. The second stores 100 against 90 and
    // leaves the window untouched.
    struct Case {
        const char *name;
        double debit, credit;
        bool edit;
        const char *message;
    } cases[] = {
        {"unsaved changes", 100, 100, true, "尚未存檔，請先存檔再開帳！"},
        {"stored unbalanced", 100, 90, false, "分錄明細借／貸不平衡！請重新確認！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(storeOpening(c.debit, c.credit));
        OpeningEntryWindow w;
        if (c.edit)
            w.loadChartButton()->click();
        w.postButton()->click();
        EXPECT_EQ(lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
        // A refusal posts no 開帳 row and leaves finm_temp empty, so the voucher is not locked.
        EXPECT_TRUE(openingRows().isEmpty());
        EXPECT_TRUE(headerText(w, "finm_temp").isEmpty());
    }
}

TEST_P(OpeningTest, PostedTwiceWithTheUnlockBetweenGivesOneSetOfRows)
{
    ASSERT_NO_FATAL_FAILURE(storeOpening(500, 500));
    // A stale 開帳 row of another month and account must not survive the posting.
    exec(QStringLiteral(
             "insert into finpos (comp, finp_dat, finp_acc, finp_temp) values (?, '2020/01', '9999999', '開帳')"),
         {kComp});
    OpeningEntryWindow w;
    w.postButton()->click();
    // Posting sets finm_temp to lock, disables posting and enables the unlock.
    EXPECT_EQ(headerText(w, "finm_temp"), QStringLiteral("lock"));
    EXPECT_FALSE(w.postButton()->isEnabled());
    ASSERT_TRUE(w.unlockButton()->isEnabled());
    w.unlockButton()->click();
    EXPECT_TRUE(headerText(w, "finm_temp").isEmpty());
    w.postButton()->click();
    // After posting, unlocking and posting again, only the voucher's two rows remain: the stale
    // row and the first posting's rows are gone. Both rows carry 1 in finp_dcou and finp_ccou
    // although one side is 0. The month 2023/12 comes from the voucher's date.
    EXPECT_EQ(openingRows(),
              QStringList({"2023/12|1101001|1101|台北總店|500|0|1|1|", "2023/12|3111001|3111|股本|0|500|1|1|"}))
        << openingRows().join(u'\n').toStdString();
}

TEST_P(OpeningTest, TheLockDisablesSaveAndDelete)
{
    ASSERT_NO_FATAL_FAILURE(storeOpening(500, 500));
    OpeningEntryWindow w;
    EXPECT_TRUE(w.toolbar()->deleteButton()->isEnabled());
    w.postButton()->click();
    // The lock disables deleting and loading the chart.
    EXPECT_FALSE(w.toolbar()->deleteButton()->isEnabled());
    EXPECT_FALSE(w.loadChartButton()->isEnabled());
    // Lines can still be edited, which counts as unsaved changes, but saving stays disabled while
    // cancel stays enabled.
    ASSERT_TRUE(w.lines().edit());
    EXPECT_TRUE(w.hasUnsavedChanges());
    EXPECT_FALSE(w.toolbar()->saveButton()->isEnabled());
    EXPECT_TRUE(w.toolbar()->cancelButton()->isEnabled());
    w.toolbar()->cancelButton()->click();
    EXPECT_FALSE(w.hasUnsavedChanges());
    // Cancelling drops the edit without touching the lock.
    EXPECT_EQ(headerText(w, "finm_temp"), QStringLiteral("lock"));
}

// Another clerk posts ("開帳"), deletes or unlocks the opening voucher after
// this window showed it: its save, delete or unlock is refused in the
// system's words, and what the other clerk did stands.
TEST_P(OpeningTest, AVoucherPostedOrDeletedByAnotherClerkIsNeitherSavedNorDeleted)
{
    // In each case the other connection acts first on the opening that window b already shows;
    // then b acts on its stale view and must be refused. The last checks show that the first act
    // stands.
    enum class Act { Post, Delete, Save, Unlock };
    const QString gone = QStringLiteral("資料已被其他使用者刪除，請重新查詢！");
    const struct {
        const char *name;
        Act first;
        Act second;
        QString refusal;
    } cases[] = {
        {"posted, then saved", Act::Post, Act::Save, QStringLiteral("開帳資料已鎖定！")},
        {"posted, then deleted", Act::Post, Act::Delete, QStringLiteral("開帳資料已鎖定！")},
        {"deleted, then saved", Act::Delete, Act::Save, gone},
        {"deleted, then deleted", Act::Delete, Act::Delete, gone},
        {"unlocked, then unlocked", Act::Unlock, Act::Unlock, QStringLiteral("資料已被其他使用者修改，請重新查詢！")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The tables are emptied so each case starts from no voucher and no posted row.
        exec(QStringLiteral("delete from fincd"));
        exec(QStringLiteral("delete from fincm"));
        exec(QStringLiteral("delete from finpos"));
        {
            OpeningEntryWindow entered;
            entered.loadChartButton()->click();
            typeAmounts(entered, "1101001", QStringLiteral("500"), QString());
            typeAmounts(entered, "3111001", QString(), QStringLiteral("500"));
            entered.toolbar()->saveButton()->click();
            if (c.first == Act::Unlock)
                entered.postButton()->click();
        }
        // Cleared so lastText and lastCaption below reflect only b's messages.
        script->clear();
        // Window b opens on the saved opening before the other connection changes it.
        OpeningEntryWindow b;
        std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
        quelt::Result first;
        if (c.first == Act::Post)
            first = postOpening(*other, kComp);
        else if (c.first == Act::Unlock)
            first = unlockOpening(*other, kComp);
        else
            first = VoucherSession(*other, kComp).deleteVoucher(kOpeningVoucherNumber, shownOpening(true));
        EXPECT_TRUE(first.ok()) << first.message().toStdString();
        if (c.second == Act::Save) {
            ASSERT_TRUE(b.lines().locate(QStringLiteral("find_acc"), {QStringLiteral("1101001")}));
            ASSERT_TRUE(b.lines().edit());
            // Moving the line to 2141001 gives b an edit to save.
            ASSERT_TRUE(b.lines().fieldByName(QStringLiteral("find_acc")).setText(QStringLiteral("2141001")));
            ASSERT_TRUE(b.lines().post());
            ASSERT_TRUE(b.toolbar()->saveButton()->isEnabled());
            b.toolbar()->saveButton()->click();
        } else if (c.second == Act::Delete) {
            ASSERT_TRUE(b.toolbar()->deleteButton()->isEnabled());
            // Answers yes to the delete confirmation so the delete goes on to the check that
            // refuses it.
            script->answer(QMessageBox::Yes);
            b.toolbar()->deleteButton()->click();
        } else {
            ASSERT_TRUE(b.unlockButton()->isEnabled());
            b.unlockButton()->click();
        }
        // Each refusal is shown in the system's words with the 資料錯誤 caption.
        EXPECT_EQ(lastText(), c.refusal);
        EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
        const QStringList lines = rowsText(QStringLiteral("select find_acc, find_dec, find_cre from fincd "
                                                          "where comp = ? and find_no = '0000000000' order by find_sn"),
                                           {kComp});
        // After a delete, neither lines nor header remain. Otherwise the two saved lines stand,
        // and finm_temp is lock only when the other connection posted.
        if (c.first == Act::Delete) {
            EXPECT_TRUE(lines.isEmpty());
            EXPECT_EQ(count(QStringLiteral("select count(*) from fincm")), 0);
        } else {
            EXPECT_EQ(lines, QStringList({"1101001|500|0", "3111001|0|500"}));
            EXPECT_EQ(scalar(QStringLiteral("select finm_temp from fincm where comp = ?"), {kComp}).toString(),
                      c.first == Act::Post ? QStringLiteral("lock") : QString());
        }
        if (c.first == Act::Post) {
            // The other connection's posting stands, in 2024/05 from the window's saved date.
            EXPECT_EQ(openingRows(), QStringList({"2024/05|1101001|1101|台北總店|500|0|1|1|",
                                                  "2024/05|3111001|3111|股本|0|500|1|1|"}));
        }
    }
}

// B loads the chart into the opening entry and types 100 on 1101-002 and
// against it on 1101-001; A deletes 1101-002 in 會計科目 (no line is on it
// yet), before B's 存檔 or while it is being written. B's save is refused
// as a typed voucher line is and nothing of it is written, or A's delete
// is refused in its guard's words and B's lines stand: no stored line is
// left on an account that is gone.
TEST_P(OpeningTest, AnAccountDeletedAfterTheChartWasLoadedIsNeverBooked)
{
    // The three orders: the delete committed before b's save, a delete not yet committed while the
    // save checks its accounts, and b's save not yet committed while the delete checks for booked
    // lines.
    enum class Order { DeletedBeforeTheSave, DeleteNotCommittedAsTheSaveDecides, SaveNotCommittedAsTheDeleteDecides };
    const QString noAccount = QStringLiteral("無此會計科目，請重新輸入！");
    const struct {
        const char *name;
        Order order;
        QString refusal;
        bool saved; // else deleted
    } cases[] = {
        {"deleted in 會計科目 before 存檔", Order::DeletedBeforeTheSave, noAccount, false},
        {"a delete not yet committed as 存檔 decides", Order::DeleteNotCommittedAsTheSaveDecides, noAccount, false},
        {"存檔 not yet committed as the delete decides", Order::SaveNotCommittedAsTheDeleteDecides,
         QStringLiteral("科目已記帳不可以刪除！請重新輸入！"), true},
    };
    // Makes the window active before the click, as a user's click would.
    const auto press = [](QWidget &window, QAbstractButton *button) {
        QApplication::setActiveWindow(&window);
        QTest::mouseClick(button, Qt::LeftButton);
    };
    // A's delete through the rules of 會計科目, on a connection of its own.
    const auto deleteOn = [](qdb::Connection &other) {
        // qtest::deleteAccount must succeed on its own connection.
        const quelt::Result deleted = qtest::deleteAccount(other, kComp, QStringLiteral("1101002"));
        EXPECT_TRUE(deleted) << deleted.message().toStdString();
    };
    // B's 存檔 of the chart's lines with the amounts typed, on a connection of its own.
    const auto saveOn = [](qdb::Connection &other) {
        // Builds the voucher b typed, from the chart as the other connection reads it: 100 debit
        // on 1101002 against 100 credit on 1101001. A failed chart read is returned as the result.
        Voucher v = newOpeningVoucher(kComp, QString(), QStringLiteral("測試員"), QStringLiteral("2024/05/17"));
        const Expected<std::vector<VoucherLine>> lines = chartOpeningLines(other, kComp);
        if (!lines)
            return lines.result();
        v.lines = *lines;
        for (VoucherLine &line : v.lines) {
            if (line.account == QStringLiteral("1101002"))
                line.debit = 100;
            else if (line.account == QStringLiteral("1101001"))
                line.credit = 100;
        }
        return saveOpening(other, v, shownOpening(false));
    };
    storeAccount(QStringLiteral("1101002"), QStringLiteral("台中分店"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("delete from fincd"));
        exec(QStringLiteral("delete from fincm"));
        // 1101002 is deleted and stored again so each case starts with exactly one, even after an
        // earlier case deleted it.
        exec(QStringLiteral("delete from acct where comp = ? and acct_4 = '1101002'"), {kComp});
        storeAccount(QStringLiteral("1101002"), QStringLiteral("台中分店"));
        script->clear();

        OpeningEntryWindow b;
        qui::DBGrid *grid = qtest::focusGridOf(b, b.lineGrid());
        press(b, b.loadChartButton());
        const QStringList accounts = qtest::valuesOf(b.lines(), "find_acc");
        // The chart loaded into b includes 1101002, between 1101001 and 2141001.
        ASSERT_EQ(accounts, QStringList({"1101001", "1101002", "2141001", "3111001"}));
        ASSERT_TRUE(qtest::typeIntoCell(grid, int(accounts.indexOf(QStringLiteral("1101002"))), "find_dec",
                                        QStringLiteral("100")));
        ASSERT_TRUE(qtest::typeIntoCell(grid, int(accounts.indexOf(QStringLiteral("1101001"))), "find_cre",
                                        QStringLiteral("100"), qtest::CellOpening::FirstKey, Qt::Key_Tab));
        // The typed amounts raised no message, so any refusal later comes from the save or the
        // delete.
        ASSERT_TRUE(script->messages().empty()) << lastText().toStdString();

        // Deleted through 會計科目's own delete, answered yes at its confirmation, and checked gone
        // before b saves.
        if (c.order == Order::DeletedBeforeTheSave) {
            ChartOfAccountsWindow a;
            a.show();
            ASSERT_TRUE(a.accounts().locate(QStringLiteral("acct_4"), {QStringLiteral("1101002")}));
            script->answer(QMessageBox::Yes);
            press(a, a.toolbar()->deleteButton());
            EXPECT_EQ(lastText(), QStringLiteral("確定要刪除嗎?"));
            ASSERT_EQ(count(QStringLiteral("select count(*) from acct where comp = ? and acct_4 = '1101002'"), {kComp}),
                      0);
            script->clear();
            press(b, b.toolbar()->saveButton());
        } else if (c.order == Order::DeleteNotCommittedAsTheSaveDecides) {
            // qtest::whileAnotherHoldsWrites runs deleteOn on another connection of m_db while b's
            // save is pressed; b's save must be refused as a line on a missing account is.
            qtest::whileAnotherHoldsWrites(*m_db, deleteOn, [&] { press(b, b.toolbar()->saveButton()); });
        } else {
            ChartOfAccountsWindow a;
            a.show();
            ASSERT_TRUE(a.accounts().locate(QStringLiteral("acct_4"), {QStringLiteral("1101002")}));
            // qtest::deleteWhileAnotherWrites presses 會計科目's delete while saveOn runs on another
            // connection; the delete must be refused because the save's lines are on 1101002.
            qtest::deleteWhileAnotherWrites(*m_db, *script, a.toolbar()->deleteButton(), saveOn, false);
        }
        EXPECT_EQ(lastText(), c.refusal);
        EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
        EXPECT_EQ(count(QStringLiteral("select count(*) from acct where comp = ? and acct_4 = '1101002'"), {kComp}),
                  c.saved ? 1 : 0);
        EXPECT_EQ(rowsText(QStringLiteral("select find_acc, find_dec, find_cre from fincd "
                                          "where comp = ? and find_no = '0000000000' order by find_acc"),
                           {kComp}),
                  c.saved ? QStringList({"1101001|0|100", "1101002|100|0"}) : QStringList());
        EXPECT_EQ(count(QStringLiteral("select count(*) from fincm")), c.saved ? 1 : 0);
        // In every order, no voucher line in fincd refers to an account missing from acct.
        EXPECT_EQ(count(QStringLiteral("select count(*) from fincd where not exists (select 1 from acct "
                                       "where acct.comp = fincd.comp and acct.acct_4 = fincd.find_acc)")),
                  0);
        if (!c.saved) {
            EXPECT_TRUE(b.hasUnsavedChanges()); // the typed lines stay on screen
        }
    }
}

TEST_P(OpeningTest, PrintShowsTheVoucherInItsLayout)
{
    // The print uses the fincno-1 layout, installed before the window opens.
    ASSERT_NO_FATAL_FAILURE(installLayout(QStringLiteral("fincno-1")));
    ASSERT_NO_FATAL_FAILURE(storeOpening(1500, 1500));
    OpeningEntryWindow w;
    ASSERT_TRUE(w.toolbar()->printButton()->isEnabled());
    // Any modal dialog the print opens is closed with 0.
    script->onModal([](QDialog &) { return 0; });
    w.toolbar()->printButton()->click();
    const QString text = w.report().document().pages.value(0).text();
    // The first page shows the title, the number, the date, the account split as 1101-001, both
    // names, and the total of 1,500 with its count.
    for (const char *expected : {"會計開帳", "0000000000", "2023/12/31", "1101-001", "台北總店", "股本", "1,500  1 筆"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

QUELT_INSTANTIATE_ENGINES(OpeningTest);
