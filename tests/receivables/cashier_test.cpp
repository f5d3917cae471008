// The cashier settings (bank directory, currencies, deposit types), the bank
// account window with its checks, history and delete guards, and the bank
// picker, on both engines.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <tuple>

#include "common/dbread.h"
#include "common/globals.h"
#include "ledger/accountpicker.h"
#include "receivables/bankaccountpicker.h"
#include "receivables/bankaccountwindow.h"
#include "receivables/cashbook.h"
#include "receivables/cashiersettingswindow.h"
#include "receivables/chequerules.h"
#include "master/listrules.h"
#include "support/sessiontest.h"
#include "support/testdb.h"
#include "support/dialogscript.h"
#include "support/pickerinput.h"
#include "support/twoclerks.h"
#include "support/typing.h"

namespace {

// Tests the cashier settings window, the bank account window and the bank account picker on each
// engine. The fixture logs in and replaces the currency table with NTD and USD. It also seeds two
// shared deposit types and a small ledger, with 1113 as a parent over two detail accounts. Windows
// are driven through their datasets, buttons and keys. script records every message box, and
// lastText and lastCaption read the newest one. Stored results are read back with SQL through
// column and count. The concurrency tests either hold another connection's uncommitted write with
// whileAnotherHoldsWrites or commit a delete first and then write on a fresh connection.
const QString kComp = QStringLiteral("測試公司");

class CashierTest : public qtest::SessionTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        storeCompany(kComp);
        logIn(kComp, QStringLiteral("總倉"));
        // Emptied first, so only the two currencies below exist for the tests. NTD has rate 1 and
        // no decimals, and USD has rate 30 and two decimals.
        exec(QStringLiteral("delete from cuery"));
        exec(QStringLiteral(
                 "insert into cuery (comp, cuery_no, cuery_num, cuery_dec, cuery_for) values (?, 'NTD', 1, 0, '%.0f')"),
             {kComp});
        exec(
            QStringLiteral(
                "insert into cuery (comp, cuery_no, cuery_num, cuery_dec, cuery_for) values (?, 'USD', 30, 2, '%.2f')"),
            {kComp});
        // Deposit types are stored with an empty comp, the same form the settings test later
        // expects for a newly added type.
        for (const char *type : {"活期存款", "支票存款"})
            exec(QStringLiteral("insert into catlog (comp, cat_type, cat_name) values ('', 'B_type', ?)"),
                 {QString::fromUtf8(type)});
        for (const auto &[code, name] : {std::pair{"1", "資產"}, {"11", "流動資產"}})
            exec(QStringLiteral(
                     "insert into acc_type (comp, acc_1, acc_2, acc_sys, acc_CN, acc_p) values (?, ?, ?, ?, ?, '否')"),
                 {kComp, QString::fromLatin1(code).left(1), QString::fromLatin1(code), QString::fromLatin1(code),
                  QString::fromUtf8(name)});
        // Each code is stored split by its own prefixes. For example, 1113001 becomes acct_1 "1",
        // acct_2 "11", acct_3 "1113" and acct_4 "1113001", while four-digit codes repeat
        // themselves in acct_3 and acct_4. This makes 1113 a parent with the details 1113001 and
        // 1113002.
        for (const auto &[code, name] : {std::pair{"1101", "庫存現金"},
                                         {"1113", "銀行存款"},
                                         {"1113001", "第一銀行"},
                                         {"1113002", "台灣銀行"},
                                         {"1114", "外幣存款"}}) {
            const QString c = QString::fromLatin1(code);
            exec(
                QStringLiteral("insert into acct (comp, acct_1, acct_2, acct_3, acct_4, acct_CN, acct_exty, acct_side, "
                               "acct_stop, acct_rep) values (?, ?, ?, ?, ?, ?, '固定費用', '借', '否', '否')"),
                {kComp, c.left(1), c.left(2), c.left(4), c, QString::fromUtf8(name)});
        }
    }
    // Every account gets the same bank account number, 001-23, and currency NTD. The picker test
    // reads these values back as the chosen account's fields.
    void storeBank(const QString &number, const QString &name, const QString &comp = kComp)
    {
        exec(QStringLiteral(
                 "insert into bank (comp, bank_no, bank_name, bank_acc, bank_cur) values (?, ?, ?, '001-23', 'NTD')"),
             {comp, number, name});
    }
    // Returns the first column of each row as text, so counts compare as strings such as "3".
    QStringList column(const QString &sql, const QVariantList &values = {})
    {
        QStringList out;
        for (const QVariantList &r : db().rows(sql, values))
            out << r.value(0).toString();
        return out;
    }
    // Walks the dataset from its first row to eof, which leaves the cursor past the last row.
    static QStringList listed(qdb::Dataset &ds, const QString &field)
    {
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next())
            out << ds.fieldByName(field).asString();
        return out;
    }
};

TEST_P(CashierTest, BankDirectoryByCategory)
{
    // Directory rows have an empty comp and fall under two categories. The window lists them one
    // category at a time.
    exec(QStringLiteral(
        "insert into not_bank (comp, not_type, not_no, not_name) values ('', '本國銀行', '004', '臺灣銀行')"));
    exec(QStringLiteral(
        "insert into not_bank (comp, not_type, not_no, not_name) values ('', '郵局', '700', '中華郵政')"));
    CashierSettingsWindow w;
    CashierListPage *page = w.bankPage();
    qdb::Dataset &banks = page->rows();
    EXPECT_EQ(listed(banks, QStringLiteral("not_no")), QStringList{QStringLiteral("004")});
    w.showCategory(5);
    EXPECT_EQ(listed(banks, QStringLiteral("not_no")), QStringList{QStringLiteral("700")});

    // A new row takes the tab's category; a code used under another one is refused.
    page->addButton()->click();
    EXPECT_EQ(banks.fieldByName(QStringLiteral("not_type")).asString(), QStringLiteral("郵局"));
    // 004 is refused even though it is filed under the other category, so the duplicate check
    // spans all categories.
    EXPECT_FALSE(banks.fieldByName(QStringLiteral("not_no")).setText(QStringLiteral("004")));
    EXPECT_EQ(lastText(), QStringLiteral("銀行編號重複！請重新確認！"));
    EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_TRUE(banks.fieldByName(QStringLiteral("not_no")).setText(QStringLiteral("701")));
    EXPECT_TRUE(page->saveButton()->isEnabled());
    EXPECT_FALSE(page->addButton()->isEnabled()); // while the row is being entered
    EXPECT_FALSE(page->deleteButton()->isEnabled());
    banks.fieldByName(QStringLiteral("not_name")).setAsString(QStringLiteral("郵局二"));
    // post keeps the row in the dataset only. Nothing is stored yet, which is why save stays
    // enabled.
    ASSERT_TRUE(banks.post()); // as leaving the row does
    // Unsaved rows stop neither a new row nor a delete.
    EXPECT_TRUE(page->addButton()->isEnabled());
    EXPECT_TRUE(page->deleteButton()->isEnabled());
    EXPECT_TRUE(page->saveButton()->isEnabled());
    // A row left without a code goes at save.
    page->addButton()->click();
    EXPECT_EQ(banks.state(), qdb::DatasetState::Insert);
    EXPECT_EQ(banks.fieldByName(QStringLiteral("not_type")).asString(), QStringLiteral("郵局"));
    page->saveButton()->click();
    EXPECT_EQ(column(QStringLiteral(
                  "select not_no || '/' || not_type || '/' || coalesce(comp, '') from not_bank order by not_no")),
              (QStringList{QStringLiteral("004/本國銀行/"), QStringLiteral("700/郵局/"), QStringLiteral("701/郵局/")}));

    // The first delete is declined at the confirmation, so the count stays at 3 until the Yes
    // answer below.
    script->answer(QMessageBox::No);
    page->deleteButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("確定要刪除嗎?"));
    EXPECT_EQ(lastCaption(), QStringLiteral("刪除確認"));
    EXPECT_EQ(column(QStringLiteral("select count(*) from not_bank")), QStringList{QStringLiteral("3")});
    script->answer(QMessageBox::Yes);
    page->deleteButton()->click();
    EXPECT_EQ(column(QStringLiteral("select count(*) from not_bank")), QStringList{QStringLiteral("2")});
}

TEST_P(CashierTest, CurrenciesAndDepositTypes)
{
    exec(QStringLiteral("insert into cuery (comp, cuery_no, cuery_num, cuery_dec, cuery_for) values ('別家公司', "
                        "'JPY', 0.2, 0, '%.0f')"));
    CashierSettingsWindow w;
    qdb::Dataset &currencies = w.currencyPage()->rows();
    w.currencyPage()->addButton()->click();
    // A new currency starts at rate 1, no decimals and a whole-number format.
    EXPECT_EQ(currencies.fieldByName(QStringLiteral("cuery_num")).asDouble(), 1.0);
    EXPECT_EQ(currencies.fieldByName(QStringLiteral("cuery_dec")).asInteger(), 0);
    EXPECT_EQ(currencies.fieldByName(QStringLiteral("cuery_for")).asString(), QStringLiteral("%.0f"));
    EXPECT_FALSE(currencies.fieldByName(QStringLiteral("cuery_no")).setText(QStringLiteral("USD")));
    EXPECT_EQ(lastText(), QStringLiteral("幣別重複！請重新確認！"));
    // Another company's code is free here.
    EXPECT_TRUE(currencies.fieldByName(QStringLiteral("cuery_no")).setText(QStringLiteral("JPY")));
    currencies.fieldByName(QStringLiteral("cuery_dec")).setAsInteger(2);
    // Changing the decimals rewrites the format to match: 2 gives %.2f.
    EXPECT_EQ(currencies.fieldByName(QStringLiteral("cuery_for")).asString(), QStringLiteral("%.2f"));
    // A zero rate is refused with the message checked next, and the rate already on the row stays.
    EXPECT_FALSE(currencies.fieldByName(QStringLiteral("cuery_num")).setText(QStringLiteral("0")));
    EXPECT_EQ(lastText(), QStringLiteral("匯率必須大於0!"));
    w.currencyPage()->saveButton()->click();
    EXPECT_EQ(column(QStringLiteral("select cuery_for from cuery where comp = ? and cuery_no = 'JPY'"), {kComp}),
              QStringList{QStringLiteral("%.2f")});

    qdb::Dataset &types = w.depositTypePage()->rows();
    w.depositTypePage()->addButton()->click();
    EXPECT_FALSE(types.fieldByName(QStringLiteral("cat_name")).setText(QStringLiteral("活期存款")));
    EXPECT_EQ(lastText(), QStringLiteral("存款類別重複！請重新確認！"));
    EXPECT_TRUE(types.fieldByName(QStringLiteral("cat_name")).setText(QStringLiteral("定期存款")));
    w.depositTypePage()->saveButton()->click();
    // The new deposit type is stored shared, with an empty comp, like the seeded ones.
    EXPECT_EQ(column(QStringLiteral("select count(*) from catlog where cat_type = 'B_type' and cat_name = '定期存款' "
                                    "and coalesce(comp, '') = ''")),
              QStringList{QStringLiteral("1")});
}

TEST_P(CashierTest, BankAccountSaveChecksAndFixedFields)
{
    storeBank(QStringLiteral("B01"), QStringLiteral("第一銀行"));
    BankAccountWindow w;
    qdb::Dataset &banks = w.banks();
    w.addRecord();
    // A new account defaults to the first seeded deposit type and to the session's day.
    EXPECT_EQ(banks.fieldByName(QStringLiteral("bank_type")).asString(), QStringLiteral("活期存款"));
    EXPECT_EQ(banks.fieldByName(QStringLiteral("bank_dat")).asString(), QStringLiteral("2024/05/17"));
    EXPECT_FALSE(banks.fieldByName(QStringLiteral("bank_no")).setText(QStringLiteral("B01")));
    EXPECT_EQ(lastText(), QStringLiteral("銀行編號重複！請重新輸入！"));

    // An amount before a currency is chosen is kept by the company's amount
    // format (its accounting currency has no row here).
    ASSERT_TRUE(banks.fieldByName(QStringLiteral("bank_sum1")).setText(QStringLiteral("1000.456")));
    EXPECT_DOUBLE_EQ(banks.fieldByName(QStringLiteral("bank_sum1")).asDouble(), 1000);

    // Each save stops at the first empty required field, in this order. Filling the fields one at
    // a time therefore walks through all four refusals.
    struct Step {
        const char *field;
        const char *value;
        const char *refusal; // the save's message before this field is filled
    } steps[] = {{"bank_no", "B02", "請輸入銀行編號！"},
                 {"bank_name", "台灣銀行", "請輸入銀行名稱！"},
                 {"bank_acc", "123-456", "請輸入銀行帳號！"},
                 {"bank_cur", "USD", "請輸入銀行幣別！"}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.field);
        w.save();
        EXPECT_EQ(lastText(), QString::fromUtf8(s.refusal));
        // A refused save leaves the row in edit or unsaved, so nothing typed is lost. When it is
        // no longer editing, it is reopened for the next field.
        EXPECT_TRUE(banks.isEditing() || quelt::hasUnsaved(banks));
        if (!banks.isEditing())
            banks.edit();
        ASSERT_TRUE(banks.fieldByName(QString::fromLatin1(s.field)).setText(QString::fromUtf8(s.value)));
    }
    // With USD chosen the amount rounds to two decimals: 1000.456 becomes 1000.46.
    ASSERT_TRUE(banks.fieldByName(QStringLiteral("bank_sum1")).setText(QStringLiteral("1000.456")));
    EXPECT_DOUBLE_EQ(banks.fieldByName(QStringLiteral("bank_sum1")).asDouble(), 1000.46);
    EXPECT_TRUE(banks.fieldByName(QStringLiteral("bank_tel")).setText(QStringLiteral("(02)2345-6789")));
    w.save();
    EXPECT_EQ(
        column(QStringLiteral(
                   "select bank_no || '/' || bank_cur || '/' || bank_tel from bank where comp = ? order by bank_no"),
               {kComp}),
        (QStringList{QStringLiteral("B01/NTD/"), QStringLiteral("B02/USD/(02)2345-6789")}));
    // After the save the cursor stays on the saved row, and its number and currency are then
    // locked.
    EXPECT_EQ(banks.fieldByName(QStringLiteral("bank_no")).asString(), QStringLiteral("B02"));
    // Number and currency are fixed once saved.
    EXPECT_TRUE(w.numberEdit()->isReadOnly());
    EXPECT_FALSE(w.currencyBox()->isEnabled());
    EXPECT_FALSE(banks.fieldByName(QStringLiteral("bank_no")).setText(QStringLiteral("B03")));
}

// The safety balance typed before the currency, the focus then leaving the
// box, is kept by the company's accounting currency; the currency chosen
// after rounds it by its own, and the save stores it.
TEST_P(CashierTest, AnAmountTypedBeforeTheCurrencyIsKept)
{
    // Making USD the accounting currency gives the company two decimals. So 1000.456 typed before
    // any currency is chosen is kept as 1000.46.
    exec(QStringLiteral("update company set comp_cur = 'USD' where comp_name = ?"), {kComp});
    BankAccountWindow w;
    w.resize(1000, 700);
    w.show();
    QApplication::setActiveWindow(&w);
    w.toolbar()->addButton()->click();
    // Focuses the named child widget, types the keys and presses Tab. It then checks that focus
    // really left, so the widget's leave handling has run before the next check.
    auto typeAndLeave = [&w](const char *box, const QString &keys) {
        auto *edit = w.findChild<QWidget *>(QLatin1String(box));
        ASSERT_NE(edit, nullptr) << box;
        edit->setFocus();
        qtest::typeKeys(keys);
        qtest::pressKey(Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), edit) << box;
    };
    typeAndLeave("safetyBalanceEdit", QStringLiteral("1000.456"));
    // No message box may appear. An amount typed before a currency is chosen is taken, not
    // refused.
    EXPECT_TRUE(script->messages().empty());
    qdb::Field &balance = w.banks().fieldByName(QStringLiteral("bank_sum1"));
    EXPECT_DOUBLE_EQ(balance.asDouble(), 1000.46);
    // Choosing NTD, which has no decimals, rounds the kept 1000.46 to 1000.
    typeAndLeave("currencyBox", QStringLiteral("N")); // NTD, whole
    EXPECT_EQ(w.banks().fieldByName(QStringLiteral("bank_cur")).asString(), QStringLiteral("NTD"));
    EXPECT_DOUBLE_EQ(balance.asDouble(), 1000);
    typeAndLeave("numberEdit", QStringLiteral("B09"));
    typeAndLeave("nameEdit", QStringLiteral("Bank"));
    typeAndLeave("accountEdit", QStringLiteral("123"));
    w.toolbar()->saveButton()->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    // The rounded value chosen through NTD is the one stored.
    EXPECT_EQ(column(QStringLiteral("select bank_sum1 from bank where comp = ? and bank_no = 'B09'"), {kComp}),
              QStringList{QStringLiteral("1000")});
}

TEST_P(CashierTest, LedgerAccountTypedOrPicked)
{
    storeBank(QStringLiteral("B01"), QStringLiteral("第一銀行"));
    BankAccountWindow w;
    qdb::Field &account = w.banks().fieldByName(QStringLiteral("finc_acc"));
    // The first three cases fail in turn on length (neither four nor seven digits), on an unknown
    // code, and on a parent that has details. A dash is dropped, so 1113-001 is stored as 1113001.
    // 1101 has no details and is taken as typed.
    const struct {
        const char *typed;
        const char *refusal; // nullptr: taken
        const char *stored;
    } cases[] = {{"11", "會計科目長度需為四碼或七碼！請重新輸入！", ""},
                 {"9999", "無此會計科目，請重新輸入！", ""},
                 {"1113", "請輸入明細科目！", ""},
                 {"1113-001", nullptr, "1113001"},
                 {"1101", nullptr, "1101"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // Cleared so that lastText reflects only this case's messages.
        script->clear();
        w.banks().edit();
        account.setText(QString::fromUtf8(c.typed));
        if (c.refusal) {
            EXPECT_EQ(lastText(), QString::fromUtf8(c.refusal));
        } else {
            EXPECT_EQ(account.asString(), QString::fromLatin1(c.stored));
        }
        // Undoes the edit so the next case starts from the stored row.
        w.cancelEdits();
    }

    // A parent picked is refused; a detail is taken.
    for (const auto &[node, refusal, stored] :
         {std::tuple{"1113 銀行存款", "必須輸入明細科目！", ""}, {"1113-002 台灣銀行", "", "1113002"}}) {
        SCOPED_TRACE(node);
        script->clear();
        // Scripts the modal account picker: it finds the tree node with this exact text and
        // double-clicks it, as a user choosing it would.
        qtest::onDialog<AccountPicker>(*script, [node = node](AccountPicker &picker) {
            QTreeWidgetItemIterator it(picker.tree());
            for (; *it; ++it) {
                if ((*it)->text(0) == QString::fromUtf8(node)) {
                    picker.tree()->setCurrentItem(*it);
                    Q_EMIT picker.tree()->itemDoubleClicked(*it, 0);
                    break;
                }
            }
            return 0;
        });
        w.pickLedgerAccount();
        // For the detail account the expected text is empty: the script was cleared and no message
        // was raised.
        EXPECT_EQ(lastText(), QString::fromUtf8(refusal));
        EXPECT_EQ(account.asString(), QString::fromLatin1(stored));
        w.cancelEdits();
    }
}

TEST_P(CashierTest, HistoryAndDeleteGuards)
{
    storeBank(QStringLiteral("B01"), QStringLiteral("第一銀行"));
    storeBank(QStringLiteral("B02"), QStringLiteral("台灣銀行"));
    storeBank(QStringLiteral("B03"), QStringLiteral("郵局"));
    storeBank(QStringLiteral("B04"), QStringLiteral("土地銀行"));
    exec(QStringLiteral("insert into cash_op (comp, cop_type, cop_no, cop_dat, cop_bid, cop_lamou) values (?, "
                        "'存款作業', 'S1', '2024/01/05', 'B01', 100)"),
         {kComp});
    exec(QStringLiteral("insert into che (comp, ch_no2, ch_cbid) values (?, 'C1', 'B02')"), {kComp});
    exec(QStringLiteral("insert into che (comp, ch_no2, ch_cbid) values ('別家公司', 'C2', 'B03')"));

    BankAccountWindow w;
    qdb::Dataset &banks = w.banks();
    // B01 has the movement S1 dated 2024/01/05, which the history shows, and the delete is refused
    // because of it.
    ASSERT_TRUE(banks.locate(QStringLiteral("bank_no"), {QStringLiteral("B01")}));
    EXPECT_EQ(listed(w.movements(), QStringLiteral("cop_no")), QStringList{QStringLiteral("S1")});
    w.deleteRecord();
    EXPECT_EQ(lastText(), QStringLiteral("已有交易不可刪除!"));

    // Outside the shown range the movement still blocks the delete.
    w.historyFrom()->setDate(QStringLiteral("2024/02/01"));
    w.historyTo()->setDate(QStringLiteral("2024/12/31"));
    w.showHistory();
    EXPECT_TRUE(w.movements().isEmpty());
    const struct {
        const char *number;
        const char *refusal; // nullptr: deleted
    } cases[] = {{"B01", "銀行已有異動歷史，不得刪除！"},
                 {"B02", "票據已帶銀行資料，不得刪除！"},
                 {"B03", nullptr}, // another company's cheque does not block
                 {"B04", nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        ASSERT_TRUE(banks.locate(QStringLiteral("bank_no"), {QString::fromLatin1(c.number)}));
        // The February start is set again after each locate, so every delete runs with the January
        // movement outside the shown history.
        w.historyFrom()->setDate(QStringLiteral("2024/02/01"));
        w.showHistory();
        script->answer(QMessageBox::Yes);
        w.deleteRecord();
        // Whether the account survived is read from the store, not from the window.
        const bool kept = !column(QStringLiteral("select bank_no from bank where comp = ? and bank_no = ?"),
                                  {kComp, QString::fromLatin1(c.number)})
                               .isEmpty();
        EXPECT_EQ(kept, c.refusal != nullptr);
        if (c.refusal) {
            EXPECT_EQ(lastText(), QString::fromUtf8(c.refusal));
        }
    }
}

namespace {

// Another clerk's write naming account B05 on `connection`: a deposit, or
// a payable cheque drawn on it.
struct AccountWriter {
    const char *name;
    const char *refusal; // the delete's guard
    // Writes on the connection it is given, so the test decides which clerk's session the write
    // belongs to.
    quelt::Result (*write)(qdb::Connection &connection);
};

const AccountWriter kAccountWriters[] = {
    {"deposit", "銀行已有異動歷史，不得刪除！",
     [](qdb::Connection &connection) {
         quelt::cashbook::BankOperation op;
         op.comp = kComp;
         op.kind = quelt::cashbook::kDeposit;
         op.date = QStringLiteral("2024/05/17");
         op.first.bank = QStringLiteral("B05");
         op.first.amount = 50;
         op.first.rate = 1;
         return quelt::cashbook::saveBankOperation(connection, op, QStringLiteral("別人"), op.date);
     }},
    {"payable cheque", "票據已帶銀行資料，不得刪除！",
     [](qdb::Connection &connection) {
         quelt::cheque::Cheque c;
         c.comp = kComp;
         c.kind = quelt::cheque::kPayable;
         c.number = QStringLiteral("N1");
         c.form = QStringLiteral("自支票");
         c.received = c.statusDate = c.enteredOn = QStringLiteral("2024/05/17");
         c.party = QStringLiteral("S01");
         c.currency = QStringLiteral("NTD");
         c.amount = 1000;
         c.due = c.expected = QStringLiteral("2024/06/30");
         // The cheque is drawn on B05. The later check looks for it by ch_nbid = 'B05'.
         c.draweeBank = QStringLiteral("B05");
         c.status = QStringLiteral("未處理");
         c.user = QStringLiteral("別人");
         return quelt::cheque::saveCheque(connection, c);
     }},
};

} // namespace

// The account's delete while another clerk's movement or cheque on it is
// written and not yet committed: it waits for it and is refused.
TEST_P(CashierTest, ADeleteWhileAWriteOnTheAccountIsNotCommittedIsRefused)
{
    for (const AccountWriter &writer : kAccountWriters) {
        SCOPED_TRACE(writer.name);
        // All three tables are reset so that each writer starts from an account B05 with no
        // movements or cheques.
        exec(QStringLiteral("delete from bank"));
        exec(QStringLiteral("delete from cash_op"));
        exec(QStringLiteral("delete from che"));
        storeBank(QStringLiteral("B05"), QStringLiteral("彰化銀行"));
        script->clear();
        BankAccountWindow w;
        ASSERT_TRUE(w.banks().locate(QStringLiteral("bank_no"), {QStringLiteral("B05")}));
        // The first callback writes on another connection and holds it uncommitted while the
        // second runs the delete. The delete has to wait for that write and then refuse with the
        // writer's guard message.
        qtest::whileAnotherHoldsWrites(
            *m_db, [&writer](qdb::Connection &other) { EXPECT_TRUE(writer.write(other).ok()); },
            [&] {
                script->answer(QMessageBox::Yes);
                w.toolbar()->deleteButton()->click();
            });
        EXPECT_EQ(lastText(), QString::fromUtf8(writer.refusal));
        // B05 is still stored after the refused delete.
        EXPECT_EQ(column(QStringLiteral("select bank_no from bank where comp = ?"), {kComp}),
                  QStringList{QStringLiteral("B05")});
    }
}

// The account deleted first: the other clerk's movement or cheque on it is
// refused, nothing written.
TEST_P(CashierTest, AWriteOnAnAccountDeletedMeanwhileIsRefused)
{
    for (const AccountWriter &writer : kAccountWriters) {
        SCOPED_TRACE(writer.name);
        exec(QStringLiteral("delete from bank"));
        storeBank(QStringLiteral("B05"), QStringLiteral("彰化銀行"));
        script->clear();
        BankAccountWindow w;
        ASSERT_TRUE(w.banks().locate(QStringLiteral("bank_no"), {QStringLiteral("B05")}));
        script->answer(QMessageBox::Yes);
        // The delete is confirmed and committed before the other clerk writes, so the writer finds
        // the account gone.
        w.toolbar()->deleteButton()->click();
        ASSERT_TRUE(column(QStringLiteral("select bank_no from bank where comp = ?"), {kComp}).isEmpty());
        const std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
        // The refusal must be the shared kGoneMeanwhile message, and the two counts below confirm
        // that no movement or cheque row for B05 was written.
        EXPECT_EQ(writer.write(*other).message(), quelt::kGoneMeanwhile);
        EXPECT_EQ(count(QStringLiteral("select count(*) from cash_op where cop_bid = 'B05'")), 0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from che where ch_nbid = 'B05'")), 0);
    }
}

TEST_P(CashierTest, PickerListsByPatternAndLeavingGivesNothing)
{
    storeBank(QStringLiteral("B02"), QStringLiteral("台灣銀行"));
    storeBank(QStringLiteral("B01"), QStringLiteral("第一銀行"));
    // X9's name contains 01, so a pattern search can match on the name as well as the number.
    storeBank(QStringLiteral("X9"), QStringLiteral("外商01"));
    // This account belongs to another company and must never be listed.
    storeBank(QStringLiteral("B05"), QStringLiteral("別家的"), QStringLiteral("別家公司"));
    BankAccountPicker picker;
    // Open, it lists every account of the company: no search is needed.
    EXPECT_EQ(listed(picker.accounts(), QStringLiteral("bank_no")), (QStringList{"B01", "B02", "X9"}));
    const struct {
        const char *keyword;
        QStringList numbers;
    } cases[] = {
        {"", {"B01", "B02", "X9"}}, {"B01", {"B01"}}, {"B0", {}}, {"%01%", {"B01", "X9"}}, {"第一銀行", {"B01"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keyword);
        picker.search(QString::fromUtf8(c.keyword));
        EXPECT_EQ(listed(picker.accounts(), QStringLiteral("bank_no")), c.numbers);
    }

    picker.search(QStringLiteral("B02"));
    // Takes the current row. The choice carries that row's number, account and currency.
    picker.chooseCurrent();
    ASSERT_TRUE(picker.choice().has_value());
    EXPECT_EQ(picker.choice()->number, QStringLiteral("B02"));
    EXPECT_EQ(picker.choice()->account, QStringLiteral("001-23"));
    EXPECT_EQ(picker.choice()->currency, QStringLiteral("NTD"));

    // A double click on an empty list and leaving without choosing must both end the modal pick
    // with no value.
    for (const bool emptyList : {true, false}) {
        SCOPED_TRACE(emptyList ? "an empty list double-clicked" : "left");
        qtest::onDialog<BankAccountPicker>(*script, [emptyList](BankAccountPicker &p) {
            if (emptyList) {
                p.search(QStringLiteral("none"));
                p.chooseCurrent();
            } else {
                p.search(QString());
                p.leave();
            }
            return 0;
        });
        EXPECT_FALSE(BankAccountPicker::pick(nullptr).has_value());
    }
}

// The picker opens on the company's accounts; the user takes one by "選取",
// by a double click or by Enter on its row, with the mouse and the keys.
TEST_P(CashierTest, PickerChoosesByButtonDoubleClickOrEnter)
{
    storeBank(QStringLiteral("B01"), QStringLiteral("第一銀行"));
    storeBank(QStringLiteral("B02"), QStringLiteral("台灣銀行"));
    storeBank(QStringLiteral("B03"), QStringLiteral("土地銀行"));
    // The three ways a user can take the highlighted account.
    enum class Way { Button, DoubleClick, Enter };
    const struct {
        const char *name;
        Way way;
        int row;
        const char *number;
    } cases[] = {
        {"選取", Way::Button, 2, "B02"}, {"double click", Way::DoubleClick, 3, "B03"}, {"Enter", Way::Enter, 1, "B01"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        qtest::onDialog<BankAccountPicker>(*script, [&c](BankAccountPicker &p) {
            p.show();
            QApplication::setActiveWindow(&p);
            // Rows are counted from 1, so row 2 is B02 in the B01, B02, B03 order. The double
            // click below uses row - 1 as the model index.
            qtest::clickRow(p.grid(), c.row);
            switch (c.way) {
            case Way::Button:
                QTest::mouseClick(p.chooseButton(), Qt::LeftButton);
                break;
            case Way::DoubleClick: {
                // Double-clicks the centre of the row's second column, in viewport coordinates.
                const QPoint at = p.grid()->visualRect(p.grid()->model()->index(c.row - 1, 1)).center();
                QTest::mouseDClick(p.grid()->viewport(), Qt::LeftButton, {}, at);
                break;
            }
            case Way::Enter:
                QTest::keyClick(p.grid(), Qt::Key_Return);
                break;
            }
            return 0;
        });
        const auto chosen = BankAccountPicker::pick(nullptr);
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(chosen->number, QString::fromLatin1(c.number));
    }
}

// Registers every TEST_P in this file once per database engine.
QUELT_INSTANTIATE_ENGINES(CashierTest);

} // namespace
