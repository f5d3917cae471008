// Bank operations and the petty cash: the cashier numbers, the bank window
// with its mirror rows, transfers, checks, approval and filters, and the
// petty-cash window, on both engines.

#include <gtest/gtest.h>

#include <QApplication>

#include "common/globals.h"
#include "receivables/bankaccountpicker.h"
#include "receivables/bankoperationwindow.h"
#include "receivables/cashbook.h"
#include "receivables/pettycashwindow.h"
#include "shell/windowregistry.h"
#include "receivables/cashiercurrencies.h"
#include "support/sessiontest.h"
#include "support/testdb.h"
#include "support/typing.h"
#include "support/dialogscript.h"
#include "support/secondclerk.h"
#include "shell/connections.h"

#include <QtTest/QTest>

namespace cb = quelt::cashbook;

namespace {

// Drives the bank-operation and petty-cash windows as a clerk would: typing into their edits,
// pressing toolbar buttons and answering dialogs through the script, then reading cash_op and cash
// back with SQL. Before each test, SetUp logs into one company and seeds its cashier currencies
// and three banks: B01 and B02 in NT$, B03 in USD. New records are dated 2024/05/17, so the
// window's numbers carry 113 and 0517, as in S113051701. Some tests call the cashbook functions
// directly or open a second connection. The last tests show one record in two windows on separate
// connections and check that a save or approval made from an outdated screen is refused.
const QString kComp = QStringLiteral("測試公司");

// The fixture's helpers type the way a clerk does, so each edit's own checks run. rows() binds the
// company as the only query parameter.
class CashbookTest : public qtest::SessionTest {
protected:
    // The base SetUp runs first, under ASSERT_NO_FATAL_FAILURE, so if it fails this SetUp stops
    // instead of seeding a broken session.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        storeCompany(kComp);
        logIn(kComp, QStringLiteral("總倉"));
        qtest::storeCashierCurrencies(db(), kComp);
        // All three banks share the account '001-23'. B03 is the only USD bank, and the rate and
        // rounding cases below rely on that.
        for (const auto &[number, name, currency] :
             {std::tuple{"B01", "第一銀行", "NT$"}, {"B02", "台灣銀行", "NT$"}, {"B03", "美金帳戶", "USD"}})
            exec(QStringLiteral(
                     "insert into bank (comp, bank_no, bank_name, bank_acc, bank_cur) values (?, ?, ?, '001-23', ?)"),
                 {kComp, QString::fromLatin1(number), QString::fromUtf8(name), QString::fromLatin1(currency)});
    }

    // Types the text as keystrokes, then calls commit(), because the tests read the field or save
    // right after typing.
    static void type(qui::DBEdit *edit, const QString &text)
    {
        qtest::typeInto(edit, text);
        edit->commit();
    }
    // A new operation of `kind` on `bank` for `amount`, in the window.
    static void enter(BankOperationWindow &w, const QString &kind, const QString &bank, const QString &amount)
    {
        w.addRecord();
        w.operations().fieldByName(QStringLiteral("cop_type")).setText(kind);
        type(w.firstBox().bankEdit, bank);
        type(w.firstBox().amountEdit, amount);
    }
    // The picker's answer: the bank numbered `number`.
    void pickerChooses(const QString &number)
    {
        qtest::onDialog<BankAccountPicker>(*script, [number](BankAccountPicker &picker) {
            picker.search(number);
            picker.chooseCurrent();
            return 1;
        });
    }
    // Binds kComp to the query's one placeholder, so each SQL passed here must have exactly one ?
    // and it must be the company.
    QStringList rows(const QString &sql) { return column(sql, {kComp}); }
};

TEST_P(CashbookTest, CashierNumbersPerLetterAndDay)
{
    struct Case {
        const char *name;
        QStringList bankNumbers, pettyNumbers;
        QString kind, date, expected;
    };
    // Holds W114121001 to W114121009, the sequence padded to two digits by arg(i, 2, 10, '0'), so
    // the next withdrawal is the tenth.
    QStringList tenth;
    for (int i = 1; i <= 9; ++i)
        tenth << QStringLiteral("W1141210%1").arg(i, 2, 10, QLatin1Char('0'));
    // A number is the letter, then the year (98 for 2009, 114 for 2025, the year minus 1911), the
    // month and day, then a sequence of two digits. Past 99 the sequence grows to three: after
    // T114121099 comes T1141210100.
    const Case cases[] = {
        {"first of a day, two-digit year", {}, {}, cb::kDeposit, "2009/03/05", "S98030501"},
        {"next of the day", {"S98030501"}, {}, cb::kDeposit, "2009/03/05", "S98030502"},
        {"three-digit year", {"S114121001"}, {}, cb::kDeposit, "2025/12/10", "S114121002"},
        {"per letter", {"S114121001"}, {}, cb::kWithdrawal, "2025/12/10", "W114121001"},
        {"the tenth", tenth, {}, cb::kWithdrawal, "2025/12/10", "W114121010"},
        {"past 99 it widens", {"T114121099"}, {}, cb::kTransfer, "2025/12/10", "T1141210100"},
        {"petty cash first", {}, {}, cb::kReceipt, "2025/12/10", "P114121001"},
        {"petty cash tenth", {}, {"P114121009"}, cb::kReceipt, "2025/12/10", "P114121010"},
        {"petty cash counts its own table", {"P98030501"}, {}, cb::kReceipt, "2009/03/05", "P98030501"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are emptied before each case, so only that case's numbers are counted.
        exec(QStringLiteral("delete from cash_op"));
        exec(QStringLiteral("delete from cash"));
        for (const QString &n : c.bankNumbers)
            exec(QStringLiteral("insert into cash_op (comp, cop_no) values (?, ?)"), {kComp, n});
        for (const QString &n : c.pettyNumbers)
            exec(QStringLiteral("insert into cash (comp, cash_no) values (?, ?)"), {kComp, n});
        // Another company's numbers do not count.
        exec(QStringLiteral("insert into cash_op (comp, cop_no) values ('別家', ?)"), {c.expected});
        // Only the receipt kind goes to the petty-cash numbering, which takes no kind. In the last
        // case the P number sits in cash_op, and the petty numbering still starts at P98030501.
        const quelt::Expected<QString> next = c.kind == cb::kReceipt ? cb::nextPettyNumber(db(), c.date, kComp)
                                                                     : cb::nextBankNumber(db(), c.kind, c.date, kComp);
        // On failure the message explains why, and this ASSERT ends the whole test.
        ASSERT_TRUE(next) << next.message().toStdString();
        EXPECT_EQ(*next, c.expected);
    }
}

TEST_P(CashbookTest, DepositsAndWithdrawalsWithMirrorRows)
{
    struct Case {
        QString kind, typed;
        double amount, movement, cash, cashMovement;
        QString number;
    };
    // A new operation starts as a withdrawal; the deposits are switched before saving.
    const Case cases[] = {
        {cb::kDeposit, "1000", 1000, 1000, 30000, -30000, "S113051701"},
        {cb::kWithdrawal, "1000", 1000, -1000, 30000, 30000, "W113051701"},
        {cb::kDeposit, "1234.567", 1234.57, 1234.57, 37037, -37037, "S113051702"},
    };
    // One window serves every case, so the numbers follow one another within the day.
    BankOperationWindow w;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + " " + c.kind.toStdString());
        w.addRecord(); // a new operation is a withdrawal: out of the account
        EXPECT_EQ(w.firstBox().box->title(), QStringLiteral("轉出"));
        // Drops that probe record before enter() starts the real one.
        w.cancelEdits();
        enter(w, c.kind, QStringLiteral("B03"), c.typed);
        EXPECT_EQ(w.firstBox().box->title(), c.kind == cb::kDeposit ? QStringLiteral("轉入") : QStringLiteral("轉出"));
        w.save();
        // An empty last message means the save showed no dialog at all.
        EXPECT_EQ(lastText(), QString());
        // The currency, the 30 in cop_num and the bank name come from B03, not from anything
        // typed; cop_save holds the user's name.
        const auto op =
            db().rows(QStringLiteral("select cop_amou, cop_lamou, cop_cur, cop_num, cop_bname, cop_save from cash_op "
                                     "where comp = ? and cop_no = ?"),
                      {kComp, c.number});
        ASSERT_EQ(op.size(), 1u);
        EXPECT_DOUBLE_EQ(op[0][0].toDouble(), c.amount);
        EXPECT_DOUBLE_EQ(op[0][1].toDouble(), c.movement);
        EXPECT_EQ(op[0][2].toString(), QStringLiteral("USD"));
        EXPECT_EQ(op[0][3].toDouble(), 30);
        EXPECT_EQ(op[0][4].toString(), QStringLiteral("美金帳戶"));
        EXPECT_EQ(op[0][5].toString(), main_user_name);
        // The mirror row shares the operation's number. Its cash_lock already holds the user's
        // name, and cash_item holds the bank's name.
        const auto mirror =
            db().rows(QStringLiteral("select cash_type, cash_money, cash_lamou, cash_lock, cash_memo, cash_item "
                                     "from cash where comp = ? and cash_no = ?"),
                      {kComp, c.number});
        ASSERT_EQ(mirror.size(), 1u);
        EXPECT_EQ(mirror[0][0].toString(), c.kind);
        EXPECT_EQ(mirror[0][1].toDouble(), c.cash);
        EXPECT_EQ(mirror[0][2].toDouble(), c.cashMovement);
        EXPECT_EQ(mirror[0][3].toString(), main_user_name);
        EXPECT_EQ(mirror[0][4].toString(), c.kind + QStringLiteral(" 單據號碼:") + c.number);
        EXPECT_EQ(mirror[0][5].toString(), QStringLiteral("美金帳戶"));
        // The saved operation is current, listed under its bank.
        EXPECT_EQ(w.operations().fieldByName(QStringLiteral("cop_no")).asString(), c.number);
        EXPECT_EQ(w.bankFilter()->currentText(), QStringLiteral("B03"));
    }

    // An edit replaces the mirror row: one per operation, with the new amount.
    ASSERT_TRUE(w.operations().locate(QStringLiteral("cop_no"), {QStringLiteral("S113051701")}));
    // Typing into the located row edits it, and the save rewrites its mirror: 2000 × 30 gives
    // 60000 and −60000.
    type(w.firstBox().amountEdit, QStringLiteral("2000"));
    w.save();
    // The casts to integer make both engines print the amounts the same way.
    EXPECT_EQ(rows(QStringLiteral("select cast(cash_money as integer) || '/' || cast(cash_lamou as integer) from cash "
                                  "where comp = ? and cash_no = 'S113051701'")),
              QStringList{QStringLiteral("60000/-60000")});
    EXPECT_EQ(rows(QStringLiteral("select cop_lamou from cash_op where comp = ? and cop_no = 'S113051701'")),
              QStringList{QStringLiteral("2000")});

    // A delete takes the mirror row with it.
    script->answer(QMessageBox::Yes);
    // The Yes queued just before answers the confirmation this delete asks for.
    w.deleteRecord();
    EXPECT_EQ(lastText(), QStringLiteral("確定要刪除嗎?"));
    EXPECT_EQ(lastCaption(), QStringLiteral("刪除確認"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from cash_op where cop_no = 'S113051701'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from cash where cash_no = 'S113051701'")), 0);
    // The two other operations keep their mirror rows.
    EXPECT_EQ(count(QStringLiteral("select count(*) from cash")), 2);
}

TEST_P(CashbookTest, ChecksOfTheSave)
{
    BankOperationWindow w;
    qdb::Dataset &ops = w.operations();
    // An amount typed before a bank is kept; the save asks for the bank.
    w.addRecord();
    ASSERT_EQ(int(ops.state()), int(qdb::DatasetState::Insert));
    // The number is given when the record is inserted, before any save.
    EXPECT_EQ(ops.fieldByName(QStringLiteral("cop_no")).asString(), QStringLiteral("W113051701"));
    type(w.firstBox().amountEdit, QStringLiteral("100"));
    // The amount reaches its field even though no bank has been chosen yet.
    EXPECT_EQ(ops.fieldByName(QStringLiteral("cop_amou")).asDouble(), 100);
    w.save();
    EXPECT_EQ(lastText(), QStringLiteral("請輸入往來銀行！"));
    EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
    // A bank that does not exist is refused; an empty text keeps the bank.
    type(w.firstBox().bankEdit, QStringLiteral("ZZ"));
    // The unknown bank leaves cop_bid null. Below, an empty text typed after B01 keeps B01.
    EXPECT_EQ(lastText(), QStringLiteral("無此銀行！請重新輸入銀行！"));
    EXPECT_TRUE(ops.fieldByName(QStringLiteral("cop_bid")).isNull());
    type(w.firstBox().bankEdit, QStringLiteral("B01"));
    type(w.firstBox().bankEdit, QString());
    EXPECT_EQ(ops.fieldByName(QStringLiteral("cop_bid")).asString(), QStringLiteral("B01"));
    type(w.firstBox().amountEdit, QString());
    w.save();
    EXPECT_EQ(lastText(), QStringLiteral("請輸入金額！"));
    // A negative amount gets the same message as an empty one.
    type(w.firstBox().amountEdit, QStringLiteral("-5"));
    w.save();
    EXPECT_EQ(lastText(), QStringLiteral("請輸入金額！"));
    // The refused saves left the record editable, so the kind can be cleared directly on the
    // dataset.
    ASSERT_TRUE(ops.edit());
    ops.fieldByName(QStringLiteral("cop_type")).setValue(QVariant());
    w.save();
    EXPECT_EQ(lastText(), QStringLiteral("作業類別不可為空！請重新確認！"));
    // No refused save wrote anything, to either table.
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from cash_op")) + count(QStringLiteral("select count(*) from cash")), 0);
    // The failed save left the operation open.
    EXPECT_TRUE(w.toolbar()->saveButton()->isEnabled());
}

TEST_P(CashbookTest, TransferRowsUnderOneNumber)
{
    BankOperationWindow w;
    struct Case {
        const char *receivingBank, *receivingAmount;
        bool pick; // from the picker, or typed
        QString message;
    };
    // Each case starts again from a fresh transfer of 100 out of B01. B03, the USD bank, is still
    // refused as unequal with the same 100 typed. Only the last case is accepted, so the rows
    // checked after the loop come from it.
    const Case cases[] = {
        {"B01", "100", true, QStringLiteral("轉出銀行與轉入銀行相等！請重新確認！")},
        {"B02", "99", false, QStringLiteral("轉出與轉入不相等！請重新確認！")},
        {"B03", "100", true, QStringLiteral("轉出與轉入不相等！請重新確認！")},
        {"", "100", false, QStringLiteral("請輸入往來銀行！")},
        {"B02", "100", false, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.receivingBank + std::string(" ") + c.receivingAmount);
        // Clears the previous case's messages, so an empty lastText() below means this save showed
        // none.
        script->clear();
        // Drops the refused record of the previous case before a new one starts.
        w.cancelEdits();
        enter(w, cb::kTransfer, QStringLiteral("B01"), QStringLiteral("100"));
        EXPECT_TRUE(w.secondBox().box->isVisibleTo(&w));
        EXPECT_EQ(w.firstBox().bankLabel->text(), QStringLiteral("轉出銀行"));
        if (c.pick) {
            pickerChooses(QString::fromLatin1(c.receivingBank));
            // pickBank(1) opens the picker for the second box, and the answer queued just before
            // fills it.
            w.pickBank(1);
        } else {
            type(w.secondBox().bankEdit, QString::fromLatin1(c.receivingBank));
        }
        type(w.secondBox().amountEdit, QString::fromLatin1(c.receivingAmount));
        w.save();
        EXPECT_EQ(lastText(), c.message);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(count(QStringLiteral("select count(*) from cash_op")), 0);
        }
    }
    // Both rows share T113051701 and the kind 銀行轉出; only the sign of cop_lamou tells the paying
    // row (−100) from the receiving row (100).
    EXPECT_EQ(rows(QStringLiteral("select cop_bid || '/' || cop_type || '/' || cast(cop_lamou as integer) from cash_op "
                                  "where comp = ? and cop_no = 'T113051701' order by cop_bid")),
              (QStringList{QStringLiteral("B01/銀行轉出/-100"), QStringLiteral("B02/銀行轉出/100")}));
    // A transfer writes no mirror rows into cash.
    EXPECT_EQ(count(QStringLiteral("select count(*) from cash")), 0);

    // With no bank filter both rows are listed; edited from the receiving
    // row, each row keeps its direction.
    w.bankFilter()->setCurrentText(QString());
    w.filterByBank(QString());
    QStringList listed = qtest::valuesOf(w.operations(), "cop_bid");
    listed.sort();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("B01"), QStringLiteral("B02")}));
    // With the receiving B02 row located, the window holds its paired B01 row in otherRow().
    ASSERT_TRUE(w.operations().locate(QStringLiteral("cop_bid"), {QStringLiteral("B02")}));
    EXPECT_EQ(qtest::valuesOf(w.otherRow(), "cop_bid"), QStringList{QStringLiteral("B01")});
    // The memo edit is found by its object name.
    type(w.findChild<qui::DBEdit *>(QStringLiteral("cop_memo")), QStringLiteral("改備註"));
    w.save();
    // Only the located B02 row takes the memo, and each row keeps the sign it was saved with.
    EXPECT_EQ(rows(QStringLiteral(
                  "select cop_bid || '/' || cast(cop_lamou as integer) || '/' || coalesce(cop_memo, '') from cash_op "
                  "where comp = ? order by cop_bid")),
              (QStringList{QStringLiteral("B01/-100/"), QStringLiteral("B02/100/改備註")}));

    script->answer(QMessageBox::Yes);
    // Deleting from the receiving row removes both rows of the number.
    w.deleteRecord();
    EXPECT_EQ(count(QStringLiteral("select count(*) from cash_op")), 0);
}

TEST_P(CashbookTest, ApprovalAndRowsOfOtherWriters)
{
    // Inserted directly with kind 匯款 and a 13-character F number, not typed in the window.
    exec(QStringLiteral("insert into cash_op (comp, cop_type, cop_no, cop_dat, cop_bid, cop_amou, cop_lamou) "
                        "values (?, '匯款', 'F113051701001', '2024/05/01', 'B01', 500, 500)"),
         {kComp});
    BankOperationWindow w;
    qdb::Dataset &ops = w.operations();
    EXPECT_EQ(qtest::valuesOf(ops, "cop_no"), QStringList{QStringLiteral("F113051701001")});
    // A row of the voucher transfer is only listed.
    EXPECT_FALSE(ops.edit());
    EXPECT_EQ(lastText(), QStringLiteral("此為系統自動產生單據，不可修改！"));
    // Cleared so the delete's message is not confused with the edit's.
    script->clear();
    // The delete is refused with the same message, and the row stays.
    w.deleteRecord();
    EXPECT_EQ(lastText(), QStringLiteral("此為系統自動產生單據，不可修改！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from cash_op")), 1);

    enter(w, cb::kDeposit, QStringLiteral("B01"), QStringLiteral("300"));
    w.save();
    ASSERT_EQ(ops.fieldByName(QStringLiteral("cop_no")).asString(), QStringLiteral("S113051701"));
    EXPECT_TRUE(w.toolbar()->approveButton()->isEnabled());
    // Approval stores the user's name in cop_lock and disables delete and approve until it is
    // withdrawn.
    w.approve();
    EXPECT_EQ(ops.fieldByName(QStringLiteral("cop_lock")).asString(), main_user_name);
    EXPECT_FALSE(w.toolbar()->deleteButton()->isEnabled());
    EXPECT_FALSE(w.toolbar()->approveButton()->isEnabled());
    EXPECT_TRUE(w.toolbar()->withdrawButton()->isEnabled());
    EXPECT_FALSE(ops.edit());
    // deleteRecord is called even with its button disabled and a Yes queued, and the approved row
    // still stays.
    script->answer(QMessageBox::Yes);
    w.deleteRecord();
    EXPECT_EQ(count(QStringLiteral("select count(*) from cash_op where cop_no = 'S113051701'")), 1);
    // Withdrawing clears cop_lock and enables delete again.
    w.withdrawApproval();
    EXPECT_EQ(ops.fieldByName(QStringLiteral("cop_lock")).asString(), QString());
    EXPECT_TRUE(w.toolbar()->deleteButton()->isEnabled());
    // The row can be edited again: typing an amount enables save.
    type(w.firstBox().amountEdit, QStringLiteral("400"));
    EXPECT_TRUE(w.toolbar()->saveButton()->isEnabled());
}

TEST_P(CashbookTest, BankFilterAndDateRange)
{
    // Two B01 rows, on 05/01 and 05/10, and one B02 row on 05/10.
    for (const auto &[number, date, bank] : {std::tuple{"S113050101", "2024/05/01", "B01"},
                                             {"S113051001", "2024/05/10", "B01"},
                                             {"S113051002", "2024/05/10", "B02"}})
        exec(QStringLiteral("insert into cash_op (comp, cop_type, cop_no, cop_dat, cop_bid, cop_amou, cop_lamou) "
                            "values (?, '存款作業', ?, ?, ?, 1, 1)"),
             {kComp, QString::fromLatin1(number), QString::fromLatin1(date), QString::fromLatin1(bank)});
    BankOperationWindow w;
    // The window opens filtered to the first bank, B01, and lists its two rows.
    EXPECT_EQ(w.bankFilterName()->text(), QStringLiteral("第一銀行"));
    EXPECT_EQ(qtest::valuesOf(w.operations(), "cop_no"),
              (QStringList{QStringLiteral("S113050101"), QStringLiteral("S113051001")}));
    // A from-date picked sets the to-date as well.
    w.fromDate()->showCalendar();
    // Choosing the from-date fills the to-date with the same day; the new range only applies once
    // runQuery() runs.
    w.fromDate()->calendar()->choose(QDate(2024, 5, 10));
    EXPECT_EQ(w.toDate()->date(), QStringLiteral("2024/05/10"));
    w.runQuery();
    EXPECT_EQ(qtest::valuesOf(w.operations(), "cop_no"), QStringList{QStringLiteral("S113051001")});
    // The date range stays in force with the bank filter cleared, so both rows of 05/10 are
    // listed.
    w.bankFilter()->setCurrentText(QString());
    w.filterByBank(QString());
    EXPECT_EQ(qtest::valuesOf(w.operations(), "cop_no"),
              (QStringList{QStringLiteral("S113051001"), QStringLiteral("S113051002")}));
}

TEST_P(CashbookTest, TwoConnectionsSavingTheSameDayGetTwoNumbers)
{
    BankOperationWindow w;
    // This deposit is only entered; nothing is saved yet.
    enter(w, cb::kDeposit, QStringLiteral("B01"), QStringLiteral("100"));
    // Meanwhile another user saves a deposit of the same day.
    std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
    ASSERT_TRUE(other && other->isOpen());
    // A deposit saved on the second connection takes S113051701 first, and the call fills
    // op.number with it.
    cb::BankOperation op;
    op.comp = kComp;
    op.kind = cb::kDeposit;
    op.date = QStringLiteral("2024/05/17");
    op.first.bank = QStringLiteral("B02");
    op.first.amount = 50;
    op.first.rate = 1;
    ASSERT_TRUE(cb::saveBankOperation(*other, op, QStringLiteral("別人"), op.date).ok());
    EXPECT_EQ(op.number, QStringLiteral("S113051701"));
    // The window's save then gives its deposit the next number, S113051702, and each mirror row
    // carries its own operation's number.
    w.save();
    EXPECT_EQ(rows(QStringLiteral("select cop_no || '/' || cop_bid from cash_op where comp = ? order by cop_no")),
              (QStringList{QStringLiteral("S113051701/B02"), QStringLiteral("S113051702/B01")}));
    EXPECT_EQ(rows(QStringLiteral("select cash_no from cash where comp = ? order by cash_no")),
              (QStringList{QStringLiteral("S113051701"), QStringLiteral("S113051702")}));
}

TEST_P(CashbookTest, FailedSaveLeavesNeitherMirrorNorBankRow)
{
    // SQLite aborts from a trigger body; the other engine needs a plpgsql function behind its
    // trigger. Either way every insert into cash_op fails.
    if (GetParam() == qdb::Engine::SQLite) {
        exec(QStringLiteral("create trigger refuse_cash_op before insert on cash_op "
                            "begin select raise(abort, 'refused'); end"));
    } else {
        exec(QStringLiteral("create function refuse_cash_op() returns trigger language plpgsql as "
                            "$$ begin raise exception 'refused'; end $$"));
        exec(QStringLiteral("create trigger refuse_cash_op before insert on cash_op "
                            "for each row execute function refuse_cash_op()"));
    }
    BankOperationWindow w;
    // A withdrawal writes a mirror row into cash as well. After the refused insert, neither table
    // holds a row.
    enter(w, cb::kWithdrawal, QStringLiteral("B01"), QStringLiteral("100"));
    w.save();
    // The database's error text reaches the message box.
    EXPECT_TRUE(lastText().contains(QStringLiteral("refused"))) << lastText().toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from cash")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from cash_op")), 0);
}

TEST_P(CashbookTest, PettyCashReceiptsAndPayments)
{
    struct Case {
        QString kind, typed;
        double money, movement;
        QString number;
    };
    // Petty amounts are whole numbers, so 123.6 is stored as 124. A payment stores its money as
    // positive and its movement as negative.
    const Case cases[] = {
        {cb::kReceipt, "500", 500, 500, "P113051701"},
        {cb::kPayment, "500", 500, -500, "P113051702"},
        {cb::kReceipt, "123.6", 124, 124, "P113051703"},
    };
    // One window serves all cases, so the numbers run from P113051701 to P113051703.
    PettyCashWindow w;
    qdb::Dataset &entries = w.entries();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        w.addRecord();
        // The number is given when the entry is added, before it is saved.
        EXPECT_EQ(entries.fieldByName(QStringLiteral("cash_no")).asString(), c.number);
        entries.fieldByName(QStringLiteral("cash_type")).setText(c.kind);
        type(w.amountEdit(), c.typed);
        w.save();
        const auto row = db().rows(QStringLiteral("select cash_type, cash_money, cash_lamou, cash_save from cash "
                                                  "where comp = ? and cash_no = ?"),
                                   {kComp, c.number});
        ASSERT_EQ(row.size(), 1u);
        EXPECT_EQ(row[0][0].toString(), c.kind);
        EXPECT_EQ(row[0][1].toDouble(), c.money);
        EXPECT_EQ(row[0][2].toDouble(), c.movement);
        EXPECT_EQ(row[0][3].toString(), main_user_name);
    }

    struct Refusal {
        const char *kind, *typed;
        QString message;
    };
    const Refusal refusals[] = {
        {"零用金收入", "0", QStringLiteral("金額不得為零！")},
        {"零用金支出", "", QStringLiteral("金額不得為零！")},
        {"提款作業", "10", QStringLiteral("請輸入類別 零用金收入/零用金支出！")},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.kind + std::string(" ") + r.typed);
        // Each refused save leaves its record open, so it is cancelled before the next
        // addRecord().
        w.cancelEdits();
        w.addRecord();
        entries.fieldByName(QStringLiteral("cash_type")).setText(QString::fromUtf8(r.kind));
        type(w.amountEdit(), QString::fromUtf8(r.typed));
        w.save();
        EXPECT_EQ(lastText(), r.message);
        EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
    }
    w.cancelEdits();
    // The refusals added nothing; only the three saved rows exist.
    EXPECT_EQ(count(QStringLiteral("select count(*) from cash")), 3);

    // A new date gives a saved receipt a new number of that date.
    ASSERT_TRUE(entries.locate(QStringLiteral("cash_no"), {QStringLiteral("P113051701")}));
    w.entryDate()->showCalendar();
    // Choosing 2024/06/01 at once renumbers the row to the first P number of that day. After the
    // save, P113051701 is gone rather than kept next to the new number.
    w.entryDate()->calendar()->choose(QDate(2024, 6, 1));
    EXPECT_EQ(entries.fieldByName(QStringLiteral("cash_no")).asString(), QStringLiteral("P113060101"));
    w.save();
    EXPECT_EQ(rows(QStringLiteral("select cash_no || '/' || cash_date from cash where comp = ? and cash_money = 500 "
                                  "order by cash_no")),
              (QStringList{QStringLiteral("P113051702/2024/05/17"), QStringLiteral("P113060101/2024/06/01")}));

    // Approval freezes a row until it is withdrawn.
    w.approve();
    EXPECT_FALSE(w.toolbar()->deleteButton()->isEnabled());
    EXPECT_FALSE(entries.edit());
    w.withdrawApproval();
    EXPECT_TRUE(w.toolbar()->deleteButton()->isEnabled());
}

TEST_P(CashbookTest, PettyCashRowsOfOtherWriters)
{
    struct Case {
        const char *number, *kind;
        bool deletable;
    };
    // The same three rows drive both the inserts and the checks; deletable says which delete is
    // expected to go through.
    const Case cases[] = {
        {"S113051701", "存款作業", false},
        {"W113051701", "提款作業", false},
        {"R113051701", "貨款", true},
    };
    for (const Case &c : cases)
        exec(QStringLiteral("insert into cash (comp, cash_date, cash_no, cash_type, cash_money, cash_lamou) "
                            "values (?, '2024/05/17', ?, ?, 100, 100)"),
             {kComp, QString::fromLatin1(c.number), QString::fromUtf8(c.kind)});
    PettyCashWindow w;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        ASSERT_TRUE(w.entries().locate(QStringLiteral("cash_no"), {QString::fromLatin1(c.number)}));
        script->clear();
        // None of the three rows can be edited, yet the 貨款 row can be deleted; the deposit and
        // withdrawal rows stay.
        EXPECT_FALSE(w.entries().edit());
        EXPECT_EQ(lastText(), QStringLiteral("此為系統自動產生單據，不可修改！"));
        // Cleared again so the Yes queued next is the only answer waiting.
        script->clear();
        script->answer(QMessageBox::Yes);
        w.deleteRecord();
        EXPECT_EQ(count(QStringLiteral("select count(*) from cash where cash_no = ?"), {QString::fromLatin1(c.number)}),
                  c.deletable ? 0 : 1);
    }
    // The kind filter offers the kinds in use.
    w.fillKindFilter();
    // The list starts with an empty entry and has no 貨款, because that row was deleted above.
    QStringList offered;
    for (int i = 0; i < w.kindFilter()->count(); ++i)
        offered << w.kindFilter()->itemText(i);
    EXPECT_EQ(offered, (QStringList{QString(), QStringLiteral("存款作業"), QStringLiteral("提款作業")}));
    w.kindFilter()->setCurrentText(QStringLiteral("提款作業"));
    // runQuery() applies the chosen kind, and only the withdrawal row is listed.
    w.runQuery();
    EXPECT_EQ(qtest::valuesOf(w.entries(), "cash_no"), QStringList{QStringLiteral("W113051701")});
}

TEST_P(CashbookTest, OpenedByTheirNames)
{
    // The registry builds each window from its name; the test owns the result through unique_ptr,
    // and dynamic_cast checks its concrete type.
    std::unique_ptr<QWidget> bank(quelt::WindowRegistry::instance().create(QStringLiteral("cash1F"), nullptr));
    EXPECT_NE(dynamic_cast<BankOperationWindow *>(bank.get()), nullptr);
    std::unique_ptr<QWidget> petty(quelt::WindowRegistry::instance().create(QStringLiteral("cash_MF"), nullptr));
    EXPECT_NE(dynamic_cast<PettyCashWindow *>(petty.get()), nullptr);
}

} // namespace

// Tab walks the form as it reads, one typed field after the other, and
// never back to a box already left; every row the window writes names its
// clerk the same way.
TEST_P(CashbookTest, TabFollowsTheFormAndTheClerkIsNamedAlike)
{
    // The window is sized, shown and made active so that key presses land in it and focus moves as
    // it would for a user.
    BankOperationWindow w;
    w.resize(1000, 700);
    w.show();
    QApplication::setActiveWindow(&w);
    struct Case {
        QString kind;
        bool transfer;
    };
    for (const Case &c : {Case{cb::kWithdrawal, false}, Case{cb::kTransfer, true}}) {
        SCOPED_TRACE(c.kind.toStdString());
        w.addRecord();
        // Focus starts on the kind box, so the first Tab reaches the date's calendar button.
        w.kindBox()->setFocus();
        w.operations().fieldByName(QStringLiteral("cop_type")).setText(c.kind);
        // The first box's bank, browse button and amount follow the date in this order.
        std::vector<QWidget *> expected{w.operationDate()->calendarButton(), w.firstBox().bankEdit,
                                        w.firstBox().browseButton, w.firstBox().amountEdit};
        // For a transfer, the receiving box's three widgets come between the first amount and the
        // memo.
        if (c.transfer)
            expected.insert(expected.end(),
                            {w.secondBox().bankEdit, w.secondBox().browseButton, w.secondBox().amountEdit});
        expected.push_back(w.memoEdit());
        for (QWidget *next : expected) {
            qtest::pressKey(Qt::Key_Tab);
            // On a mismatch, the object name of the widget that has focus is printed.
            ASSERT_EQ(QApplication::focusWidget(), next)
                << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
            // The user types into each field as it comes.
            if (next == w.firstBox().bankEdit)
                qtest::typeKeys(QStringLiteral("B01"));
            else if (next == w.secondBox().bankEdit)
                qtest::typeKeys(QStringLiteral("B02"));
            else if (next == w.firstBox().amountEdit || next == w.secondBox().amountEdit)
                qtest::typeKeys(QStringLiteral("100"));
        }
        // With the banks and amounts typed along the way, the save goes through for both kinds on
        // the same window.
        w.save();
        EXPECT_EQ(lastText(), QString());
    }
    // The withdrawal, the transfer's two rows and the withdrawal's petty-cash
    // mirror name the clerk by name, as documents and cheque batches do.
    EXPECT_EQ(rows(QStringLiteral("select distinct cop_user from cash_op where comp = ?")),
              QStringList{main_user_name});
    // Three rows of 100: the withdrawal plus the transfer's two, ordered by number and then by
    // bank.
    EXPECT_EQ(rows(QStringLiteral("select cop_amou from cash_op where comp = ? order by cop_no, cop_bid")),
              (QStringList{"100", "100", "100"}));
    // The cash rows here come only from the withdrawal's mirror.
    EXPECT_EQ(rows(QStringLiteral("select distinct cash_user from cash where comp = ?")), QStringList{main_user_name});
}

// An amount typed into a box before its bank is chosen, the focus then
// leaving the box, is kept by the company's accounting currency without a
// word; the bank chosen after rounds it by its own, and the save stores it.
TEST_P(CashbookTest, AnAmountTypedBeforeItsBankIsKept)
{
    struct Case {
        const char *name;
        QString companyCurrency;
        bool transfer; // typed into the receiving box of a transfer
        QString typed; // before the bank
        double kept;   // once the focus left the box
        QString bank;  // then chosen
        double stored;
    };
    // In the second case, a USD company reads 1,234.567, thousands comma and all, as 1234.57; B01,
    // an NT$ bank, then rounds it to 1235. In the transfer case the same 800 is typed into the
    // paying box first, so the two amounts agree and the save goes through.
    const Case cases[] = {
        {"whole NT$, an NT$ bank", QStringLiteral("NT$"), false, QStringLiteral("1500"), 1500, QStringLiteral("B01"),
         1500},
        {"the company's decimals, then the bank's", QStringLiteral("USD"), false, QStringLiteral("1,234.567"), 1234.57,
         QStringLiteral("B01"), 1235},
        {"a USD bank keeps what was typed", QStringLiteral("USD"), false, QStringLiteral("99.25"), 99.25,
         QStringLiteral("B03"), 99.25},
        {"the receiving box of a transfer", QStringLiteral("NT$"), true, QStringLiteral("800"), 800,
         QStringLiteral("B02"), 800},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("delete from cash_op"));
        exec(QStringLiteral("delete from cash"));
        // The company's currency is changed before the window for this case is built.
        exec(QStringLiteral("update company set comp_cur = ? where comp_name = ?"), {c.companyCurrency, kComp});
        script->clear();
        // Each case gets a fresh window, shown and active, so typing and Tab behave as for a user.
        BankOperationWindow w;
        w.resize(1000, 700);
        w.show();
        QApplication::setActiveWindow(&w);
        w.toolbar()->addButton()->click();
        // box and rows point at the first box and the operation, and for a transfer they move to
        // the receiving box and otherRow().
        const BankOperationWindow::BankBox *box = &w.firstBox();
        qdb::Dataset *rows = &w.operations();
        if (c.transfer) {
            rows->fieldByName(QStringLiteral("cop_type")).setText(cb::kTransfer);
            w.firstBox().bankEdit->setFocus();
            qtest::typeKeys(QStringLiteral("B01"));
            w.firstBox().amountEdit->setFocus();
            qtest::typeKeys(c.typed);
            box = &w.secondBox();
            rows = &w.otherRow();
        }
        box->amountEdit->setFocus();
        qtest::typeKeys(c.typed);
        // Tab moves the focus out of the amount edit; the assertion below checks that it did.
        qtest::pressKey(Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), box->amountEdit);
        // Keeping the early amount shows no dialog at all.
        EXPECT_EQ(script->messages().size(), 0u);
        qdb::Field &amount = rows->fieldByName(QStringLiteral("cop_amou"));
        EXPECT_DOUBLE_EQ(amount.asDouble(), c.kept);
        EXPECT_FALSE(box->amountEdit->text().isEmpty());

        box->bankEdit->setFocus();
        qtest::typeKeys(c.bank);
        qtest::pressKey(Qt::Key_Tab);
        // Leaving the bank edit rounds the kept amount by the bank's currency.
        EXPECT_DOUBLE_EQ(amount.asDouble(), c.stored);
        w.toolbar()->saveButton()->click();
        EXPECT_EQ(lastText(), QString());
        // Exactly one row carries the chosen bank and the stored amount.
        EXPECT_EQ(count(QStringLiteral("select count(*) from cash_op where cop_bid = ? and cop_amou = ?"),
                        {c.bank, c.stored}),
                  1);
    }
}

// A and B show a stored operation, each on a connection of its own. A saves
// a change (a deposit's amount, a transfer's receiving bank); B, still
// showing the operation as it was, types only a memo and saves: refused in
// the changed-meanwhile words, nothing of B's written (the mirror neither),
// and B shows the operation as stored. B's memo typed again is saved over
// A's change.
TEST_P(CashbookTest, ASaveOverAnotherClerksBankOperationIsRefusedAndShowsIt)
{
    // B04 is added so A can move the transfer's receiving row to a bank that B's screen has never
    // shown.
    exec(QStringLiteral("insert into bank (comp, bank_no, bank_name, bank_acc, bank_cur) values (?, 'B04', "
                        "'第四銀行', '004-56', 'NT$')"),
         {kComp});
    // byA holds the rows as stored() reads them. For the deposit, 400 on the NT$ bank B01 gives a
    // mirror of 400 and −400.
    const struct {
        QString kind;
        std::function<void(BankOperationWindow &)> theirs; // A's change
        QStringList byA;                                   // stored after it
    } cases[] = {
        {cb::kDeposit,
         [](BankOperationWindow &w) { type(w.firstBox().amountEdit, QStringLiteral("400")); },
         {QStringLiteral("B01/400/400/"), QStringLiteral("mirror 400/-400")}},
        // The receiving row alone, its bank picked.
        {cb::kTransfer,
         [this](BankOperationWindow &w) {
             pickerChooses(QStringLiteral("B04"));
             QTest::mouseClick(w.secondBox().browseButton, Qt::LeftButton);
         },
         {QStringLiteral("B01/300/-300/"), QStringLiteral("B04/300/300/")}},
    };
    // Reads the cash_op rows ordered by bank, then the mirror rows prefixed with mirror; a
    // transfer has no mirror rows.
    const auto stored = [this] {
        QStringList out = rows(
            QStringLiteral("select cop_bid || '/' || cast(cop_amou as integer) || '/' || cast(cop_lamou as "
                           "integer) || '/' || coalesce(cop_memo, '') from cash_op where comp = ? order by cop_bid"));
        for (const QString &mirror :
             rows(QStringLiteral("select cast(cash_money as integer) || '/' || cast(cash_lamou as integer) from cash "
                                 "where comp = ?")))
            out << QStringLiteral("mirror ") + mirror;
        return out;
    };
    // Activates the window and clears the script before the click, so the messages read afterwards
    // belong to this press.
    const auto press = [this](BankOperationWindow &w, QAbstractButton *button) {
        QApplication::setActiveWindow(&w);
        script->clear();
        QTest::mouseClick(button, Qt::LeftButton);
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        exec(QStringLiteral("delete from cash_op"));
        exec(QStringLiteral("delete from cash"));
        // a is built after programA and b only after programB. Declared after both programs, the
        // windows are destroyed before them.
        const std::unique_ptr<Connections> programA = qtest::clerksProgram(*m_db);
        std::unique_ptr<Connections> programB;
        BankOperationWindow a;
        a.show();
        enter(a, c.kind, QStringLiteral("B01"), QStringLiteral("300"));
        if (c.kind == cb::kTransfer) {
            type(a.secondBox().bankEdit, QStringLiteral("B02"));
            type(a.secondBox().amountEdit, QStringLiteral("300"));
        }
        press(a, a.toolbar()->saveButton());
        ASSERT_TRUE(script->messages().empty()) << lastText().toStdString();

        programB = qtest::clerksProgram(*m_db);
        BankOperationWindow b;
        b.show();
        // The two windows must work on different connections for the refusal below to mean
        // anything.
        ASSERT_NE(a.operations().connection(), b.operations().connection());
        ASSERT_EQ(b.operations().fieldByName(QStringLiteral("cop_bid")).asString(), QStringLiteral("B01"));

        QApplication::setActiveWindow(&a);
        c.theirs(a);
        ASSERT_TRUE(a.toolbar()->saveButton()->isEnabled());
        press(a, a.toolbar()->saveButton());
        ASSERT_TRUE(script->messages().empty()) << lastText().toStdString();
        // A's change is stored in full before B acts.
        ASSERT_EQ(stored(), c.byA);

        QApplication::setActiveWindow(&b);
        type(b.memoEdit(), QStringLiteral("備註"));
        press(b, b.toolbar()->saveButton());
        // B saves from its outdated screen with only a memo typed.
        EXPECT_EQ(lastText(), QStringLiteral("資料已被其他使用者修改，請重新查詢！"));
        EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
        EXPECT_EQ(stored(), c.byA);
        // B's refused save wrote nothing, and B now shows the stored record with no unsaved
        // changes.
        EXPECT_FALSE(b.hasUnsavedChanges());
        // The second field of byA's first row is the amount B should now show: 400 for the
        // deposit, 300 for the transfer's paying row.
        EXPECT_EQ(b.operations().fieldByName(QStringLiteral("cop_amou")).asDouble(),
                  c.byA[0].section(u'/', 1, 1).toDouble());
        EXPECT_EQ(b.memoEdit()->text(), QString());
        if (c.kind == cb::kTransfer) {
            EXPECT_EQ(qtest::valuesOf(b.otherRow(), "cop_bid"), QStringList{QStringLiteral("B04")});
        }

        QApplication::setActiveWindow(&b);
        // Typed again on the refreshed screen, the memo is saved, and it lands on the first row
        // only, the B01 row in stored()'s order.
        type(b.memoEdit(), QStringLiteral("備註"));
        press(b, b.toolbar()->saveButton());
        EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
        QStringList after = c.byA;
        after[0] += QStringLiteral("備註");
        EXPECT_EQ(stored(), after);
    }
}

// A and B show a stored petty-cash receipt of 300, each on a connection of
// their own. A saves a change (the amount, or the kind and with it the
// movement); B, still showing the receipt as it was, types only a memo and
// saves: refused in the changed-meanwhile words, nothing of B's written, and
// B shows the row as stored. B's memo typed again is saved over A's change.
TEST_P(CashbookTest, ASaveOverAnotherClerksPettyCashEntryIsRefusedAndShowsIt)
{
    // Key_Down in the kind box moves the receipt to 零用金支出, and that flips the movement to −300.
    const struct {
        const char *name;
        std::function<void(PettyCashWindow &)> theirs; // A's change
        QString byA;                                   // stored after it
    } cases[] = {
        {"the amount", [](PettyCashWindow &w) { type(w.amountEdit(), QStringLiteral("400")); },
         QStringLiteral("零用金收入/400/400/")},
        {"the kind",
         [](PettyCashWindow &w) {
             w.kindBox()->setFocus();
             QTest::keyClick(w.kindBox(), Qt::Key_Down);
         },
         QStringLiteral("零用金支出/300/-300/")},
    };
    const auto stored = [this] {
        return rows(QStringLiteral("select cash_type || '/' || cast(cash_money as integer) || '/' || cast(cash_lamou "
                                   "as integer) || '/' || coalesce(cash_memo, '') from cash where comp = ?"));
    };
    const auto press = [this](PettyCashWindow &w, QAbstractButton *button) {
        QApplication::setActiveWindow(&w);
        script->clear();
        QTest::mouseClick(button, Qt::LeftButton);
    };
    // Finds the memo edit by its object name, since the window gives no accessor for it.
    const auto memoOf = [](PettyCashWindow &w) { return w.findChild<qui::DBEdit *>(QStringLiteral("cash_memo")); };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("delete from cash"));
        const std::unique_ptr<Connections> programA = qtest::clerksProgram(*m_db);
        std::unique_ptr<Connections> programB;
        PettyCashWindow a;
        a.show();
        // The new entry saves as 零用金收入 with nothing chosen, as the stored row below shows.
        press(a, a.toolbar()->addButton());
        type(a.amountEdit(), QStringLiteral("300"));
        press(a, a.toolbar()->saveButton());
        ASSERT_TRUE(script->messages().empty()) << lastText().toStdString();
        ASSERT_EQ(stored(), QStringList{QStringLiteral("零用金收入/300/300/")});

        programB = qtest::clerksProgram(*m_db);
        PettyCashWindow b;
        b.show();
        ASSERT_NE(a.entries().connection(), b.entries().connection());
        ASSERT_EQ(b.entries().fieldByName(QStringLiteral("cash_money")).asDouble(), 300);

        QApplication::setActiveWindow(&a);
        c.theirs(a);
        ASSERT_TRUE(a.toolbar()->saveButton()->isEnabled());
        press(a, a.toolbar()->saveButton());
        ASSERT_TRUE(script->messages().empty()) << lastText().toStdString();
        ASSERT_EQ(stored(), QStringList{c.byA});

        QApplication::setActiveWindow(&b);
        type(memoOf(b), QStringLiteral("備註"));
        press(b, b.toolbar()->saveButton());
        EXPECT_EQ(lastText(), QStringLiteral("資料已被其他使用者修改，請重新查詢！"));
        EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
        EXPECT_EQ(stored(), QStringList{c.byA});
        EXPECT_FALSE(b.hasUnsavedChanges());
        // The kind and the money B shows are the first and second fields of byA.
        EXPECT_EQ(b.entries().fieldByName(QStringLiteral("cash_type")).asString(), c.byA.section(u'/', 0, 0));
        EXPECT_EQ(b.entries().fieldByName(QStringLiteral("cash_money")).asDouble(),
                  c.byA.section(u'/', 1, 1).toDouble());
        EXPECT_EQ(memoOf(b)->text(), QString());

        QApplication::setActiveWindow(&b);
        type(memoOf(b), QStringLiteral("備註"));
        press(b, b.toolbar()->saveButton());
        EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
        // The memo is stored on top of A's change.
        EXPECT_EQ(stored(), QStringList{c.byA + QStringLiteral("備註")});
    }
}

// A stored record of 300 (a deposit, a transfer, a petty-cash receipt)
// shown to A and B, each on a connection of their own. A saves a change (the
// record approved before, for 解瑣: A withdraws the approval, then saves);
// B, still showing the record as it was, presses 審核 or 解瑣: refused in the
// changed-meanwhile words, nothing written, and B then shows what is stored.
// 審核 pressed again from there goes through.
TEST_P(CashbookTest, AnApprovalFromAnOlderScreenIsRefusedAndShowsTheStoredRecord)
{
    exec(QStringLiteral("insert into bank (comp, bank_no, bank_name, bank_acc, bank_cur) values (?, 'B04', "
                        "'第四銀行', '004-56', 'NT$')"),
         {kComp});
    enum class Record { Deposit, Transfer, Petty };
    const struct {
        const char *name;
        Record record;
        bool withdrawing;
    } cases[] = {
        {"審核 of a deposit after a save", Record::Deposit, false},
        {"解瑣 of a deposit after a withdrawal and a save", Record::Deposit, true},
        {"審核 of a transfer after a save of its other row", Record::Transfer, false},
        {"審核 of a petty-cash row after a save", Record::Petty, false},
        {"解瑣 of a petty-cash row after a withdrawal and a save", Record::Petty, true},
    };
    // A row as "bank/amount/approval" (no bank in the petty cash).
    const auto told = [](const QString &bank, double amount, const QString &approver) -> QString {
        // Tells a row as bank/amount/approval: the amount rounded to a whole number, then - when
        // the approver is empty or blank, or 審核 otherwise.
        return (bank.isEmpty() ? QString() : bank + u'/') + QString::number(qRound64(amount)) + u'/'
               + (approver.trimmed().isEmpty() ? QStringLiteral("-") : QStringLiteral("審核"));
    };
    const auto stored = [this](Record record) {
        // %1 becomes the lock column, so a row with an empty or null lock reads as -.
        const QString approval = QStringLiteral(" || '/' || case when coalesce(%1, '') = '' then '-' else '審核' end");
        // Petty records are read from cash with no bank. Bank records are read from cash_op
        // ordered by bank, and their mirror rows are left out.
        return record == Record::Petty
                   ? rows(QStringLiteral("select cast(cash_money as integer)") + approval.arg(u"cash_lock")
                          + QStringLiteral(" from cash where comp = ?"))
                   : rows(QStringLiteral("select cop_bid || '/' || cast(cop_amou as integer)")
                          + approval.arg(u"cop_lock")
                          + QStringLiteral(" from cash_op where comp = ? order by cop_bid"));
    };
    // A window of the record's kind: a new record of 300 typed, A's change
    // typed, and what it shows, told as stored() tells the rows.
    struct Screen {
        // The Screen owns its window. Its lambdas hold a raw pointer to that window, valid only
        // while the Screen lives.
        std::unique_ptr<RecordWindow> window;
        std::function<void()> enter, change;
        std::function<QStringList()> shown;
    };
    // Builds and shows a window of the record's kind, with the steps that enter the record, change
    // it and read it back.
    const auto open = [&](Record record) {
        Screen s;
        if (record == Record::Petty) {
            auto *w = new PettyCashWindow;
            s.window.reset(w);
            s.enter = [w] {
                QTest::mouseClick(w->toolbar()->addButton(), Qt::LeftButton);
                type(w->amountEdit(), QStringLiteral("300"));
            };
            s.change = [w] { type(w->amountEdit(), QStringLiteral("400")); };
            s.shown = [w, told] {
                const qdb::Dataset &row = w->entries();
                return QStringList{told({}, row.fieldByName(QStringLiteral("cash_money")).asDouble(),
                                        row.fieldByName(QStringLiteral("cash_lock")).asString())};
            };
        } else {
            auto *w = new BankOperationWindow;
            s.window.reset(w);
            s.enter = [w, record] {
                enter(*w, record == Record::Transfer ? cb::kTransfer : cb::kDeposit, QStringLiteral("B01"),
                      QStringLiteral("300"));
                if (record == Record::Transfer) {
                    type(w->secondBox().bankEdit, QStringLiteral("B02"));
                    type(w->secondBox().amountEdit, QStringLiteral("300"));
                }
            };
            // The transfer's receiving row alone: its bank picked.
            s.change = [this, w, record] {
                if (record != Record::Transfer) {
                    type(w->firstBox().amountEdit, QStringLiteral("400"));
                    return;
                }
                pickerChooses(QStringLiteral("B04"));
                QTest::mouseClick(w->secondBox().browseButton, Qt::LeftButton);
            };
            s.shown = [w, told] {
                QStringList out;
                // A deposit has an inactive or empty otherRow(), which is skipped. The sort lines
                // the rows up with stored()'s order by cop_bid.
                for (qdb::Dataset *rows : {&w->operations(), &w->otherRow()})
                    if (rows->isActive() && !rows->isEmpty())
                        out << told(rows->fieldByName(QStringLiteral("cop_bid")).asString(),
                                    rows->fieldByName(QStringLiteral("cop_amou")).asDouble(),
                                    rows->fieldByName(QStringLiteral("cop_lock")).asString());
                out.sort();
                return out;
            };
        }
        s.window->show();
        return s;
    };
    // A failed ASSERT inside this lambda only returns from the lambda. The callers wrap it in
    // ASSERT_NO_FATAL_FAILURE so that the test stops.
    const auto press = [this](const Screen &s, QAbstractButton *button) {
        QApplication::setActiveWindow(s.window.get());
        script->clear();
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("delete from cash_op"));
        exec(QStringLiteral("delete from cash"));
        const std::unique_ptr<Connections> programA = qtest::clerksProgram(*m_db);
        std::unique_ptr<Connections> programB;
        const Screen a = open(c.record);
        RecordToolbar &barA = *a.window->toolbar();
        QApplication::setActiveWindow(a.window.get());
        a.enter();
        ASSERT_NO_FATAL_FAILURE(press(a, barA.saveButton()));
        ASSERT_TRUE(script->messages().empty()) << lastText().toStdString();
        // For the 解瑣 cases, A approves before B opens, so B loads the record already approved.
        if (c.withdrawing) {
            ASSERT_NO_FATAL_FAILURE(press(a, barA.approveButton()));
            ASSERT_TRUE(script->messages().empty()) << lastText().toStdString();
        }

        programB = qtest::clerksProgram(*m_db);
        const Screen b = open(c.record);
        RecordToolbar &barB = *b.window->toolbar();
        // B starts from exactly what is stored.
        ASSERT_EQ(b.shown(), stored(c.record));
        // Bank records list B01 first; a petty row carries no bank.
        ASSERT_EQ(b.shown().front().startsWith(QStringLiteral("B01/")), c.record != Record::Petty);

        // A withdraws its approval only after B has loaded, so B's screen still shows the record
        // approved.
        if (c.withdrawing) {
            ASSERT_NO_FATAL_FAILURE(press(a, barA.withdrawButton()));
            ASSERT_TRUE(script->messages().empty()) << lastText().toStdString();
        }
        QApplication::setActiveWindow(a.window.get());
        a.change();
        ASSERT_NO_FATAL_FAILURE(press(a, barA.saveButton()));
        ASSERT_TRUE(script->messages().empty()) << lastText().toStdString();
        const QStringList byA = stored(c.record);
        // B's screen now differs from what A stored.
        ASSERT_NE(b.shown(), byA);

        // B presses the button its outdated screen offers: 解瑣 when it shows the record approved,
        // 審核 otherwise.
        ASSERT_NO_FATAL_FAILURE(press(b, c.withdrawing ? barB.withdrawButton() : barB.approveButton()));
        EXPECT_EQ(lastText(), QStringLiteral("資料已被其他使用者修改，請重新查詢！"));
        EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
        EXPECT_EQ(stored(c.record), byA);
        EXPECT_EQ(b.shown(), byA);
        // The stored record is unapproved, so once refreshed B offers 審核 and not 解瑣.
        EXPECT_TRUE(barB.approveButton()->isEnabled());
        EXPECT_FALSE(barB.withdrawButton()->isEnabled());

        // The current row (a transfer's paying row) carries the approval.
        press(b, barB.approveButton());
        EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
        QStringList approved = byA;
        // section(0, −2) drops the last field, so B01/400/- becomes B01/400/審核. A transfer's B04
        // row keeps its -.
        approved.front() = approved.front().section(u'/', 0, -2) + QStringLiteral("/審核");
        EXPECT_EQ(stored(c.record), approved);
        EXPECT_EQ(b.shown(), approved);
    }
}

// Runs every test of this suite once per database engine.
QUELT_INSTANTIATE_ENGINES(CashbookTest);
