// The class and chart windows: their Names and rights through the opening
// path, the code rules in their order, saving with the derived columns and
// the defaults, the tree texts, the delete guards and the copy from another
// company.

#include <QAbstractButton>
#include <QMessageBox>
#include <QTreeWidgetItemIterator>
#include <QtTest/QTest>

#include "common/globals.h"
#include "ledger/accountclasswindow.h"
#include "ledger/chartofaccountswindow.h"
#include "ledger/chartrules.h"
#include "ledger/voucherwriter.h"
#include "ledgerfixture.h"
#include "shell/mainwindow.h"
#include "shell/windowregistry.h"
#include "support/deletequestion.h"
#include "support/twoclerks.h"

namespace {

// A second company, used as the copy source and as the owner of rows that must not count for
// kComp.
const QString kOther = QStringLiteral("別家公司");

/// Every node text, depth-first, indented by two blanks a level.
QStringList treeTexts(QTreeWidget *tree)
{
    // QTreeWidgetItemIterator walks in pre-order, so parents come before their children. depth
    // counts the ancestors: the root is at 0 and its children get two blanks.
    QStringList texts;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        int depth = 0;
        for (QTreeWidgetItem *up = (*it)->parent(); up; up = up->parent())
            ++depth;
        texts << QString(depth * 2, QLatin1Char(' ')) + (*it)->text(0);
    }
    return texts;
}

} // namespace

class ChartWindowsTest : public LedgerTest {
protected:
    // accounts() and classes() give "code name" strings of one company, ordered by code, so whole
    // charts can be compared at once.
    QStringList accounts(const QString &comp = kComp)
    {
        return column(QStringLiteral("select acct_4 || ' ' || acct_CN from acct where comp = ? order by acct_4"),
                      {comp});
    }
    QStringList classes(const QString &comp = kComp)
    {
        return column(QStringLiteral("select acc_2 || ' ' || acc_CN from acc_type where comp = ? order by acc_2"),
                      {comp});
    }
};

TEST_P(ChartWindowsTest, BothOpenByNameWithTheirRights)
{
    MainWindow form;
    // One grant statement serves both programs: view and save are 'Y', delete is 'N', and add is
    // set per program, 'Y' for AC01 and 'N' for AC02.
    const QString grant = QStringLiteral(
        "insert into acctright (comp, user_no, u_prog, u_view, u_add, u_delete, u_save, u_ptint, u_lock, u_cost)"
        " values (?, 'tester', ?, 'Y', ?, 'N', 'Y', 'N', 'N', 'N')");
    exec(grant, {kComp, QStringLiteral("AC01"), QStringLiteral("Y")});
    exec(grant, {kComp, QStringLiteral("AC02"), QStringLiteral("N")});
    // openWindow looks the window up by its name and applies the rights of its program code; the
    // dynamic_cast checks that the name maps to the expected class.
    auto *classWindow = dynamic_cast<AccountClassWindow *>(
        form.openWindow({.name = QStringLiteral("acc_typeF"), .programCode = QStringLiteral("AC01")}));
    ASSERT_NE(classWindow, nullptr);
    EXPECT_TRUE(classWindow->toolbar()->addButton()->isEnabled());
    EXPECT_FALSE(classWindow->toolbar()->deleteButton()->isEnabled());
    auto *chartWindow = dynamic_cast<ChartOfAccountsWindow *>(
        form.openWindow({.name = QStringLiteral("acctF"), .programCode = QStringLiteral("AC02")}));
    ASSERT_NE(chartWindow, nullptr);
    EXPECT_FALSE(chartWindow->toolbar()->addButton()->isEnabled());
    // The class window's rights keep delete off, which matches its disabled delete button.
    EXPECT_FALSE(classWindow->rights().remove);
}

TEST_P(ChartWindowsTest, ClassesAreSavedWithTheirDigitAndShownInTheirTree)
{
    AccountClassWindow w;
    // The classes are typed out of order, with parents not first, to show that the tree sorts by
    // code.
    const std::pair<const char *, const char *> typed[] = {
        {"2", "負債"}, {"1", "資產"}, {"11", "流動資產"}, {"21", "流動負債"}};
    for (const auto &[code, name] : typed) {
        w.toolbar()->addButton()->click();
        EXPECT_TRUE(w.classes().fieldByName(QStringLiteral("acc_2")).setText(QString::fromUtf8(code)));
        w.classes().fieldByName(QStringLiteral("acc_CN")).setText(QString::fromUtf8(name));
        w.toolbar()->saveButton()->click();
    }
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    // Each stored row joins acc_1, acc_2 and acc_p. The class digit is the code's first digit, so
    // "21" gives "2"+"21"+"否" = "221否", and acc_p defaults to "否".
    EXPECT_EQ(
        column(QStringLiteral("select acc_1 || acc_2 || acc_p from acc_type where comp = ? order by acc_2"), {kComp}),
        (QStringList{"11否", "111否", "22否", "221否"}));
    EXPECT_EQ(treeTexts(w.tree()),
              (QStringList{"科目類別", "  1. 資產", "    11. 流動資產", "  2. 負債", "    21. 流動負債"}));
    // After the saves, the current node is the class saved last.
    EXPECT_EQ(w.tree()->currentItem()->text(0), QStringLiteral("21. 流動負債"));

    // A click on a node moves to its class.
    w.tree()->itemClicked(nodeWithText(w.tree(), QStringLiteral("11. 流動資產")), 0);
    EXPECT_EQ(w.classes().fieldByName(QStringLiteral("acc_CN")).asString(), QStringLiteral("流動資產"));
}

TEST_P(ChartWindowsTest, ClassCodeRefusals)
{
    storeClass(QStringLiteral("1"), QStringLiteral("資產"));
    AccountClassWindow w;
    w.toolbar()->addButton()->click();
    // A duplicate code is refused as it is typed: setText returns false, the field stays empty and
    // the stored class is untouched.
    EXPECT_FALSE(w.classes().fieldByName(QStringLiteral("acc_2")).setText(QStringLiteral("1")));
    EXPECT_EQ(lastText(), QStringLiteral("科目類別重複！請重新輸入！"));
    EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_EQ(w.classes().fieldByName(QStringLiteral("acc_2")).asString(), QString());
    // The empty code then stops the save with its own message.
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("請輸入科目類別！"));
    EXPECT_EQ(classes(), QStringList{"1 資產"});

    // Deleting asks first; No keeps the class.
    w.toolbar()->cancelButton()->click();
    // The No answer keeps the class. The next delete, answered Yes, removes it, and the tree keeps
    // only its root.
    script->answer(QMessageBox::No);
    w.toolbar()->deleteButton()->click();
    EXPECT_EQ(classes(), QStringList{"1 資產"});
    script->answer(QMessageBox::Yes);
    w.toolbar()->deleteButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("確定要刪除嗎?"));
    EXPECT_EQ(lastCaption(), QStringLiteral("刪除確認"));
    EXPECT_TRUE(classes().isEmpty());
    EXPECT_EQ(treeTexts(w.tree()), QStringList{"科目類別"});
}

// "新增" while a class is typed keeps that class for the next "存檔" (its
// code checked, its class digit set) and starts another; the account editor
// waits until the edited account is saved or taken back.
TEST_P(ChartWindowsTest, TheClassEditorAddsWhileARowIsEdited)
{
    AccountClassWindow w;
    w.toolbar()->addButton()->click();
    EXPECT_TRUE(w.toolbar()->addButton()->isEnabled());
    // The add with nothing typed is refused and leaves the row in edit, so the typing below goes
    // into that same row.
    w.toolbar()->addButton()->click(); // nothing typed yet: refused, the row stays
    EXPECT_EQ(lastText(), QStringLiteral("請輸入科目類別！"));
    EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
    ASSERT_TRUE(w.classes().isEditing());
    ASSERT_TRUE(w.classes().fieldByName(QStringLiteral("acc_2")).setText(QStringLiteral("1")));
    w.classes().fieldByName(QStringLiteral("acc_CN")).setText(QStringLiteral("資產"));
    // With a code and a name typed, add keeps that row pending and opens an empty insert.
    w.toolbar()->addButton()->click();
    ASSERT_EQ(w.classes().state(), qdb::DatasetState::Insert);
    EXPECT_EQ(w.classes().fieldByName(QStringLiteral("acc_2")).asString(), QString());
    // The kept class is not stored yet: its code is refused at the save, not lost to the table's key.
    ASSERT_TRUE(w.classes().fieldByName(QStringLiteral("acc_2")).setText(QStringLiteral("1")));
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("科目類別重複！請重新輸入！"));
    EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_TRUE(classes().isEmpty());
    ASSERT_TRUE(w.classes().fieldByName(QStringLiteral("acc_2")).setText(QStringLiteral("11")));
    w.classes().fieldByName(QStringLiteral("acc_CN")).setText(QStringLiteral("流動資產"));
    // Saving writes the kept class and this one together: "1" and "11" both land, and the new
    // class becomes the current node.
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(
        column(QStringLiteral("select acc_1 || acc_2 || acc_p from acc_type where comp = ? order by acc_2"), {kComp}),
        (QStringList{"11否", "111否"}));
    EXPECT_EQ(treeTexts(w.tree()), (QStringList{"科目類別", "  1. 資產", "    11. 流動資產"}));
    EXPECT_EQ(w.tree()->currentItem()->text(0), QStringLiteral("11. 流動資產"));

    storeClass(QStringLiteral("1"), QStringLiteral("資產"), kOther);
    ChartOfAccountsWindow accounts;
    accounts.toolbar()->addButton()->click();
    // Unlike the class window, the chart window disables add while its new row is being edited.
    EXPECT_FALSE(accounts.toolbar()->addButton()->isEnabled());
}

// An account whose `acc_temp` holds a tree position selects the node at that
// position (items counted from the root, 0) whenever the buttons refresh; a
// position outside the tree or no number selects by nothing.
TEST_P(ChartWindowsTest, AStoredTreePositionSelectsItsNode)
{
    // storeSmallChart plus 1102 gives the accounts 1101, 1101001 and 1102, which the window visits
    // in that order.
    storeSmallChart();
    storeAccount(QStringLiteral("1102"), QStringLiteral("零用金"));
    // Three stored positions: "2" lies inside the tree, "99" lies beyond its last item, and "x" is
    // not a number.
    exec(QStringLiteral("update acct set acc_temp = '2' where comp = ? and acct_4 = '1101'"), {kComp});
    exec(QStringLiteral("update acct set acc_temp = '99' where comp = ? and acct_4 = '1101001'"), {kComp});
    exec(QStringLiteral("update acct set acc_temp = 'x' where comp = ? and acct_4 = '1102'"), {kComp});
    ChartOfAccountsWindow w;
    ASSERT_EQ(w.accounts().fieldByName(QStringLiteral("acct_4")).asString(), QStringLiteral("1101"));
    // Counting from the root as 0, "1 資產" is 1 and "11 流動資產" is 2, the node that 1101's position
    // selects.
    EXPECT_EQ(w.tree()->currentItem()->text(0), QStringLiteral("11 流動資產"));
    w.toolbar()->nextButton()->click(); // 1101001: 99 lies outside, the node stays
    EXPECT_EQ(w.tree()->currentItem()->text(0), QStringLiteral("11 流動資產"));
    // The node is moved by hand so the next record, with "x", can be seen to leave it alone.
    w.tree()->setCurrentItem(nodeWithText(w.tree(), QStringLiteral("1 資產")));
    w.toolbar()->nextButton()->click(); // 1102: no number
    EXPECT_EQ(w.tree()->currentItem()->text(0), QStringLiteral("1 資產"));
    w.toolbar()->previousButton()->click();
    // Two steps back return to 1101, whose position selects "11 流動資產" again.
    w.toolbar()->previousButton()->click();
    EXPECT_EQ(w.tree()->currentItem()->text(0), QStringLiteral("11 流動資產"));
}

// The code boxes take digits only; the account's hyphen is shown, not stored.
TEST_P(ChartWindowsTest, CodeBoxesTakeDigitsAndTheHyphenIsNotStored)
{
    storeClass(QStringLiteral("1"), QStringLiteral("資產"));
    storeClass(QStringLiteral("11"), QStringLiteral("流動資產"));
    {
        AccountClassWindow w;
        w.show();
        w.toolbar()->addButton()->click();
        // A click near the left edge puts the cursor at the start, so the keys fill the box from
        // its first place. The letter is dropped and the digits are kept: "1x2" becomes "12".
        QTest::mouseClick(w.codeEdit(), Qt::LeftButton, {}, QPoint(2, w.codeEdit()->height() / 2));
        QTest::keyClicks(w.codeEdit(), QStringLiteral("1x2"));
        EXPECT_TRUE(w.codeEdit()->commit());
        EXPECT_EQ(w.classes().fieldByName(QStringLiteral("acc_2")).asString(), QStringLiteral("12"));
        w.toolbar()->cancelButton()->click();
    }
    storeAccount(QStringLiteral("1101"), QStringLiteral("庫存現金"));
    ChartOfAccountsWindow w;
    w.show();
    w.toolbar()->addButton()->click();
    // The account box shows the hyphen before anything is typed. "1101a001" commits as "1101001",
    // with neither the letter nor the hyphen in the field.
    EXPECT_TRUE(w.codeEdit()->displayText().contains(QLatin1Char('-')));
    QTest::mouseClick(w.codeEdit(), Qt::LeftButton, {}, QPoint(2, w.codeEdit()->height() / 2));
    QTest::keyClicks(w.codeEdit(), QStringLiteral("1101a001"));
    EXPECT_TRUE(w.codeEdit()->commit());
    EXPECT_EQ(w.accounts().fieldByName(QStringLiteral("acct_4")).asString(), QStringLiteral("1101001"));
    w.toolbar()->cancelButton()->click();
}

TEST_P(ChartWindowsTest, AccountCodeRulesInTheirOrder)
{
    storeClass(QStringLiteral("1"), QStringLiteral("資產"));
    storeClass(QStringLiteral("11"), QStringLiteral("流動資產"));
    storeAccount(QStringLiteral("1101"), QStringLiteral("庫存現金"));
    // The cases show the order of the rules. Length and digits come first: "11a1" has four
    // characters but is refused under that rule. Then come the duplicate, the class and the
    // parent. "1201001" lacks both class 12 and parent 1201, and it gets the class message.
    struct Case {
        const char *name;
        const char *typed;
        const char *message; // nullptr: taken
        const char *stored;  // the code the field holds afterwards
    } cases[] = {
        {"three digits", "110", "會計科目長度需為四碼或七碼！請重新輸入！", ""},
        {"five digits", "11011", "會計科目長度需為四碼或七碼！請重新輸入！", ""},
        {"not digits", "11a1", "會計科目長度需為四碼或七碼！請重新輸入！", ""},
        {"a code the company has", "1101", "會計科目重複！請重新輸入！", ""},
        {"a repeat before its class is asked", "1101", "會計科目重複！請重新輸入！", ""},
        {"no class row 12", "1201", "無此科目類別！請回科目類別建立！", ""},
        {"no class for a detail before its parent", "1201001", "無此科目類別！請回科目類別建立！", ""},
        {"no parent 1102", "1102001", "無此父科目！請先建立四碼父科目！", ""},
        {"a detail with the hyphen", "1101-002", nullptr, "1101002"},
        {"a parent", "1102", nullptr, "1102"},
    };
    ChartOfAccountsWindow w;
    w.toolbar()->addButton()->click();
    // One new row serves every case. The field is cleared and the messages forgotten before each,
    // so each typed code is judged alone and lastText is either this case's message or empty.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        script->clear();
        qdb::Field &code = w.accounts().fieldByName(QStringLiteral("acct_4"));
        code.setValue(QString());
        EXPECT_EQ(code.setText(QString::fromUtf8(c.typed)), c.message == nullptr);
        EXPECT_EQ(lastText(), c.message ? QString::fromUtf8(c.message) : QString());
        if (c.message) {
            EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
        }
        // A refused code leaves the field empty; an accepted detail account is stored without its
        // hyphen.
        EXPECT_EQ(code.asString(), QString::fromUtf8(c.stored));
    }
}

TEST_P(ChartWindowsTest, AccountsAreSavedWithTheirDerivedCodesAndShownInTheTree)
{
    storeClass(QStringLiteral("1"), QStringLiteral("資產"));
    storeClass(QStringLiteral("11"), QStringLiteral("流動資產"));
    storeClass(QStringLiteral("2"), QStringLiteral("負債"));
    storeClass(QStringLiteral("21"), QStringLiteral("流動負債"));
    storeAccount(QStringLiteral("3211"), QStringLiteral("累計盈虧")); // class 32 missing: not in the tree
    ChartOfAccountsWindow w;
    const std::pair<const char *, const char *> typed[] = {
        {"1101", "庫存現金"}, {"1101-001", "台北總店"}, {"2141", "應付票據"}};
    for (const auto &[code, name] : typed) {
        w.toolbar()->addButton()->click();
        ASSERT_TRUE(w.accounts().fieldByName(QStringLiteral("acct_4")).setText(QString::fromUtf8(code)));
        w.accounts().fieldByName(QStringLiteral("acct_CN")).setText(QString::fromUtf8(name));
        w.toolbar()->saveButton()->click();
    }
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    // Derived at save: acct_1 is the first digit, acct_2 the first two, and acct_3 the four-digit
    // parent, which is the code itself for a parent account. The defaults are "固定費用", "借", "否" and
    // "否" for acct_exty, acct_side, acct_stop and acct_rep.
    EXPECT_EQ(column(QStringLiteral("select acct_1 || '|' || acct_2 || '|' || acct_3 || '|' || acct_4 || '|' || "
                                    "acct_exty || acct_side || acct_stop || acct_rep from acct where comp = ? "
                                    "and acct_4 <> '3211' order by acct_4"),
                     {kComp}),
              (QStringList{"1|11|1101|1101|固定費用借否否", "1|11|1101|1101001|固定費用借否否",
                           "2|21|2141|2141|固定費用借否否"}));
    // Detail accounts hang under their parent and show their hyphen; 3211 is absent because its
    // class 32 is missing.
    EXPECT_EQ(treeTexts(w.tree()),
              (QStringList{"科目類別", "  1 資產", "    11 流動資產", "      1101 庫存現金",
                           "        1101-001 台北總店", "  2 負債", "    21 流動負債", "      2141 應付票據"}));
    // After each save the tree goes back to where it was: the first node
    // beginning with the first two characters of the node selected before
    // ("1101 庫存現金", shown after the first save, leads to "11 流動資產").
    EXPECT_EQ(w.tree()->currentItem()->text(0), QStringLiteral("11 流動資產"));

    // A click on an account's node moves to it; a class node does not.
    w.tree()->itemClicked(nodeWithText(w.tree(), QStringLiteral("1101-001 台北總店")), 0);
    EXPECT_EQ(w.accounts().fieldByName(QStringLiteral("acct_4")).asString(), QStringLiteral("1101001"));
    // A click on a class node leaves the record on 1101001.
    w.tree()->itemClicked(nodeWithText(w.tree(), QStringLiteral("11 流動資產")), 0);
    EXPECT_EQ(w.accounts().fieldByName(QStringLiteral("acct_4")).asString(), QStringLiteral("1101001"));

    // An empty code is refused at the save.
    w.toolbar()->addButton()->click();
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("請輸入會計科目！"));
}

TEST_P(ChartWindowsTest, DeleteGuards)
{
    storeSmallChart();
    storeAccount(QStringLiteral("1102"), QStringLiteral("零用金"));
    // The voucher line on 1101001 makes that account booked. 1101 keeps its detail account
    // 1101001, and 1102 has neither.
    exec(QStringLiteral("insert into fincd (comp, find_no, find_sn, find_acc) values (?, 'F240517001', 1, '1101001')"),
         {kComp});
    struct Case {
        const char *name;
        const char *code;
        QMessageBox::StandardButton answer;
        const char *message;
        bool deleted;
    } cases[] = {
        {"a parent with detail accounts", "1101", QMessageBox::No, "有子科目不可以刪除！請重新輸入！", false},
        {"a detail account booked on a voucher", "1101001", QMessageBox::No, "科目已記帳不可以刪除！請重新輸入！",
         false},
        {"an unused account, answered No", "1102", QMessageBox::No, "確定要刪除嗎?", false},
        {"an unused account, answered Yes", "1102", QMessageBox::Yes, "確定要刪除嗎?", true},
    };
    // Each case opens a fresh window on the table as the earlier cases left it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        script->clear();
        ChartOfAccountsWindow w;
        ASSERT_TRUE(w.accounts().locate(QStringLiteral("acct_4"), {QString::fromUtf8(c.code)}));
        script->answer(c.answer);
        w.toolbar()->deleteButton()->click();
        EXPECT_EQ(lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(count(QStringLiteral("select count(*) from acct where comp = ? and acct_4 = ?"),
                        {kComp, QString::fromUtf8(c.code)}),
                  c.deleted ? 0 : 1);
    }
    // Only the case answered Yes removed its account; both guarded accounts remain.
    EXPECT_EQ(accounts(), (QStringList{"1101 庫存現金", "1101001 台北總店"}));
}

namespace {

// Another clerk's voucher of 100 on 1102, against 1101001, its accounts
// typed from the chart.
quelt::Result bookOn1102(qdb::Connection &other)
{
    // 1102 gets debit 100 and 1101001 gets credit 100: each line's credit is 100 minus its debit,
    // so the pair (1101001, 0.0) yields a credit of 100. The write goes through the connection
    // passed in.
    quelt::Voucher v;
    v.comp = kComp;
    v.date = QStringLiteral("2024/05/17");
    v.currency = QStringLiteral("NT$");
    for (const auto &[account, debit] : {std::pair{"1102", 100.0}, {"1101001", 0.0}}) {
        quelt::VoucherLine l;
        l.account = QString::fromLatin1(account);
        l.debit = l.localDebit = debit;
        l.credit = l.localCredit = 100 - debit;
        l.accountFrom = quelt::VoucherLine::Account::Typed;
        v.lines.push_back(l);
    }
    v.computeTotals();
    return quelt::VoucherWriter(other).addVoucher(v);
}

} // namespace

// Another clerk books a voucher on 1102 (1102 debit 100 / 1101001 credit
// 100) or saves the detail account 1102001 while the delete's question is
// up, or while the delete decides with their write not yet committed: the
// delete is refused in its guard's words and 1102 stays with what refers
// to it.
TEST_P(ChartWindowsTest, ADeleteDecidesOnItsGuardInsideItsWrite)
{
    // Both writes run on the other clerk's connection: either a voucher on 1102 or a new detail
    // account 1102001 under 1102.
    const auto voucher = [](qdb::Connection &other) { return bookOn1102(other); };
    const auto detail = [](qdb::Connection &other) {
        qdb::Transaction transaction(other);
        if (!other.exec(QStringLiteral("insert into acct (comp, acct_1, acct_2, acct_3, acct_4, acct_CN) "
                                       "values (?, '1', '11', '1102', '1102001', '週轉金')"),
                        {kComp}))
            return quelt::Result::refused(other.lastError());
        // The detail account's insert is followed by holdParentAccounts for that code before the
        // commit; any failure returns a refusal carrying the connection's last error.
        if (quelt::Result held = quelt::holdParentAccounts(other, kComp, {QStringLiteral("1102001")}); !held)
            return held;
        return transaction.commit() ? quelt::Result() : quelt::Result::refused(other.lastError());
    };
    // The flag sets when the other write lands: true while the delete's question is up, false
    // while the delete decides and that write is still uncommitted.
    const qtest::WriteDuringDelete cases[] = {
        {"a voucher saved while the question is up", voucher, true, "科目已記帳不可以刪除！請重新輸入！"},
        {"a detail account saved while the question is up", detail, true, "有子科目不可以刪除！請重新輸入！"},
        {"a voucher not yet committed as the delete decides", voucher, false, "科目已記帳不可以刪除！請重新輸入！"},
        {"a detail account not yet committed as the delete decides", detail, false, "有子科目不可以刪除！請重新輸入！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from an empty chart and no vouchers for the company, so one case's
        // write cannot decide the next case.
        for (const char *table : {"acct", "acc_type", "fincm", "fincd"})
            exec(QStringLiteral("delete from ") + QLatin1String(table) + QStringLiteral(" where comp = ?"), {kComp});
        storeSmallChart();
        storeAccount(QStringLiteral("1102"), QStringLiteral("零用金"));
        script->clear();
        ChartOfAccountsWindow w;
        ASSERT_TRUE(w.accounts().locate(QStringLiteral("acct_4"), {QStringLiteral("1102")}));
        qtest::deleteWhileAnotherWrites(*m_db, *script, w.toolbar()->deleteButton(), c.theirs, c.whileQuestionIsUp);
        ASSERT_FALSE(script->messages().empty());
        // There are two messages, the question first and then the refusal, so the guard is judged
        // again after the answer.
        EXPECT_EQ(script->messages().size(), 2u);
        EXPECT_EQ(script->messages().front().text, QStringLiteral("確定要刪除嗎?"));
        EXPECT_EQ(lastText(), QString::fromUtf8(c.refusal));
        EXPECT_EQ(count(QStringLiteral("select count(*) from acct where comp = ? and acct_4 = '1102'"), {kComp}), 1);
        // Exactly one of the two referring rows exists, the one this case's write stored: the
        // other clerk's write was kept and the delete refused.
        EXPECT_EQ(
            count(QStringLiteral("select count(*) from fincd where find_acc = '1102'"))
                + count(QStringLiteral("select count(*) from acct where comp = ? and acct_4 = '1102001'"), {kComp}),
            1);
    }
}

// The other order: 1102 deleted through the window while another clerk's
// voucher on it, or a second chart window's new detail account 1102-001,
// waits to be saved: that save is refused, nothing of it stored.
TEST_P(ChartWindowsTest, AWriterOfAnAccountDeletedMeanwhileIsRefused)
{
    storeSmallChart();
    storeAccount(QStringLiteral("1102"), QStringLiteral("零用金"));
    // The new detail account 1102-001 is typed while 1102 still exists, so setText accepts it and
    // no message is shown.
    ChartOfAccountsWindow adding;
    adding.toolbar()->addButton()->click();
    ASSERT_TRUE(adding.accounts().fieldByName(QStringLiteral("acct_4")).setText(QStringLiteral("1102-001")));
    adding.accounts().fieldByName(QStringLiteral("acct_CN")).setText(QStringLiteral("週轉金"));
    ASSERT_TRUE(script->messages().empty()) << lastText().toStdString();

    ChartOfAccountsWindow w;
    ASSERT_TRUE(w.accounts().locate(QStringLiteral("acct_4"), {QStringLiteral("1102")}));
    script->answer(QMessageBox::Yes);
    w.toolbar()->deleteButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("確定要刪除嗎?"));
    ASSERT_EQ(count(QStringLiteral("select count(*) from acct where comp = ? and acct_4 = '1102'"), {kComp}), 0);

    script->clear();
    // The pending row is judged again at the save and refused for lack of a parent; nothing of
    // 1102001 is stored.
    adding.toolbar()->saveButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("無此父科目！請先建立四碼父科目！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from acct where comp = ? and acct_4 = '1102001'"), {kComp}), 0);

    const std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
    // A voucher on the deleted 1102 from a second connection is refused, and neither fincm nor
    // fincd gains a row.
    const quelt::Result booked = bookOn1102(*other);
    EXPECT_EQ(booked.message(), QStringLiteral("無此會計科目，請重新輸入！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from fincd")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fincm")), 0);
}

TEST_P(ChartWindowsTest, ACopyAddsOnlyTheMissingCodes)
{
    qtest::Company(kOther).store(db());
    storeSmallChart();
    storeSmallChart(kOther);
    // kOther's 1101 is given a different name; the copy must keep the local "庫存現金".
    exec(QStringLiteral("update acct set acct_CN = '現金' where comp = ? and acct_4 = '1101'"), {kOther});
    storeClass(QStringLiteral("12"), QStringLiteral("基金及投資"), kOther);
    storeAccount(QStringLiteral("1201"), QStringLiteral("長期投資"), kOther);
    // In the source, 1201 carries side "貸" and acct_rep "是", so the copy can be checked to bring
    // both along.
    exec(QStringLiteral("update acct set acct_side = '貸', acct_rep = '是' where comp = ? and acct_4 = '1201'"),
         {kOther});

    AccountClassWindow classWindow;
    classWindow.copyButton()->click();
    EXPECT_TRUE(classWindow.copyPanel()->isVisibleTo(&classWindow));
    // The company box lists the other companies and leaves out the current one.
    EXPECT_EQ(classWindow.companyBox()->findText(kComp), -1); // every other company
    ASSERT_NE(classWindow.companyBox()->findText(kOther), -1);
    classWindow.companyBox()->setCurrentText(kOther);
    classWindow.startCopyButton()->click();
    EXPECT_FALSE(classWindow.copyPanel()->isVisibleTo(&classWindow));
    // Only class 12 was missing, so it is the one added, and the tree shows it as the last node.
    EXPECT_EQ(classes(), (QStringList{"1 資產", "11 流動資產", "12 基金及投資"}));
    EXPECT_EQ(treeTexts(classWindow.tree()).last(), QStringLiteral("    12. 基金及投資"));

    ChartOfAccountsWindow chartWindow;
    chartWindow.copyButton()->click();
    chartWindow.companyBox()->setCurrentText(kOther);
    chartWindow.startCopyButton()->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    // 1201 arrives with its side and acct_rep, 1101 keeps its local name, and the window reloads
    // to three records.
    EXPECT_EQ(accounts(), (QStringList{"1101 庫存現金", "1101001 台北總店", "1201 長期投資"}));
    EXPECT_EQ(
        column(QStringLiteral("select acct_side || acct_rep from acct where comp = ? and acct_4 = '1201'"), {kComp}),
        QStringList{"貸是"});
    EXPECT_NE(nodeWithText(chartWindow.tree(), QStringLiteral("1201 長期投資")), nullptr);
    EXPECT_EQ(chartWindow.accounts().recordCount(), 3);
    // The source keeps its chart.
    EXPECT_EQ(accounts(kOther), (QStringList{"1101 現金", "1101001 台北總店", "1201 長期投資"}));
}

// Another clerk copies the chart of 別家公司, whose detail account 1101001
// this company lacks, and has not yet committed as the delete of 1101 (no
// detail account here) decides: the delete waits for the copy, then counts
// 1101001 and is refused; no detail account is left without its parent.
TEST_P(ChartWindowsTest, ADeleteOfAParentWaitsForACopyOfItsDetailAccounts)
{
    if (GetParam() != qdb::Engine::PostgreSQL)
        GTEST_SKIP() << "on SQLite the copy's transaction holds the file's write lock, so the delete waits for it";
    qtest::Company(kOther).store(db());
    storeSmallChart(kOther);
    storeClass(QStringLiteral("1"), QStringLiteral("資產"));
    storeClass(QStringLiteral("11"), QStringLiteral("流動資產"));
    storeAccount(QStringLiteral("1101"), QStringLiteral("庫存現金"));

    ChartOfAccountsWindow w;
    ASSERT_TRUE(w.accounts().locate(QStringLiteral("acct_4"), {QStringLiteral("1101")}));
    // The copy of kOther's chart into kComp runs on the other connection and is not yet committed
    // when the delete decides.
    qtest::deleteWhileAnotherWrites(
        *m_db, *script, w.toolbar()->deleteButton(),
        [](qdb::Connection &other) { return quelt::copyAccounts(other, kOther, kComp); }, false);
    // Once the copy commits, the delete counts 1101001 under 1101 and is refused, leaving 1101
    // with its copied detail account.
    EXPECT_EQ(lastText(), QStringLiteral("有子科目不可以刪除！請重新輸入！"));
    EXPECT_EQ(accounts(), (QStringList{"1101 庫存現金", "1101001 台北總店"}));
    // The query counts detail accounts (acct_4 unlike acct_3) whose parent row is missing. A count
    // of 0 means every copied detail account has its parent.
    EXPECT_EQ(count(QStringLiteral("select count(*) from acct d where d.comp = ? and d.acct_4 <> d.acct_3 and not "
                                   "exists (select 1 from acct p where p.comp = d.comp and p.acct_4 = d.acct_3)"),
                    {kComp}),
              0);
}

// Registers the fixture's tests once per database engine; GetParam() yields that engine.
QUELT_INSTANTIATE_ENGINES(ChartWindowsTest);
