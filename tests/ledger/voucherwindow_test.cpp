// Voucher entry driven offscreen: opening, currency and kind, the line and
// save refusals with their captions, rounding and balance, numbering and
// clashes, a failed write, approval, stepping, deleting, cancel, and the
// hand-overs to the browser and the standard-entry picker.

#include <QApplication>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QtTest/QTest>

#include "common/globals.h"
#include "ledger/accountpicker.h"
#include "ledger/standardentrypicker.h"
#include "ledger/voucherprintdialog.h"
#include "master/partypicker.h"
#include "ledger/vouchersearchdialog.h"
#include "shell/mainwindow.h"
#include "voucherfixture.h"
#include "support/dialogscript.h"
#include "support/typing.h"

namespace {

// Drives the voucher entry window offscreen against a seeded company and checks what it shows,
// refuses and stores. Each test builds a VoucherWindow directly or through MainWindow::openWindow,
// which needs an acctright row for the test user. Fields are read by name from the header and
// lines datasets, and stored rows are checked with SQL on fincm (headers) and fincd (lines).
// Message boxes and modal pickers go through the shared script: a handler or an answer is queued
// before the click that opens the dialog, and lastText and lastCaption read the latest message
// afterwards. The local text helper reads one header field as a string for the assertions.
QString text(VoucherWindow &w, const char *field)
{
    return w.header().fieldByName(QString::fromLatin1(field)).asString();
}

} // namespace

TEST_P(VoucherTest, ACompanyWithoutVouchersOpensOnANewOneOfToday)
{
    MainWindow form;
    // openWindow checks the test user's rights for program AC04, so this row granting the flagged
    // rights must exist before the window is opened; u_cost stays 'N'.
    exec(QStringLiteral(
             "insert into acctright (comp, user_no, u_prog, u_view, u_add, u_delete, u_save, u_ptint, u_lock, "
             "u_cost) values (?, 'tester', 'AC04', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'N')"),
         {kComp});
    // openWindow returns a base pointer; the dynamic_cast gives null if fincF did not produce a
    // VoucherWindow, and the ASSERT below stops there.
    auto *w = dynamic_cast<VoucherWindow *>(
        form.openWindow({.name = QStringLiteral("fincF"), .programCode = QStringLiteral("AC04")}));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("會計傳票登錄"));
    // With no voucher stored, the window starts in insert on a new number with sequence 001, and
    // both date fields hold the session's day.
    EXPECT_EQ(text(*w, "finm_no"), QStringLiteral("F240517001"));
    EXPECT_EQ(text(*w, "finm_dat"), QStringLiteral("2024/05/17"));
    EXPECT_EQ(text(*w, "finm_dat2"), QStringLiteral("2024/05/17"));
    EXPECT_EQ(text(*w, "finm_type"), QStringLiteral("轉帳傳票"));
    EXPECT_EQ(text(*w, "finm_cur"), QStringLiteral("NT$"));
    EXPECT_EQ(text(*w, "finm_for"), QStringLiteral("%.0f"));
    EXPECT_EQ(text(*w, "finm_user"), main_user_no);
    EXPECT_TRUE(w->dateField()->calendarButton()->isEnabled());
    // A new, unsaved voucher cannot be added onto or printed; only save is offered.
    EXPECT_FALSE(w->toolbar()->addButton()->isEnabled());
    EXPECT_FALSE(w->toolbar()->printButton()->isEnabled());
    EXPECT_TRUE(w->toolbar()->saveButton()->isEnabled());
    // Nothing typed yet: no unsaved work.
    EXPECT_FALSE(w->hasUnsavedChanges());

    // Another date typed renumbers the new voucher by that date.
    storeVoucher(QStringLiteral("F240301004"), QStringLiteral("2024/03/01"), 10);
    // The window is shown and the edit focused because the date is typed key by key into the real
    // editor; commit applies it as leaving the field would.
    w->show();
    w->dateField()->edit()->setFocus();
    w->dateField()->edit()->selectAll();
    QTest::keyClicks(w->dateField()->edit(), QStringLiteral("20240301"));
    // commit returns false when the typed date is refused; the ASSERT keeps the renumbering checks
    // from running on a stale date.
    ASSERT_TRUE(w->dateField()->commit());
    EXPECT_EQ(text(*w, "finm_dat"), QStringLiteral("2024/03/01"));
    // The new number follows the highest stored number of the typed day: the stored sequence 004
    // makes this one 005.
    EXPECT_EQ(text(*w, "finm_no"), QStringLiteral("F240301005"));
    // Changing only the date already counts as unsaved work, with no line typed.
    EXPECT_TRUE(w->hasUnsavedChanges());
}

TEST_P(VoucherTest, PrintOpensTheDialogOnTheShownVoucher)
{
    // Two stored vouchers, so the window opens on the later one and previous steps back to the
    // earlier.
    storeVoucher(QStringLiteral("F240102001"), QStringLiteral("2024/01/02"), 10);
    storeVoucher(QStringLiteral("F240103001"), QStringLiteral("2024/01/03"), 20);
    VoucherWindow w;
    w.toolbar()->previousButton()->click();
    ASSERT_TRUE(w.toolbar()->printButton()->isEnabled());
    QStringList listed;
    // The handler is queued before the print click and runs while the dialog is modal, recording
    // which vouchers the dialog lists.
    qtest::onDialog<VoucherPrintDialog>(*script, [&listed](VoucherPrintDialog &dialog) {
        EXPECT_EQ(dialog.numberFromEdit()->text(), QStringLiteral("F240102001"));
        listed = qtest::valuesOf(dialog.vouchers(), "finm_no");
        return 0;
    });
    w.toolbar()->printButton()->click();
    // Only the voucher on screen is listed, not every stored one.
    EXPECT_EQ(listed, QStringList{"F240102001"});
}

TEST_P(VoucherTest, TheCurrencySetsRateAndPatternAndACashKindAddsTheCashLine)
{
    VoucherWindow w;
    // Setting the currency alone drives the rate, the number pattern finm_for and the display
    // format of the line amounts.
    w.header().fieldByName(QStringLiteral("finm_cur")).setAsString(QStringLiteral("US$"));
    EXPECT_EQ(w.header().fieldByName(QStringLiteral("finm_num")).asDouble(), 32.5);
    EXPECT_EQ(text(w, "finm_for"), QStringLiteral("%.2f"));
    EXPECT_EQ(w.lines().fieldByName(QStringLiteral("find_dec")).displayFormat(), QStringLiteral("#,##0.00"));

    // 100.126 rounds to 100.13; its local amount is 3254 ("%.0f" of 3254.225).
    typeLine(w, QStringLiteral("1101-001"), QStringLiteral("100.126"), QString());
    EXPECT_EQ(w.lines().fieldByName(QStringLiteral("find_dec")).asDouble(), 100.13);
    EXPECT_EQ(w.lines().fieldByName(QStringLiteral("find_tdec")).asDouble(), 3254);
    // Typing 1101-001 fills the detail account's name and puts its parent account 1101 in
    // find_acct.
    EXPECT_EQ(w.lines().fieldByName(QStringLiteral("find_name")).asString(), QStringLiteral("台北總店"));
    EXPECT_EQ(w.lines().fieldByName(QStringLiteral("find_acct")).asString(), QStringLiteral("1101"));
    // A credit typed on the line sets the debit to 0.
    EXPECT_TRUE(w.lines().fieldByName(QStringLiteral("find_cre")).setText(QStringLiteral("1,000")));
    EXPECT_EQ(w.lines().fieldByName(QStringLiteral("find_dec")).asDouble(), 0);
    // The local credit is the foreign one times the rate: 1,000 × 32.5 = 32500; the thousands
    // separator in the typed text is accepted.
    EXPECT_EQ(w.lines().fieldByName(QStringLiteral("find_tcre")).asDouble(), 32500);
    // The first line has to post, so that the kind change below appends a line after it.
    ASSERT_TRUE(w.lines().post());

    // Choosing a cash kind appends a cash line on account 1101 after the existing line, so the
    // count is 2 and find_sn is 2.
    w.header().fieldByName(QStringLiteral("finm_type")).setAsString(QStringLiteral("現金收入"));
    EXPECT_EQ(w.lines().recordCount(), 2);
    EXPECT_EQ(w.lines().fieldByName(QStringLiteral("find_acc")).asString(), QStringLiteral("1101"));
    EXPECT_EQ(w.lines().fieldByName(QStringLiteral("find_name")).asString(), QStringLiteral("庫存現金"));
    EXPECT_EQ(w.lines().fieldByName(QStringLiteral("find_sn")).asInteger(), 2);
    // 1101 has a detail account: no amount on it.
    EXPECT_FALSE(w.lines().fieldByName(QStringLiteral("find_dec")).setText(QStringLiteral("5")));
    EXPECT_EQ(lastText(), QStringLiteral("必須輸入明細科目！"));
    EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
}

TEST_P(VoucherTest, LineRefusals)
{
    // Each case is an account that setText refuses, with the expected message and caption;
    // SCOPED_TRACE labels a failing case.
    struct Case {
        const char *name;
        const char *account;
        const char *message;
        const char *caption;
    } cases[] = {
        {"three digits", "110", "會計科目長度需為四碼或七碼！請重新輸入！", "錯誤"},
        {"not in the chart", "2142", "無此會計科目，請重新輸入！", "錯誤"},
        {"a parent with detail accounts", "1101", "請輸入明細科目！", "錯誤"},
    };
    VoucherWindow w;
    // One appended line is reused by every case, since a refused account leaves the field empty.
    ASSERT_TRUE(w.lines().append());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case so that lastText reads this case's message and not the previous one's.
        script->clear();
        EXPECT_FALSE(w.lines().fieldByName(QStringLiteral("find_acc")).setText(QString::fromUtf8(c.account)));
        EXPECT_EQ(lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(lastCaption(), QString::fromUtf8(c.caption));
        // A refused account is not kept: the field is empty again.
        EXPECT_EQ(w.lines().fieldByName(QStringLiteral("find_acc")).asString(), QString());
    }

    // A line is posted only with an amount above 0.
    EXPECT_TRUE(w.lines().fieldByName(QStringLiteral("find_acc")).setText(QStringLiteral("4101")));
    EXPECT_TRUE(w.lines().fieldByName(QStringLiteral("find_cre")).setText(QStringLiteral("-5")));
    // The field accepts -5; the refusal comes only when the line is posted.
    EXPECT_FALSE(w.lines().post());
    EXPECT_EQ(lastText(), QStringLiteral("金額需大於0！"));
    EXPECT_EQ(lastCaption(), QStringLiteral("錯誤"));

    // The counterpart number needs its kind first.
    EXPECT_FALSE(w.lines().fieldByName(QStringLiteral("find_obj")).setText(QStringLiteral("C001")));
    EXPECT_EQ(lastText(), QStringLiteral("請先選取對象！"));
    EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
    script->clear();
    // pickParty checks for the same missing kind and refuses with the same message.
    w.pickParty();
    EXPECT_EQ(lastText(), QStringLiteral("請先選取對象！"));
}

TEST_P(VoucherTest, SaveRefusalsRoundingAndBalance)
{
    // Each case sets a currency, types its lines as account, debit, credit and clicks save. In the
    // US$ cases amounts keep two decimals: 100.004 becomes 100.00 and balances the 100.00 credit,
    // while 100.00 against 99.99 stays a cent apart and is refused. The 0.40 case saves and stores
    // only its two 10 lines.
    struct Case {
        const char *name;
        const char *currency;
        std::vector<std::array<const char *, 3>> lines; // account, debit, credit
        const char *message;                            // nullptr: saved
        QStringList stored;                             // debit|credit of the stored lines
    } cases[] = {
        {"no line", "NT$", {}, "請輸入分錄明細！", {}},
        {"unbalanced", "NT$", {{"1101001", "100", ""}, {"4101", "", "90"}}, "分錄明細借／貸不平衡！請重新確認！", {}},
        {"a two-decimal line of 0.40 goes too",
         "US$",
         {{"1101001", "10", ""}, {"4101", "", "10"}, {"2141", "0.40", ""}},
         nullptr,
         {"10|0", "0|10"}},
        {"two decimals balancing after rounding",
         "US$",
         {{"1101001", "100.004", ""}, {"4101", "", "100.00"}},
         nullptr,
         {"100|0", "0|100"}},
        {"two decimals a cent off",
         "US$",
         {{"1101001", "100.00", ""}, {"4101", "", "99.99"}},
         "分錄明細借／貸不平衡！請重新確認！",
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Vouchers from an earlier case are removed, so each save takes the first number and the
        // stored lines belong to this case alone.
        forgetVouchers();
        // A fresh window per case, so currency and lines start clean.
        VoucherWindow w;
        w.header().fieldByName(QStringLiteral("finm_cur")).setAsString(QString::fromUtf8(c.currency));
        for (const auto &[account, debit, credit] : c.lines)
            typeLine(w, QString::fromUtf8(account), QString::fromUtf8(debit), QString::fromUtf8(credit));
        w.toolbar()->saveButton()->click();
        if (c.message) {
            EXPECT_EQ(lastText(), QString::fromUtf8(c.message));
            EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
            // A refused save stores nothing.
            EXPECT_TRUE(voucherNumbers().isEmpty());
            // The typed lines stay as unsaved work; the case with no line has nothing to keep,
            // hence the exception.
            EXPECT_TRUE(w.hasUnsavedChanges() || c.lines.empty());
            continue;
        }
        EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
        // Stored amounts are joined as debit|credit in line order and every ".0" is stripped, so a
        // stored 10.0|0.0 compares as 10|0.
        EXPECT_EQ(
            column(QStringLiteral("select find_dec || '|' || find_cre from fincd where comp = ? order by find_sn"),
                   {kComp})
                .replaceInStrings(QStringLiteral(".0"), QString()),
            c.stored);
        // After the save the window shows the saved voucher under the day's first number and
        // stamps the saving user's name and the save day.
        EXPECT_EQ(w.shownNumber(), QStringLiteral("F240517001"));
        EXPECT_EQ(text(w, "finm_save"), main_user_name);
        EXPECT_EQ(text(w, "finm_savetime"), QStringLiteral("2024/05/17"));
    }
}

TEST_P(VoucherTest, SavedVouchersKeepTheirNumberAndTotals)
{
    VoucherWindow w;
    // The summary finm_pre is stored with the header.
    w.header().fieldByName(QStringLiteral("finm_pre")).setAsString(QStringLiteral("進帳"));
    typeLine(w, QStringLiteral("1101001"), QStringLiteral("1,500"), QString());
    typeLine(w, QStringLiteral("4101"), QString(), QStringLiteral("1500"));
    w.toolbar()->saveButton()->click();
    // The header keeps debit and credit totals with their line counts: one 1,500 debit line and
    // one 1,500 credit line give 1500|1|1500|1. Replacing ".0|" strips the decimals from the
    // totals only.
    EXPECT_EQ(column(QStringLiteral("select finm_no || '|' || finm_deb || '|' || finm_dcou || '|' || finm_cre || '|' "
                                    "|| finm_ccou || '|' || finm_pre from fincm where comp = ?"),
                     {kComp})
                  .replaceInStrings(QStringLiteral(".0|"), QStringLiteral("|")),
              QStringList{"F240517001|1500|1|1500|1|進帳"});
    EXPECT_FALSE(w.hasUnsavedChanges());
    // Once the voucher is saved, add and print become available.
    EXPECT_TRUE(w.toolbar()->addButton()->isEnabled());
    EXPECT_TRUE(w.toolbar()->printButton()->isEnabled());

    // Saved again after a change: same number, the lines replaced.
    w.lines().first();
    // first and last with edit change the stored lines in place before the second save.
    ASSERT_TRUE(w.lines().edit());
    EXPECT_TRUE(w.lines().fieldByName(QStringLiteral("find_dec")).setText(QStringLiteral("2000")));
    w.lines().last();
    ASSERT_TRUE(w.lines().edit());
    EXPECT_TRUE(w.lines().fieldByName(QStringLiteral("find_cre")).setText(QStringLiteral("2000")));
    w.toolbar()->saveButton()->click();
    // The second save reuses the number, so there is still only one header.
    EXPECT_EQ(voucherNumbers(), QStringList{"F240517001"});
    // Exactly one line holds the new local debit of 2000, so the old lines were replaced and not
    // added to.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fincd where comp = ? and find_tdec = 2000"), {kComp}), 1);
}

// Two windows start a voucher of one day; the second save warns and takes the next number.
TEST_P(VoucherTest, TwoWindowsSavingOneDayGetTwoNumbers)
{
    VoucherWindow first;
    VoucherWindow second;
    // Both windows open before either saves, so both show the same first number.
    EXPECT_EQ(text(second, "finm_no"), QStringLiteral("F240517001"));
    for (VoucherWindow *w : {&first, &second}) {
        typeLine(*w, QStringLiteral("1101001"), QStringLiteral("10"), QString());
        typeLine(*w, QStringLiteral("4101"), QString(), QStringLiteral("10"));
    }
    first.toolbar()->saveButton()->click();
    // The first save takes 001 without any message.
    EXPECT_TRUE(script->messages().empty());
    second.toolbar()->saveButton()->click();
    // The second save finds its number taken, warns and moves to the next free number instead of
    // refusing.
    EXPECT_EQ(lastText(), QStringLiteral("單號重複自動續編!"));
    EXPECT_EQ(lastCaption(), QStringLiteral("警告"));
    EXPECT_EQ(second.shownNumber(), QStringLiteral("F240517002"));
    EXPECT_EQ(voucherNumbers(), (QStringList{"F240517001", "F240517002"}));
    // Both lines of the second voucher are stored under the new number.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fincd where comp = ? and find_no = 'F240517002'"), {kComp}),
              2);
}

// A write failing after the lines (the header table gone) leaves nothing and keeps the edits.
TEST_P(VoucherTest, AFailedSaveWritesNothing)
{
    VoucherWindow w;
    typeLine(w, QStringLiteral("1101001"), QStringLiteral("10"), QString());
    typeLine(w, QStringLiteral("4101"), QString(), QStringLiteral("10"));
    // With the header table renamed, the header write fails after the lines were written, so the
    // check below shows whether those lines were undone with it.
    exec(QStringLiteral("alter table fincm rename to fincm_away"));
    w.toolbar()->saveButton()->click();
    // The table is put back at once, so the later checks and the retry run against it.
    exec(QStringLiteral("alter table fincm_away rename to fincm"));
    EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
    // No line row survives the failed save.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fincd")), 0);
    EXPECT_TRUE(voucherNumbers().isEmpty());
    // Both typed lines stay in the window as unsaved work, ready for a retry.
    EXPECT_EQ(w.lines().recordCount(), 2);
    EXPECT_TRUE(w.hasUnsavedChanges());
    script->clear();
    // Retried with the table back, the same edits save under the first number.
    w.toolbar()->saveButton()->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    EXPECT_EQ(voucherNumbers(), QStringList{"F240517001"});
}

TEST_P(VoucherTest, ApprovalLocksSaveAndDelete)
{
    // One stored voucher of the session day, so the window opens on it.
    storeVoucher(QStringLiteral("F240517001"), QStringLiteral("2024/05/17"), 10);
    VoucherWindow w;
    ASSERT_EQ(w.shownNumber(), QStringLiteral("F240517001"));
    // An unlocked voucher offers delete and approve but not withdraw.
    EXPECT_TRUE(w.toolbar()->deleteButton()->isEnabled());
    EXPECT_TRUE(w.toolbar()->approveButton()->isEnabled());
    EXPECT_FALSE(w.toolbar()->withdrawButton()->isEnabled());
    // Approving stamps finm_lock with the user's name and finm_locktime with the day.
    w.toolbar()->approveButton()->click();
    EXPECT_EQ(scalar(QStringLiteral("select finm_lock || '|' || finm_locktime from fincm where comp = ?"), {kComp})
                  .toString(),
              main_user_name + QStringLiteral("|2024/05/17"));
    EXPECT_FALSE(w.toolbar()->deleteButton()->isEnabled());
    EXPECT_FALSE(w.toolbar()->approveButton()->isEnabled());
    EXPECT_TRUE(w.toolbar()->withdrawButton()->isEnabled());
    // A summary typed as the user types it changes the voucher on screen, but it cannot be saved.
    w.show();
    // The window has to be shown and active for the typed keys to reach the summary editor.
    QApplication::setActiveWindow(&w);
    // typeKeys sends the text as the user types it, and Return commits it to finm_pre.
    const auto typeSummary = [&w] {
        w.summaryEdit()->setFocus();
        qtest::typeKeys(QStringLiteral("改"));
        QTest::keyClick(w.summaryEdit(), Qt::Key_Return);
    };
    typeSummary();
    ASSERT_EQ(text(w, "finm_pre"), QStringLiteral("改"));
    EXPECT_TRUE(w.isEdited());
    // The approved voucher changes on screen, but save stays disabled.
    EXPECT_FALSE(w.toolbar()->saveButton()->isEnabled());
    // Cancel drops the typed summary before the withdraw, so the withdraw acts on the stored
    // voucher.
    w.toolbar()->cancelButton()->click();
    // Withdraw clears finm_lock and brings back delete.
    w.toolbar()->withdrawButton()->click();
    EXPECT_EQ(text(w, "finm_lock"), QString());
    EXPECT_TRUE(w.toolbar()->deleteButton()->isEnabled());
    // Unlocked, the same typing can be saved.
    typeSummary();
    EXPECT_TRUE(w.toolbar()->saveButton()->isEnabled());
    w.toolbar()->cancelButton()->click();

    // Deleting asks first and removes lines and header.
    script->answer(QMessageBox::Yes);
    w.toolbar()->deleteButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("確定要刪除嗎?"));
    EXPECT_EQ(lastCaption(), QStringLiteral("刪除確認"));
    EXPECT_TRUE(voucherNumbers().isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from fincd")), 0);
    // With its only voucher deleted, the window falls back to a new voucher in insert.
    EXPECT_TRUE(w.header().state() == qdb::DatasetState::Insert); // no voucher left: a new one
}

TEST_P(VoucherTest, SteppingFollowsTheNumbersAsText)
{
    storeVoucher(quelt::kOpeningVoucherNumber, QStringLiteral("2024/01/01"), 5);
    storeVoucher(QStringLiteral("F240102001"), QStringLiteral("2024/01/02"), 10);
    storeVoucher(QStringLiteral("F240103001"), QStringLiteral("2024/01/03"), 20);
    VoucherWindow w;
    EXPECT_EQ(w.shownNumber(), QStringLiteral("F240103001")); // the opening voucher never opens first
    // Next on the last voucher stays there.
    w.toolbar()->nextButton()->click();
    EXPECT_EQ(w.shownNumber(), QStringLiteral("F240103001"));
    w.toolbar()->previousButton()->click();
    EXPECT_EQ(w.shownNumber(), QStringLiteral("F240102001"));
    w.toolbar()->previousButton()->click();
    // In text order the opening number comes before the F numbers, so previous reaches it.
    EXPECT_EQ(w.shownNumber(), quelt::kOpeningVoucherNumber);
    w.toolbar()->previousButton()->click();
    // Previous on the first voucher stays there.
    EXPECT_EQ(w.shownNumber(), quelt::kOpeningVoucherNumber);
    // The lines of the voucher now shown are loaded with it.
    EXPECT_EQ(w.lines().recordCount(), 2);

    // A number typed on a stored voucher jumps there; the opening number is ignored.
    w.show();
    // The number is typed key by key into the number edit; commit applies it, and processEvents
    // lets pending events run before the check.
    const auto typeNumber = [&w](const QString &number) {
        w.numberEdit()->setFocus();
        w.numberEdit()->selectAll();
        QTest::keyClicks(w.numberEdit(), number);
        w.numberEdit()->commit();
        QCoreApplication::processEvents();
    };
    typeNumber(QStringLiteral("F240103001"));
    EXPECT_EQ(w.shownNumber(), QStringLiteral("F240103001"));
    // The opening number is not a jump target, so the shown voucher stays.
    typeNumber(quelt::kOpeningVoucherNumber);
    EXPECT_EQ(w.shownNumber(), QStringLiteral("F240103001"));

    // "新增" then "取消": the voucher shown before returns.
    w.toolbar()->addButton()->click();
    EXPECT_EQ(text(w, "finm_no"), QStringLiteral("F240517001"));
    w.toolbar()->cancelButton()->click();
    // Cancel goes back to the voucher shown before add, not to a blank one.
    EXPECT_EQ(w.shownNumber(), QStringLiteral("F240103001"));
    EXPECT_FALSE(w.hasUnsavedChanges());
}

// Other windows open a voucher by the request's number.
TEST_P(VoucherTest, OpenedWithANumberShowsThatVoucher)
{
    storeVoucher(QStringLiteral("F240102001"), QStringLiteral("2024/01/02"), 10);
    storeVoucher(QStringLiteral("F240103001"), QStringLiteral("2024/01/03"), 20);
    // This opening also goes through openWindow, so it needs the same rights row.
    exec(QStringLiteral(
             "insert into acctright (comp, user_no, u_prog, u_view, u_add, u_delete, u_save, u_ptint, u_lock, "
             "u_cost) values (?, 'tester', 'AC04', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'N')"),
         {kComp});
    struct Case {
        const char *name;
        const char *handed;
        const char *shown;
    } cases[] = {{"an existing number", "F240102001", "F240102001"}, {"a missing number", "F249999001", "F240103001"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh MainWindow per case, so each opening starts on its own.
        MainWindow form;
        // replace together with stockNo hands the number to the window being opened.
        auto *w = dynamic_cast<VoucherWindow *>(form.openWindow({.name = QStringLiteral("fincF"),
                                                                 .programCode = QStringLiteral("AC04"),
                                                                 .replace = true,
                                                                 .stockNo = QString::fromUtf8(c.handed)}));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->shownNumber(), QString::fromUtf8(c.shown));
        // The handed number is not left in main_stock_no once the window is open.
        EXPECT_TRUE(main_stock_no.isEmpty());
    }
}

TEST_P(VoucherTest, BrowsingShowsTheChosenVoucher)
{
    storeVoucher(QStringLiteral("F240102001"), QStringLiteral("2024/01/02"), 10);
    storeVoucher(QStringLiteral("F240103001"), QStringLiteral("2024/01/03"), 20);
    VoucherWindow w;
    // The handler searches, moves the browser's dataset to the earlier voucher and double-clicks
    // the grid, which chooses it.
    qtest::onDialog<VoucherSearchDialog>(*script, [](VoucherSearchDialog &browser) {
        browser.searchButton()->click();
        browser.vouchers().locate(QStringLiteral("finm_no"), {QStringLiteral("F240102001")});
        browser.grid()->onDoubleClicked();
        return 0;
    });
    w.browseButton()->click();
    EXPECT_EQ(w.shownNumber(), QStringLiteral("F240102001"));
    // Left without a choice: the voucher stays.
    script->onModal([](QDialog &d) {
        static_cast<VoucherSearchDialog &>(d).leaveButton()->click();
        return 0;
    });
    w.browseButton()->click();
    EXPECT_EQ(w.shownNumber(), QStringLiteral("F240102001"));
}

TEST_P(VoucherTest, AccountsComeFromThePicker)
{
    VoucherWindow w;
    // pickNode queues one picker handler that selects the node with the given text and
    // double-clicks it, as a user choosing it would.
    const auto pickNode = [this](const char *nodeText) {
        qtest::onDialog<AccountPicker>(*script, [nodeText](AccountPicker &picker) {
            QTreeWidgetItem *node = nodeWithText(picker.tree(), QString::fromUtf8(nodeText));
            picker.tree()->setCurrentItem(node);
            Q_EMIT picker.tree()->itemDoubleClicked(node, 0);
            return 0;
        });
    };
    pickNode("4101 銷貨收入");
    // With no line yet, add line opens the picker and appends a line holding the chosen account
    // and its name.
    w.addLineButton()->click();
    EXPECT_EQ(w.lines().recordCount(), 1);
    EXPECT_EQ(w.lines().fieldByName(QStringLiteral("find_acc")).asString(), QStringLiteral("4101"));
    EXPECT_EQ(w.lines().fieldByName(QStringLiteral("find_name")).asString(), QStringLiteral("銷貨收入"));
    // A class node is no account: the line keeps its account.
    pickNode("4 營業收入");
    // Pick account opens the picker for the current line.
    w.pickAccountButton()->click();
    EXPECT_EQ(w.lines().fieldByName(QStringLiteral("find_acc")).asString(), QStringLiteral("4101"));
    pickNode("1101-001 台北總店");
    w.pickAccountButton()->click();
    // The detail account from the node is stored without its hyphen.
    EXPECT_EQ(w.lines().fieldByName(QStringLiteral("find_acc")).asString(), QStringLiteral("1101001"));
}

TEST_P(VoucherTest, AStandardEntryLoadsByPercentage)
{
    // Standard entry S01 gets three lines: debit 60 on 1101001, credit 40 on 4101 and credit 60 on
    // 2141, each for department 管理部.
    exec(QStringLiteral("insert into finsam_m (comp, sam_no, sam_memo, sam_type) values (?, 'S01', '租金', '常用')"),
         {kComp});
    const char *rows[][4] = {{"1", "1101001", "借", "60"}, {"2", "4101", "貸", "40"}, {"3", "2141", "貸", "60"}};
    for (const auto &r : rows)
        exec(QStringLiteral("insert into finsam_d (comp, sam_no, sam_type, sam_sn, sam_acc, sam_cd, sam_num, sam_dep) "
                            "values (?, 'S01', '常用', ?, ?, ?, ?, '管理部')"),
             {kComp, QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), QString::fromUtf8(r[2]),
              QString::fromUtf8(r[3])});
    VoucherWindow w;
    qtest::onDialog<StandardEntryPicker>(*script, [](StandardEntryPicker &picker) {
        // An amount edit is shown for spreading the entry by percentage.
        EXPECT_TRUE(picker.amountEdit()->isVisibleTo(&picker));
        EXPECT_EQ(picker.lines().recordCount(), 3);
        picker.amountEdit()->setText(QStringLiteral("1000"));
        // Loading with 1000 gives a 600 debit and credits of 400 and 600.
        picker.loadButton()->click();
        return 0;
    });
    w.standardEntryButton()->click();
    ASSERT_EQ(w.lines().recordCount(), 3);
    w.lines().post();
    QStringList loaded;
    // Each row is read as account|debit|credit|department in dataset order.
    for (w.lines().first(); !w.lines().eof(); w.lines().next())
        loaded << w.lines().fieldByName(QStringLiteral("find_acc")).asString() + QLatin1Char('|')
                      + QString::number(w.lines().fieldByName(QStringLiteral("find_dec")).asDouble()) + QLatin1Char('|')
                      + QString::number(w.lines().fieldByName(QStringLiteral("find_cre")).asDouble()) + QLatin1Char('|')
                      + w.lines().fieldByName(QStringLiteral("find_dep")).asString();
    EXPECT_EQ(loaded, (QStringList{"1101001|600|0|管理部", "4101|0|400|管理部", "2141|0|600|管理部"}));
    // The percentages need not balance: a 600 debit against 1000 of credit is refused at save.
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("分錄明細借／貸不平衡！請重新確認！"));

    // Left without a choice: nothing is loaded.
    w.toolbar()->cancelButton()->click();
    script->onModal([](QDialog &d) {
        static_cast<StandardEntryPicker &>(d).leaveButton()->click();
        return 0;
    });
    w.standardEntryButton()->click();
    // Leaving the picker adds no line to the emptied voucher.
    EXPECT_EQ(w.lines().recordCount(), 0);
}

// The counterpart picker lists the kind the line names; left, the line keeps its number.
TEST_P(VoucherTest, TheCounterpartComesFromThePartyPicker)
{
    // One party of kind C and one of kind S, so the list shows whether the picker filters by the
    // line's kind.
    qtest::Party(QStringLiteral("C"), QStringLiteral("C001")).store(db(), kComp);
    qtest::Party(QStringLiteral("S"), QStringLiteral("S001")).store(db(), kComp);
    VoucherWindow w;
    typeLine(w, QStringLiteral("1101001"), QStringLiteral("10"), QString());
    // The line's kind 廠商 limits the picker to the S parties.
    w.lines().fieldByName(QStringLiteral("find_obj1")).setAsString(QStringLiteral("廠商"));
    QStringList listed;
    qtest::onDialog<PartyPicker>(*script, [&listed](PartyPicker &picker) {
        // listed records what the picker offers before its first result is chosen.
        listed = qtest::valuesOf(picker.resultList(), "cus_no");
        picker.resultList().first();
        picker.choose();
        return 0;
    });
    w.pickParty();
    EXPECT_EQ(listed, QStringList{"S001"});
    EXPECT_EQ(w.lines().fieldByName(QStringLiteral("find_obj")).asString(), QStringLiteral("S001"));
    // Leaving the picker keeps the number already on the line.
    script->onModal([](QDialog &d) {
        static_cast<PartyPicker &>(d).leave();
        return 0;
    });
    w.pickParty();
    EXPECT_EQ(w.lines().fieldByName(QStringLiteral("find_obj")).asString(), QStringLiteral("S001"));
}

// The line grid typed into as the user does: the account picked, then the
// memo and the amount in the cells' editors, opened each of the ways a user
// opens them; Enter and Tab move on, Enter past the last cell starts the
// next line, and the voucher saved holds what was typed.
TEST_P(VoucherTest, LinesAreTypedWithTheKeyboardAndSaved)
{
    using qtest::CellOpening;
    // Each case opens the cell editors one way: double click, F2, or the first typed key.
    const struct Case {
        const char *name;
        CellOpening opening;
    } cases[] = {
        {"double click", CellOpening::DoubleClick}, {"F2", CellOpening::F2}, {"typing", CellOpening::FirstKey}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        forgetVouchers();
        VoucherWindow w;
        // The line grid takes the focus, so the keys sent below reach it or its open editor.
        qui::DBGrid *grid = qtest::focusGridOf(w, w.lineGrid());
        qtest::onDialog<AccountPicker>(*script, [](AccountPicker &picker) {
            QTreeWidgetItem *node = nodeWithText(picker.tree(), QStringLiteral("1101-001 台北總店"));
            picker.tree()->setCurrentItem(node);
            Q_EMIT picker.tree()->itemDoubleClicked(node, 0);
            return 0;
        });
        // Pick account on the empty grid opens the queued picker and creates the first line with
        // 1101001.
        w.pickAccountButton()->click();
        ASSERT_EQ(w.lines().recordCount(), 1);
        ASSERT_TRUE(qtest::typeIntoCell(grid, 0, "find_pre", QStringLiteral("收現金"), c.opening));
        // Tab closes the amount editor and moves on; in the default currency the local amount
        // equals the typed one, 1000.
        ASSERT_TRUE(qtest::typeIntoCell(grid, 0, "find_dec", QStringLiteral("1000"), c.opening, Qt::Key_Tab));
        EXPECT_EQ(w.lines().fieldByName(QStringLiteral("find_dec")).asDouble(), 1000);
        EXPECT_EQ(w.lines().fieldByName(QStringLiteral("find_tdec")).asDouble(), 1000);
        EXPECT_EQ(grid->currentIndex().column(), qtest::gridColumnOf(grid, "find_cre")); // Tab moved on
        // Enter steps through the rest of the line and past its last cell starts the next line.
        for (int step = 0; step < 8 && w.lines().recordCount() == 1; ++step)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_EQ(w.lines().recordCount(), 2);
        EXPECT_EQ(grid->currentIndex().row(), 1);
        // The new line starts on its account cell.
        EXPECT_EQ(grid->currentIndex().column(), qtest::gridColumnOf(grid, "find_acc"));
        ASSERT_TRUE(qtest::typeIntoCell(grid, 1, "find_acc", QStringLiteral("4101"), c.opening));
        EXPECT_EQ(w.lines().fieldByName(QStringLiteral("find_name")).asString(), QStringLiteral("銷貨收入"));
        // The thousands separator typed in the cell is accepted.
        ASSERT_TRUE(qtest::typeIntoCell(grid, 1, "find_cre", QStringLiteral("1,000"), c.opening));
        EXPECT_EQ(w.lines().fieldByName(QStringLiteral("find_cre")).asDouble(), 1000);
        EXPECT_TRUE(script->messages().empty()) << script->lastText().toStdString();
        // Past the last line again: a third line begins, which the save drops untouched.
        for (int step = 0; step < 8 && w.lines().recordCount() == 2; ++step)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(w.lines().recordCount(), 3);

        // Save drops the untouched third line, so only two lines are stored.
        w.toolbar()->saveButton()->click();
        EXPECT_TRUE(script->messages().empty()) << script->lastText().toStdString();
        EXPECT_EQ(voucherNumbers(), QStringList{"F240517001"});
        const std::vector<QVariantList> stored =
            db().rows(QStringLiteral("select find_acc, find_pre, find_dec, find_cre from fincd where comp = ? "
                                     "order by find_sn"),
                      {kComp});
        ASSERT_EQ(stored.size(), 2u);
        EXPECT_EQ(stored[0].value(0).toString(), QStringLiteral("1101001"));
        EXPECT_EQ(stored[0].value(1).toString(), QStringLiteral("收現金"));
        EXPECT_EQ(stored[0].value(2).toDouble(), 1000);
        EXPECT_EQ(stored[1].value(0).toString(), QStringLiteral("4101"));
        EXPECT_EQ(stored[1].value(3).toDouble(), 1000);
        // The header totals match the two typed lines.
        EXPECT_EQ(scalar(QStringLiteral("select finm_deb from fincm where comp = ?"), {kComp}).toDouble(), 1000);
        EXPECT_EQ(scalar(QStringLiteral("select finm_cre from fincm where comp = ?"), {kComp}).toDouble(), 1000);
    }
}

// A memo composed with an input method opens the cell's editor as a key does.
TEST_P(VoucherTest, AMemoComesThroughAnInputMethod)
{
    VoucherWindow w;
    qui::DBGrid *grid = qtest::focusGridOf(w, w.lineGrid());
    QTest::keyClick(grid, Qt::Key_Down); // a new line in the empty grid
    ASSERT_EQ(w.lines().recordCount(), 1);
    // The memo column is selected, so the composition opens the memo editor.
    grid->setSelectedColumn(qtest::gridColumnOf(grid, "find_pre"));
    EXPECT_TRUE(grid->testAttribute(Qt::WA_InputMethodEnabled)); // the platform sends it the composed text
    // The composition starts on the grid, which opens the cell's editor; the
    // composed text then goes to the editor, which has the focus.
    QInputMethodEvent composing(QStringLiteral("ㄈㄤˊ"), {});
    QApplication::sendEvent(grid, &composing);
    // The editor has to be open before the commit is sent, since the commit goes to the focus
    // widget.
    ASSERT_TRUE(qtest::cellEditorOpen(grid));
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("房租"));
    QApplication::sendEvent(QApplication::focusWidget(), &composed);
    // Return commits the editor's text to find_pre.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(w.lines().fieldByName(QStringLiteral("find_pre")).asString(), QStringLiteral("房租"));
}

// Escape on a new line that was typed into asks; No keeps the line as typed,
// Yes drops it. A new line nothing was typed into goes without a question.
TEST_P(VoucherTest, EscapeOnATypedNewLineAsks)
{
    VoucherWindow w;
    qui::DBGrid *grid = qtest::focusGridOf(w, w.lineGrid());
    QTest::keyClick(grid, Qt::Key_Down); // a new line in the empty grid
    ASSERT_EQ(w.lines().state(), qdb::DatasetState::Insert);
    // Escape on an untouched new line drops it without asking.
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(w.lines().recordCount(), 0);
    EXPECT_TRUE(script->messages().empty());

    QTest::keyClick(grid, Qt::Key_Down);
    ASSERT_TRUE(qtest::typeIntoCell(grid, 0, "find_acc", QStringLiteral("1101001")));
    ASSERT_TRUE(qtest::typeIntoCell(grid, 0, "find_dec", QStringLiteral("500")));
    // Escape in the open editor puts back that cell only.
    ASSERT_TRUE(qtest::typeIntoCell(grid, 0, "find_dec", QStringLiteral("9"), qtest::CellOpening::F2, Qt::Key_unknown));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(script->messages().empty());
    EXPECT_EQ(w.lines().fieldByName(QStringLiteral("find_dec")).asDouble(), 500);

    // No is queued first; Escape on the row now asks, and No keeps the line.
    script->answer(QMessageBox::No);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(lastText(), QStringLiteral("確定要放棄新增的這一筆嗎?"));
    EXPECT_EQ(lastCaption(), QStringLiteral("取消確認"));
    ASSERT_EQ(w.lines().recordCount(), 1);
    EXPECT_EQ(w.lines().fieldByName(QStringLiteral("find_acc")).asString(), QStringLiteral("1101001"));
    EXPECT_EQ(w.lines().fieldByName(QStringLiteral("find_dec")).asDouble(), 500);

    // With Yes queued, the same Escape drops the typed line.
    script->answer(QMessageBox::Yes);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(w.lines().recordCount(), 0);
}

// Instantiates VoucherTest through the macro, so each TEST_P above runs for every parameter it
// supplies.
QUELT_INSTANTIATE_ENGINES(VoucherTest);
