// Two clerks on one bank operation or petty-cash row at once, on both
// engines: one changes it while the other deletes or approves it, both
// having read it before either saves. A change never lands on a row that is
// gone or approved, a deposit never leaves its petty-cash mirror behind,
// and the cash moved equals what the rows say.

#include <gtest/gtest.h>

#include <array>

#include "receivables/cashbook.h"
#include "receivables/cashiercurrencies.h"
#include "support/sessiontest.h"
#include "support/twoclerks.h"

namespace cb = quelt::cashbook;

namespace {

// Runs two clerks against one bank deposit or one petty-cash payment on each engine (the test is
// instantiated per engine at the end). The fixture stores a company, its cashier currencies and
// one NT$ account B01. Each test first stores the row through the real save. twoClerksAtOnce then
// gives each clerk its own connection, and each copies the stored row and edits the copy. Both
// wait at bothLoaded before clerk 0 saves and clerk 1 deletes or approves. The checks then require
// that the delete or approval succeeded, that a failed save carries the matching refusal, and that
// the stored sums fit whichever write won.
const QString kComp = QStringLiteral("測試公司");
const QString kDay = QStringLiteral("2024/05/17");

/// What the other clerk does while the first changes the row.
enum class Meanwhile { Delete, Approve };

class CashbookClerksTest : public qtest::SessionTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        storeCompany(kComp);
        qtest::storeCashierCurrencies(db(), kComp);
        exec(QStringLiteral("insert into bank (comp, bank_no, bank_name, bank_acc, bank_cur) values (?, 'B01', "
                            "'第一銀行', '001-23', 'NT$')"),
             {kComp});
    }
    // Fills only the first leg of the operation, on account B01, at rate 1. The tests start from
    // 300 and change it to 400.
    static cb::BankOperation deposit(double amount)
    {
        cb::BankOperation op;
        op.comp = kComp;
        op.kind = cb::kDeposit;
        op.date = kDay;
        op.first.bank = QStringLiteral("B01");
        op.first.bankName = QStringLiteral("第一銀行");
        op.first.amount = amount;
        op.first.rate = 1;
        return op;
    }
    // Builds a petty-cash payment. Its money is stored negated, so the 100 it starts from reads
    // back as -100 in cash_lamou.
    static cb::PettyEntry payment(double money)
    {
        cb::PettyEntry entry;
        entry.comp = kComp;
        entry.date = kDay;
        entry.kind = cb::kPayment;
        entry.number = QStringLiteral("P113051701"); // as the window fixes it when the row starts
        entry.money = money;
        return entry;
    }
    /// The refusal the changing clerk may get when the other went first.
    static QString refusalOf(Meanwhile meanwhile)
    {
        // Compared word for word with the failed save's message, so this text has to match the
        // refusal exactly.
        return meanwhile == Meanwhile::Delete ? QStringLiteral("資料已被其他使用者刪除，請重新查詢！")
                                              : QStringLiteral("已審核不可以存檔!");
    }
    // Both tests loop over these two cases inside one parameterised run, and the name goes into
    // SCOPED_TRACE so a failure shows which case it was.
    static constexpr std::array<std::pair<const char *, Meanwhile>, 2> kCases{
        {{"deleted meanwhile", Meanwhile::Delete}, {"approved meanwhile", Meanwhile::Approve}}};
};

TEST_P(CashbookClerksTest, ADepositChangedWhileAnotherClerkDeletesOrApprovesIt)
{
    for (const auto &[name, meanwhile] : kCases) {
        SCOPED_TRACE(name);
        // Both tables are emptied because the previous case's deposit and its petty-cash mirror
        // are still stored.
        exec(QStringLiteral("delete from cash_op"));
        exec(QStringLiteral("delete from cash"));
        cb::BankOperation stored = deposit(300);
        ASSERT_TRUE(cb::saveBankOperation(db(), stored, QStringLiteral("tester"), kDay).ok());
        // Giving the copy its stored row id and the 300 already moved makes it look like a row
        // read back from the store. Each clerk then changes or removes that row rather than adding
        // a new one.
        stored.first.row = scalar(QStringLiteral("select qrowid from cash_op")).toLongLong();
        stored.first.storedMovement = 300;
        std::array<quelt::Result, 2> outcomes;
        qtest::twoClerksAtOnce(*m_db, [&](qdb::Connection &mine, int clerk, const std::function<void()> &bothLoaded) {
            cb::BankOperation op = stored;
            op.first.amount = 400;
            // Neither clerk passes this point until both have built their copy, so both act on
            // what they read before either saved.
            bothLoaded();
            if (clerk == 0)
                outcomes[0] = cb::saveBankOperation(mine, op, QStringLiteral("tester"), kDay);
            else if (meanwhile == Meanwhile::Delete)
                outcomes[1] = cb::deleteBankOperation(mine, kComp, op.kind, op.number, op.first.row);
            else
                outcomes[1] = cb::setBankApproval(mine, op, QStringLiteral("tester"), kDay);
        });
        // The delete or approval is expected to succeed in every order. Only the save may lose,
        // and then only with the refusal checked next.
        EXPECT_TRUE(outcomes[1].ok()) << outcomes[1].message().toStdString();
        if (!outcomes[0].ok()) {
            EXPECT_EQ(outcomes[0].message(), refusalOf(meanwhile));
        }
        // Deposit rows sum positive in cash_op and their mirrors sum negative in cash, so the
        // total is zero whichever write won. A saved change gives 400 and -400, and a delete that
        // went first leaves 0 and 0.
        const double bank = scalar(QStringLiteral("select coalesce(sum(cop_lamou), 0) from cash_op")).toDouble();
        const double petty = scalar(QStringLiteral("select coalesce(sum(cash_lamou), 0) from cash")).toDouble();
        EXPECT_DOUBLE_EQ(bank + petty, 0) << "the mirror follows the bank row";
        EXPECT_EQ(count(QStringLiteral("select count(*) from cash")),
                  count(QStringLiteral("select count(*) from cash_op")));
        // Approval keeps the row, so the amount shows who won: 400 if the save landed before the
        // approval, 300 if the approval refused it.
        if (meanwhile == Meanwhile::Approve) {
            EXPECT_DOUBLE_EQ(bank, outcomes[0].ok() ? 400 : 300);
        }
    }
}

TEST_P(CashbookClerksTest, APettyCashRowChangedWhileAnotherClerkDeletesOrApprovesIt)
{
    for (const auto &[name, meanwhile] : kCases) {
        SCOPED_TRACE(name);
        exec(QStringLiteral("delete from cash"));
        cb::PettyEntry stored = payment(100);
        ASSERT_TRUE(cb::savePettyEntry(db(), stored, QStringLiteral("tester"), kDay).ok());
        // Marks the copy as already stored under its number, so the clerks' save and delete
        // address that stored row.
        stored.storedNumber = stored.number;
        std::array<quelt::Result, 2> outcomes;
        qtest::twoClerksAtOnce(*m_db, [&](qdb::Connection &mine, int clerk, const std::function<void()> &bothLoaded) {
            cb::PettyEntry entry = stored;
            entry.money = 250;
            bothLoaded();
            if (clerk == 0)
                outcomes[0] = cb::savePettyEntry(mine, entry, QStringLiteral("tester"), kDay);
            else if (meanwhile == Meanwhile::Delete)
                outcomes[1] = cb::deletePettyEntry(mine, kComp, entry.storedNumber);
            else
                outcomes[1] = cb::setPettyApproval(mine, entry, QStringLiteral("tester"), kDay);
        });
        EXPECT_TRUE(outcomes[1].ok()) << outcomes[1].message().toStdString();
        if (!outcomes[0].ok()) {
            EXPECT_EQ(outcomes[0].message(), refusalOf(meanwhile));
        }
        const double cash = scalar(QStringLiteral("select coalesce(sum(cash_lamou), 0) from cash")).toDouble();
        if (meanwhile == Meanwhile::Delete) {
            EXPECT_EQ(count(QStringLiteral("select count(*) from cash")), 0);
        } else {
            // Payments are stored negated: 250 after a successful change, or the untouched 100
            // when the approval came first.
            EXPECT_DOUBLE_EQ(cash, outcomes[0].ok() ? -250 : -100);
        }
    }
}

// Approving or deleting a row another clerk deleted is refused, not told
// as done.
TEST_P(CashbookClerksTest, ARowGoneMeanwhileIsNamedAsGone)
{
    cb::PettyEntry stored = payment(100);
    ASSERT_TRUE(cb::savePettyEntry(db(), stored, QStringLiteral("tester"), kDay).ok());
    stored.storedNumber = stored.number;
    // A second connection deletes the row and commits, so the first connection still holds the row
    // as read when it approves and deletes.
    std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
    ASSERT_TRUE(cb::deletePettyEntry(*other, kComp, stored.number).ok());
    const QString gone = QStringLiteral("資料已被其他使用者刪除，請重新查詢！");
    EXPECT_EQ(cb::setPettyApproval(db(), stored, QStringLiteral("tester"), kDay).message(), gone);
    EXPECT_EQ(cb::deletePettyEntry(db(), kComp, stored.number).message(), gone);
    cb::BankOperation none = deposit(300);
    // This test stores no bank operation, so no cash_op row can have this id and the approval
    // finds nothing.
    none.first.row = 4711;
    EXPECT_EQ(cb::setBankApproval(db(), none, QStringLiteral("tester"), kDay).message(), gone);
}

// Registers every TEST_P above once per database engine.
QUELT_INSTANTIATE_ENGINES(CashbookClerksTest);

} // namespace
