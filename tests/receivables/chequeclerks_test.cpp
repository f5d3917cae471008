// Two clerks on one cheque at once, on both engines: both pick it into a
// batch (or one edits it while the other processes it) and save at the same
// moment; the cheque moves once, the other clerk is told its state, and the
// bank holds exactly the money moved. A batch cut after its first writes
// leaves nothing.

#include <gtest/gtest.h>

#include <array>

#include "receivables/cashiercurrencies.h"
#include "receivables/chequerules.h"
#include "support/sessiontest.h"
#include "support/twoclerks.h"

namespace ch = quelt::cheque;

namespace {

// Runs two clerks against one stored cheque, each on its own connection, and then reads the tables
// back to see what was written. Each clerk builds a batch header, picks the offered lines with the
// same query the picker uses, and posts them. SetUp stores the company, the currencies, bank B01,
// drawee bank 0040 and customer C01, which are the rows the cheque and the header refer to. The
// helpers keep no state of their own, and every check reads che, che_det, che_dep and cash_op
// through the test session. The cut-batch test makes cash_op writes fail, then lifts that before
// its checks so that the retry at its end can post.
const QString kComp = QStringLiteral("測試公司");
const QString kCheque = QStringLiteral("S1");

class ChequeClerksTest : public qtest::SessionTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        storeCompany(kComp);
        qtest::storeCashierCurrencies(db(), kComp);
        // B01's name and account match the header that batch() builds, so postBatch sees the
        // header and the bank row agree.
        exec(QStringLiteral("insert into bank (comp, bank_no, bank_name, bank_acc, bank_cur) values (?, 'B01', "
                            "'銀行B01', '001-23', 'NT$')"),
             {kComp});
        exec(QStringLiteral("insert into not_bank (not_no, not_name, not_type) values ('0040', '臺灣銀行', '本國銀行')"));
        exec(QStringLiteral("insert into custom (comp, cus_type, cus_no, cus_name, cus_fname) values (?, 'C', 'C01', "
                            "'甲', '甲公司')"),
             {kComp});
    }

    // Builds the same unsaved receivable every time, so an edit built from it differs from the
    // stored cheque only where a test changes it. The expected date comes from the due date
    // through expectedDate rather than being typed in.
    static ch::Cheque receivedCheque(const QString &status)
    {
        ch::Cheque c;
        c.comp = kComp;
        c.kind = ch::kReceivable;
        c.number = kCheque;
        c.form = QStringLiteral("自支票");
        c.received = QStringLiteral("2026/12/10");
        c.party = QStringLiteral("C01");
        c.partyName = QStringLiteral("甲");
        c.currency = QStringLiteral("NT$");
        c.amount = 100;
        c.due = QStringLiteral("2026/12/31");
        c.expected = ch::expectedDate(c.due);
        c.draweeBank = QStringLiteral("0040");
        c.status = status;
        c.statusDate = c.received;
        c.user = QStringLiteral("管理者");
        c.enteredOn = c.received;
        return c;
    }
    /// A received cheque of 100 in `status`, deposited with B01.
    QString store(const QString &status)
    {
        ch::Cheque c = receivedCheque(status);
        EXPECT_TRUE(ch::saveCheque(db(), c).ok());
        // The save sets no collecting bank, so B01 is written straight into ch_cbid. A batch on
        // B01 from 託收 offers only cheques whose collecting bank is B01.
        exec(QStringLiteral("update che set ch_cbid = 'B01' where comp = ? and ch_no2 = ?"), {kComp, c.managementNumber});
        // saveCheque has filled in managementNumber by this point, since the update just above
        // finds the row by it.
        return c.managementNumber;
    }
    // The second field, the batch number, is left empty because postBatch assigns it. 2026/12/20
    // is the processing date, and the later 2026/12/21 is the date the bank movement carries.
    static ch::BatchHeader batch(const QString &operation, const QString &from)
    {
        return {kComp,
                {},
                QStringLiteral("2026/12/20"),
                ch::kReceivable,
                QStringLiteral("B01"),
                QStringLiteral("銀行B01"),
                QStringLiteral("001-23"),
                QStringLiteral("NT$"),
                from,
                operation,
                QStringLiteral("2026/12/21"),
                QStringLiteral("管理者")};
    }
    /// The lines a clerk picks from what the batch offers.
    static std::vector<ch::BatchLine> pick(qdb::Connection &connection, const ch::BatchHeader &header)
    {
        // Narrows the picker's own query to three columns by replacing its select *, so each line
        // holds the cheque number, management number and amount as offered at this moment. If the
        // query text held no select *, the replace would do nothing and columns 0 to 2 would be
        // other fields.
        QString sql;
        QVariantList params;
        ch::offeredChequesSql(header, {}, sql, params);
        std::vector<ch::BatchLine> lines;
        for (const QVariantList &row :
             connection.rows(sql.replace(QStringLiteral("select *"), QStringLiteral("select ch_no, ch_no2, ch_amou")),
                             params))
            lines.push_back({row.at(0).toString(), row.at(1).toString(), row.at(2).toDouble()});
        return lines;
    }
    // coalesce turns the sum over an empty cash_op into 0, so a case with no bank movement
    // compares equal to 0 rather than to null.
    double bankMoney() { return scalar(QStringLiteral("select coalesce(sum(cop_lamou), 0) from cash_op")).toDouble(); }
};

// Both clerks pick the cheque deposited for collection; one cashes it and
// the other cashes it too or returns it. It moves once.
TEST_P(ChequeClerksTest, AChequeMovesOnceAndTheOtherClerkIsToldItsState)
{
    struct Case {
        const char *name, *first, *second;
    } cases[] = {{"both cash", "兌現", "兌現"}, {"cash and return", "兌現", "退票"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All four tables are emptied for each case, so S1 is stored afresh in 託收 and nothing from
        // the previous case's batch is counted.
        for (const char *table : {"che", "che_det", "che_dep", "cash_op"})
            exec(QStringLiteral("delete from ") + QLatin1String(table));
        store(QStringLiteral("託收"));
        // operations[i] is what clerk i posts. In the second case the clerks want different moves,
        // so the winner decides both the final status and whether any money reached the bank.
        std::array<QString, 2> operations{QString::fromUtf8(c.first), QString::fromUtf8(c.second)};
        std::array<quelt::Result, 2> outcomes;
        // bothLoaded is called after this clerk's pick and before its post, so the lines it posts
        // were read before the clerks meet. A failed ASSERT inside the lambda returns from the
        // lambda only.
        qtest::twoClerksAtOnce(*m_db, [&](qdb::Connection &mine, int clerk, const std::function<void()> &bothLoaded) {
            ch::BatchHeader header = batch(operations[clerk], QStringLiteral("託收"));
            const std::vector<ch::BatchLine> lines = pick(mine, header);
            ASSERT_EQ(lines.size(), 1u);
            bothLoaded();
            outcomes[clerk] = ch::postBatch(mine, header, lines);
        });
        // Exactly one post may succeed. Both messages are printed to show why when that does not
        // hold.
        ASSERT_NE(outcomes[0].ok(), outcomes[1].ok()) << outcomes[0].message().toStdString() << " / "
                                                      << outcomes[1].message().toStdString();
        const int winner = outcomes[0].ok() ? 0 : 1;
        // The loser is told the cheque's new status. For example, when the return wins, the
        // message ends in S1（退票）.
        EXPECT_EQ(outcomes[1 - winner].message(), QStringLiteral("下列票據已不在原始狀態、幣別或銀行，請重新選取：S1（")
                                                      + operations[winner] + QStringLiteral("）"));
        EXPECT_EQ(scalar(QStringLiteral("select ch_stat from che")).toString(), operations[winner]);
        // One batch header and one processing line show that the loser wrote nothing. A win by
        // cashing moves 100 into the bank, and a win by return moves none.
        EXPECT_EQ(count(QStringLiteral("select count(*) from che_dep")), 1);
        EXPECT_EQ(count(QStringLiteral("select count(*) from che_det where det_pro = ?"), {ch::kProcessing}), 1);
        EXPECT_DOUBLE_EQ(bankMoney(), operations[winner] == QStringLiteral("兌現") ? 100 : 0);
    }
}

// One clerk edits a cheque while the other deposits it for collection: the
// edit never puts the cheque back to its old state.
TEST_P(ChequeClerksTest, AnEditNeverUndoesABatchPostedMeanwhile)
{
    // The cheque starts in 未處理 so that clerk 1's collection batch offers it, while clerk 0 changes
    // only the due date.
    const QString managementNumber = store(QStringLiteral("未處理"));
    std::array<quelt::Result, 2> outcomes;
    qtest::twoClerksAtOnce(*m_db, [&](qdb::Connection &mine, int clerk, const std::function<void()> &bothLoaded) {
        if (clerk == 0) {
            ch::Cheque edited = receivedCheque(QStringLiteral("未處理"));
            edited.managementNumber = managementNumber;
            edited.due = QStringLiteral("2027/01/05");
            bothLoaded();
            outcomes[clerk] = ch::saveCheque(mine, edited);
            return;
        }
        ch::BatchHeader header = batch(QStringLiteral("託收"), QStringLiteral("未處理"));
        const std::vector<ch::BatchLine> lines = pick(mine, header);
        ASSERT_EQ(lines.size(), 1u);
        bothLoaded();
        outcomes[clerk] = ch::postBatch(mine, header, lines);
    });
    // The deposit always succeeds. The edit either went first and was saved, or came after and was
    // refused as touched. Either way the status is 託收, the bank stays B01, and che_det holds the
    // registration line plus one processing line.
    EXPECT_TRUE(outcomes[1].ok()) << outcomes[1].message().toStdString();
    if (!outcomes[0].ok()) {
        EXPECT_EQ(outcomes[0].message(), QStringLiteral("票據已有異動歷史，不得更動！"));
    }
    EXPECT_EQ(scalar(QStringLiteral("select ch_stat from che")).toString(), QStringLiteral("託收"));
    EXPECT_EQ(scalar(QStringLiteral("select ch_cbid from che")).toString(), QStringLiteral("B01"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from che_det")), 2);
}

// A cashing batch cut after its header, line and cheque are written (the
// bank movement fails) leaves none of them.
TEST_P(ChequeClerksTest, ABatchCutAfterItsFirstWritesLeavesNothing)
{
    const QString managementNumber = store(QStringLiteral("託收"));
    // Every write to cash_op fails from here on, so the cashing batch breaks only after its
    // header, line and cheque update. Writes are accepted again before the checks so the retry at
    // the end can write.
    qtest::refuseWrites(db(), QStringLiteral("cash_op"));
    ch::BatchHeader header = batch(QStringLiteral("兌現"), QStringLiteral("託收"));
    const quelt::Result cut = ch::postBatch(db(), header, {{kCheque, managementNumber, 100}});
    qtest::acceptWrites(db(), QStringLiteral("cash_op"));
    EXPECT_FALSE(cut.ok());
    EXPECT_TRUE(cut.message().contains(QStringLiteral("forced failure"))) << cut.message().toStdString();
    // None of the earlier writes survives: there is no header, only the registration line remains,
    // the status is still 託收 and no money has moved.
    EXPECT_EQ(count(QStringLiteral("select count(*) from che_dep")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from che_det")), 1);
    EXPECT_EQ(scalar(QStringLiteral("select ch_stat from che")).toString(), QStringLiteral("託收"));
    EXPECT_DOUBLE_EQ(bankMoney(), 0);
    // The same header and line post again and move 100, which shows the failed attempt left
    // nothing behind that blocks it.
    ASSERT_TRUE(ch::postBatch(db(), header, {{kCheque, managementNumber, 100}}).ok());
    EXPECT_DOUBLE_EQ(bankMoney(), 100);
}

// Runs each test of this fixture once for every engine the macro instantiates.
QUELT_INSTANTIATE_ENGINES(ChequeClerksTest);

} // namespace
