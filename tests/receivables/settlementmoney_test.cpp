// The money of a settlement without its window, on both engines: cheques and
// remittances with their totals, the bank taken into a remittance, the
// cheque handed to printing, new over-payments and advance money taken up
// (order deposits and earlier over-payments), what the save writes of them,
// the limit of 99 rows and the guarded delete.

#include "common/globals.h"
#include "receivables/settlementsession.h"
#include "support/sessiontest.h"

#include <gtest/gtest.h>

using namespace quelt;

namespace {

// Turns a UTF-8 literal into a QString, so that the Chinese kinds, sides, names and messages
// compare equal to what the session returns.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// The company the fixture logs into and stores every party and row under; the queries of the tests
// filter on it.
const QString kComp = QStringLiteral("測試公司");

// Each TEST_P below runs once for each engine that QUELT_INSTANTIATE_ENGINES registers at the end
// of the file, on a session logged in by SetUp.
class SettlementMoneyTest : public qtest::SessionTest {
protected:
    // The base SetUp runs first, then the log-in, then the stored company, and only then the
    // parties. C001 is the party start() picks for the "應收" side and S001 for any side where
    // payable() holds. Cheques take the full name (甲商行) and advance-money rows take the short name
    // (甲商).
    void SetUp() override
    {
        SessionTest::SetUp();
        logInToTrade(kComp, QStringLiteral("W1"));
        storeCompany(kComp);
        qtest::Party::customer(QStringLiteral("C001")).name(S("甲商")).fullName(S("甲商行")).store(db(), kComp);
        qtest::Party::supplier(QStringLiteral("S001")).name(S("乙廠")).fullName(S("乙廠公司")).store(db(), kComp);
    }

    // Stores a document dated 2024/05/01 with the given total. By default it is a "銷貨" of customer
    // C001, so load({}) in settleAndSave finds it among the party's open documents.
    void sale(const QString &number, double amount, const char *kind = "銷貨", const QString &party = "C001")
    {
        qtest::Document(S(kind), number)
            .date(QStringLiteral("2024/05/01"))
            .party(party)
            .totals(amount, 0)
            .store(db(), kComp);
    }
    /// A deposit as the order editor leaves it in the advance-money ledger.
    void deposit(const QString &order, double amount, const QString &date = QStringLiteral("2024/05/02"))
    {
        // Both acct_over and acct_tover1 hold the amount. The row carries iptype 'C' and currency
        // NT$, which are the keys offered() passes to advanceMoney. It has no acct_no, so it
        // belongs to no settlement.
        exec(QStringLiteral("insert into acct_over (comp, rec_no, stock_type, acct_ip, acct_name, acct_cuery, "
                            "acct_cuery1, acct_date, acct_over, acct_tover1, acct_memo, acct_iptype, rec_type, "
                            "acct_type, acct_no) values (?, ?, ?, 'C001', ?, 'NT$', 1, ?, ?, ?, ?, 'C', ?, ?, '')"),
             {kComp, order, S("訂購"), S("甲商"), date, amount, amount, S("訂金"), S("溢收"), S("應收")});
    }
    /// A new settlement of the side's party, dated 2024/05/10.
    std::unique_ptr<SettlementSession> start(const char *side = "應收")
    {
        // The steps use EXPECT, not ASSERT, so a failing step reports and the test goes on with
        // the session. openList runs before addNew. The party follows payable(), not the side
        // text.
        auto s = std::make_unique<SettlementSession>(db(), S(side));
        s->openList();
        EXPECT_TRUE(s->lastError().isEmpty()) << s->lastError().toStdString();
        EXPECT_TRUE(s->addNew());
        EXPECT_TRUE(s->setDate(QStringLiteral("2024/05/10")));
        EXPECT_TRUE(s->setParty(s->payable() ? QStringLiteral("S001") : QStringLiteral("C001")));
        return s;
    }
    // Puts the dataset into edit mode only when it is not already there, so several fields can be
    // set on one row before a single post.
    static void put(qdb::Dataset &ds, const char *field, const QVariant &value)
    {
        if (!ds.isEditing())
            ds.edit();
        ds.fieldByName(QLatin1String(field)).setValue(value);
    }
    // setText goes through the field's text conversion, as typing does. That is why the total test
    // can expect a typed 1000.4 to count as 1000.
    static void type(qdb::Dataset &ds, const char *field, const QString &typed)
    {
        if (!ds.isEditing())
            ds.edit();
        ds.fieldByName(QLatin1String(field)).setText(typed);
    }
    static double amount(SettlementSession &s, const char *field)
    {
        return s.header().fieldByName(QLatin1String(field)).asDouble();
    }
    // The amount is typed rather than put. The post completes the row, so the next addCheque
    // appends a row instead of reusing a blank one.
    static void addCheque(SettlementSession &s, const QString &number, const QString &money)
    {
        s.addCheque();
        put(s.cheques(), "acct_checkno", number);
        type(s.cheques(), "acct_checknum", money);
        s.cheques().post();
    }
    static void addOverPayment(SettlementSession &s, const QString &reference, double money)
    {
        s.addOverPayment();
        put(s.overPaid(), "rec_no", reference);
        put(s.overPaid(), "acct_over", money);
        s.overPaid().post();
    }
    /// Loads the party's open documents, allocates and saves.
    QString settleAndSave(SettlementSession &s)
    {
        EXPECT_TRUE(s.load({}));
        const Result allocated = s.allocate();
        EXPECT_TRUE(allocated) << allocated.message().toStdString();
        const SettlementSession::Saved saved = s.save();
        EXPECT_TRUE(saved.result) << saved.result.message().toStdString();
        return s.number();
    }
    // Empty bounds leave the date range open. Customer C001, type 'C' and NT$ match the rows that
    // deposit() and the saves write. On failure the test gets an empty list besides the failed
    // expectation.
    std::vector<AdvanceMoney> offered(const QString &from = {}, const QString &to = {})
    {
        const auto money =
            advanceMoney(db(), kComp, QStringLiteral("C001"), QStringLiteral("C"), QStringLiteral("NT$"), from, to);
        EXPECT_TRUE(money) << money.message().toStdString();
        return money ? *money : std::vector<AdvanceMoney>{};
    }
    // Dataset rows are read from 1 to recordCount, in list order.
    static QStringList values(qdb::Dataset &ds, const char *field)
    {
        QStringList out;
        for (int row = 1; row <= ds.recordCount(); ++row)
            out << ds.valueAt(row, QLatin1String(field)).toString();
        return out;
    }
};

TEST_P(SettlementMoneyTest, NewChequesAndRemittancesTakeTheHeaderAndTheSide)
{
    // The expected values for each side: the party's full name on the cheque and the bank kind a
    // new remittance takes.
    struct Case {
        const char *side, *party, *name, *bankKind;
    } cases[] = {{"應收", "C001", "甲商行", "存款"}, {"應付", "S001", "乙廠公司", "提款"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.side);
        auto s = start(c.side);
        s->addCheque();
        const qdb::Dataset &cheque = s->cheques();
        EXPECT_EQ(cheque.fieldByName(QStringLiteral("acct_checktype")).asString(), S(c.side));
        // The cheque date is 2024/05/17, not the settlement's 2024/05/10. Only addRemittance,
        // below, takes the settlement date.
        EXPECT_EQ(cheque.fieldByName(QStringLiteral("acct_checkdate")).asString(), QStringLiteral("2024/05/17"));
        EXPECT_EQ(cheque.fieldByName(QStringLiteral("acct_name")).asString(), S(c.name));
        EXPECT_EQ(cheque.fieldByName(QStringLiteral("acct_ip")).asString(), QLatin1String(c.party));
        EXPECT_EQ(cheque.fieldByName(QStringLiteral("acct_no")).asString(), s->number());
        s->addRemittance();
        EXPECT_EQ(s->remittances().fieldByName(QStringLiteral("acct_banktype")).asString(), S(c.bankKind));
        EXPECT_EQ(s->remittances().fieldByName(QStringLiteral("acct_bankdate")).asString(),
                  QStringLiteral("2024/05/10"))
            << "the button dates it on the settlement";
        put(s->remittances(), "acct_bankno", QStringLiteral("B1"));
        put(s->remittances(), "acct_banknum", 10.0);
        s->remittances().post();
        // The dataset's own append skips addRemittance, so the row falls back to the 2024/05/17
        // default. The posted B1 row remains as well, giving two rows.
        s->remittances().append(); // the grid's own append
        EXPECT_EQ(s->remittances().fieldByName(QStringLiteral("acct_bankdate")).asString(),
                  QStringLiteral("2024/05/17"));
        EXPECT_EQ(s->remittances().recordCount(), 2);
    }
}

TEST_P(SettlementMoneyTest, ANewRowReplacesABlankOrZeroCurrentRow)
{
    struct Case {
        const char *what;
        const char *number;
        double money;
        int rowsAfterAdd;
    } cases[] = {{"no number", "", 100, 1}, {"amount 0", "CH1", 0, 1}, {"complete", "CH1", 100, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto s = start();
        s->addCheque();
        put(s->cheques(), "acct_checkno", QLatin1String(c.number));
        put(s->cheques(), "acct_checknum", c.money);
        s->cheques().post();
        s->addCheque();
        EXPECT_EQ(s->cheques().recordCount(), c.rowsAfterAdd);
        // The remittance list is empty here, so the dataset's append creates the row that
        // addRemittance then judges.
        s->remittances().append();
        put(s->remittances(), "acct_bankno", QLatin1String(c.number));
        put(s->remittances(), "acct_banknum", c.money);
        s->remittances().post();
        s->addRemittance();
        EXPECT_EQ(s->remittances().recordCount(), c.rowsAfterAdd);
        addOverPayment(*s, QLatin1String(c.number), c.money);
        s->addOverPayment();
        EXPECT_EQ(s->overPaid().recordCount(), c.rowsAfterAdd);
    }
}

TEST_P(SettlementMoneyTest, TotalsFollowTheRowsAndTheSettlementAmountFollowsTheTotals)
{
    auto s = start();
    // Expected totals: cash 200 + cheques 1000 (typed 1000.4) + 2500 + 0 + remittance 300 = 4000.
    // The remittance row is not posted before the total, yet it still counts.
    type(s->header(), "acct_cash", QStringLiteral("200"));
    addCheque(*s, QStringLiteral("CH1"), QStringLiteral("1000.4"));
    addCheque(*s, QStringLiteral("CH2"), QStringLiteral("2500"));
    addCheque(*s, QStringLiteral("CH3"), QStringLiteral("0"));
    s->addRemittance();
    put(s->remittances(), "acct_bankno", QStringLiteral("B1"));
    type(s->remittances(), "acct_banknum", QStringLiteral("300"));
    s->totalChequesAndRemittances();
    EXPECT_EQ(values(s->cheques(), "acct_checkno"), (QStringList{"CH1", "CH2"})) << "the cheque of 0 goes";
    EXPECT_DOUBLE_EQ(amount(*s, "acct_checknum"), 3500) << "typed amounts are rounded";
    EXPECT_DOUBLE_EQ(amount(*s, "acct_bank"), 300);
    EXPECT_DOUBLE_EQ(amount(*s, "acct_money"), 4000);

    // Removing CH1 re-totals with no explicit call: cheques 2500 and money 200 + 2500 + 300 =
    // 3000. Removing the remittance then gives 200 + 2500 = 2700.
    s->cheques().first();
    s->removeCheque();
    EXPECT_DOUBLE_EQ(amount(*s, "acct_checknum"), 2500);
    EXPECT_DOUBLE_EQ(amount(*s, "acct_money"), 3000);
    s->removeRemittance();
    EXPECT_DOUBLE_EQ(amount(*s, "acct_bank"), 0);
    EXPECT_DOUBLE_EQ(amount(*s, "acct_money"), 2700);
}

TEST_P(SettlementMoneyTest, ABankFillsTheCurrentRemittanceOrANewOne)
{
    auto s = start();
    s->takeBank(QStringLiteral("B01"), QStringLiteral("1102001"), S("第一銀行"));
    ASSERT_EQ(s->remittances().recordCount(), 1) << "an empty list gets a row";
    EXPECT_EQ(s->remittances().fieldByName(QStringLiteral("acct_bankno")).asString(), QStringLiteral("B01"));
    EXPECT_EQ(s->remittances().fieldByName(QStringLiteral("acct_acctno")).asString(), QStringLiteral("1102001"));
    EXPECT_EQ(s->remittances().fieldByName(QStringLiteral("acct_bankmeno")).asString(), S("第一銀行"));
    put(s->remittances(), "acct_banknum", 50.0);
    s->remittances().post();
    // Even though the current row holds an amount, the second bank overwrites it instead of adding
    // a row, so only B02 is left.
    s->takeBank(QStringLiteral("B02"), QStringLiteral("1102002"), S("第二銀行"));
    EXPECT_EQ(values(s->remittances(), "acct_bankno"), QStringList{"B02"});
}

TEST_P(SettlementMoneyTest, PrintingTakesTheCurrentCheque)
{
    auto s = start();
    EXPECT_FALSE(s->currentCheque()) << "without cheques nothing is printed";
    addCheque(*s, QStringLiteral("CH1"), QStringLiteral("1000"));
    // After the second add the current row is CH2. Its date is changed before printing to show
    // that the print takes the row's own date, the party's full name and the amount as text.
    addCheque(*s, QStringLiteral("CH2"), QStringLiteral("2500"));
    put(s->cheques(), "acct_checkdate", QStringLiteral("2024/06/30"));
    s->cheques().post();
    const auto cheque = s->currentCheque();
    ASSERT_TRUE(cheque);
    EXPECT_EQ(cheque->payee, S("甲商行"));
    EXPECT_EQ(cheque->amount, QStringLiteral("2500"));
    EXPECT_EQ(cheque->date, QStringLiteral("2024/06/30"));
}

TEST_P(SettlementMoneyTest, AnOrderDepositIsTakenUpInTwoStepsUntilNoneIsLeft)
{
    // A deposit of 500 against sales of 300 and 200. The first settlement takes up 300 and the
    // second the 200 left, after which nothing is offered.
    deposit(QStringLiteral("O1130502001"), 500);
    sale(QStringLiteral("R1130501001"), 300);
    sale(QStringLiteral("R1130501002"), 200);

    auto first = start();
    std::vector<AdvanceMoney> money = offered();
    ASSERT_EQ(money.size(), 1u);
    EXPECT_DOUBLE_EQ(money[0].left, 500);
    first->takeUp(money);
    // A taken-up row stores the amount in acct_tover1 as a negative, while a new over-payment (see
    // the next test) stores it as a positive. Editing acct_tover updates the row at once, but the
    // header's acct_tover waits for totalAdvanceMoney.
    EXPECT_DOUBLE_EQ(first->takenUp().fieldByName(QStringLiteral("acct_tover1")).asDouble(), -500);
    put(first->takenUp(), "acct_tover", 300.0); // lowered by hand
    EXPECT_DOUBLE_EQ(first->takenUp().fieldByName(QStringLiteral("acct_tover1")).asDouble(), -300);
    EXPECT_DOUBLE_EQ(amount(*first, "acct_tover"), 500) << "the header follows at the next total";
    first->totalAdvanceMoney();
    EXPECT_DOUBLE_EQ(amount(*first, "acct_tover"), 300);
    // With no cash, cheques or remittances, the settlement amount is just the 300 taken up.
    EXPECT_DOUBLE_EQ(amount(*first, "acct_money"), 300);
    const QString firstNumber = settleAndSave(*first);
    EXPECT_EQ(values(first->takenUp(), "sn"), QStringList{"01"});
    EXPECT_EQ(values(first->takenUp(), "acct_name"), QStringList{S("甲商")});
    EXPECT_EQ(values(first->takenUp(), "rec_type"), QStringList{S("取用溢收")});

    money = offered();
    ASSERT_EQ(money.size(), 1u);
    EXPECT_EQ(money[0].reference, QStringLiteral("O1130502001"));
    // The offer keeps the deposit's reference and its full 500 received; left is 500 − 300 = 200.
    EXPECT_DOUBLE_EQ(money[0].received, 500);
    EXPECT_DOUBLE_EQ(money[0].left, 200);

    auto second = start();
    second->takeUp(money);
    EXPECT_DOUBLE_EQ(amount(*second, "acct_money"), 200);
    settleAndSave(*second);
    EXPECT_TRUE(offered().empty()) << "nothing left to offer";
    // The second save leaves the first settlement's take-up row of −300 in place.
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from acct_over where acct_no = ? and acct_tover1 = -300"), {firstNumber}),
        1);
}

TEST_P(SettlementMoneyTest, ANewOverPaymentIsOfferedToLaterSettlements)
{
    sale(QStringLiteral("R1130501001"), 1000);
    auto s = start();
    // Cash 1200 less the new over-payment of 200 gives a settlement amount of 1000, which matches
    // the sale. acct_re shows the full 1000 allocated after the save.
    type(s->header(), "acct_cash", QStringLiteral("1200"));
    addOverPayment(*s, QStringLiteral("P1"), 200);
    EXPECT_DOUBLE_EQ(s->overPaid().fieldByName(QStringLiteral("acct_tover1")).asDouble(), 200);
    s->totalAdvanceMoney();
    EXPECT_DOUBLE_EQ(amount(*s, "acct_money"), 1000);
    const QString number = settleAndSave(*s);
    EXPECT_DOUBLE_EQ(amount(*s, "acct_re"), 1000);
    // The saved over-payment row gets sn 01, the party's short name, rec_type 溢收 and type C. Its
    // date is 2024/05/17, not the settlement's 2024/05/10.
    EXPECT_EQ(db().rows(QStringLiteral("select sn, acct_name, rec_type, acct_iptype, acct_date from acct_over "
                                       "where comp = ? and acct_no = ? and acct_type = ?"),
                        {kComp, number, S("應收")}),
              (std::vector<QVariantList>{{"01", S("甲商"), S("溢收"), "C", "2024/05/17"}}));
    const std::vector<AdvanceMoney> money = offered();
    ASSERT_EQ(money.size(), 1u);
    EXPECT_EQ(money[0].reference, QStringLiteral("P1"));
    EXPECT_DOUBLE_EQ(money[0].left, 200);
}

TEST_P(SettlementMoneyTest, TheDateRangeCountsOnlyTheRowsWithinIt)
{
    deposit(QStringLiteral("O1"), 500, QStringLiteral("2024/05/02"));
    // A take-up of 300 dated 2024/05/20 against deposit O1, as a saved settlement would write it.
    exec(QStringLiteral("insert into acct_over (comp, rec_no, acct_ip, acct_cuery, acct_date, acct_over, acct_tover, "
                        "acct_tover1, acct_iptype, rec_type, acct_type, acct_no) values (?, 'O1', 'C001', 'NT$', "
                        "'2024/05/20', 0, 300, -300, 'C', ?, ?, 'R1130520001')"),
         {kComp, S("取用溢收"), S("應收")});
    struct Case {
        const char *from, *to;
        double left;
    } cases[] = {{"", "", 200}, {"", "2024/05/19", 500}, {"2024/05/01", "2024/05/31", 200}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.from) + ".." + c.to);
        const auto money = offered(QLatin1String(c.from), QLatin1String(c.to));
        ASSERT_EQ(money.size(), 1u);
        EXPECT_DOUBLE_EQ(money[0].left, c.left);
    }
    // From 2024/05/20 only the −300 take-up is in range. No deposit falls within it, so nothing is
    // offered.
    EXPECT_TRUE(offered(QStringLiteral("2024/05/20"), {}).empty()) << "only the take-up: nothing left";
}

TEST_P(SettlementMoneyTest, AChequeAddedToASavedSettlementMustStillMatchTheAllocation)
{
    sale(QStringLiteral("R1130501001"), 1000);
    auto s = start();
    // The first save allocates 1000 to the sale of 1000. Adding a cheque of 100 afterwards makes
    // the amount 1100, which no longer matches the 1000 allocated.
    type(s->header(), "acct_cash", QStringLiteral("1000"));
    settleAndSave(*s);
    addCheque(*s, QStringLiteral("CH1"), QStringLiteral("100"));
    s->totalChequesAndRemittances();
    EXPECT_DOUBLE_EQ(amount(*s, "acct_money"), 1100);
    EXPECT_EQ(s->save().result.message(), S("收款金額不等於結帳金額!"));
    // The refused save writes no cheque row.
    EXPECT_EQ(count(QStringLiteral("select count(*) from acct_check")), 0);
}

TEST_P(SettlementMoneyTest, TheHundredthRowOfAListIsRefused)
{
    sale(QStringLiteral("R1130501001"), 100);
    auto s = start();
    // One hundred cheques of 1 give an amount of 100 that matches the sale of 100, so allocate
    // passes. The row limit is checked only at save.
    for (int i = 1; i <= 100; ++i)
        addCheque(*s, QStringLiteral("CH%1").arg(i), QStringLiteral("1"));
    s->totalChequesAndRemittances();
    ASSERT_TRUE(s->load({}));
    ASSERT_TRUE(s->allocate());
    EXPECT_EQ(s->save().result.message(), S("支票明細不可超過99筆!"));
    // The refused save writes no settlement header.
    EXPECT_EQ(count(QStringLiteral("select count(*) from acct_m")), 0);
    s->cheques().last();
    s->removeCheque();
    // With 99 cheques the total is 99. Typing cash of 1 brings it back to the 100 the allocation
    // holds, so the save passes and numbers the rows up to "99".
    type(s->header(), "acct_cash", QStringLiteral("1"));
    const SettlementSession::Saved saved = s->save();
    ASSERT_TRUE(saved.result) << saved.result.message().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select max(sn) from acct_check")).toString(), QStringLiteral("99"));
}

TEST_P(SettlementMoneyTest, AnOverPaymentTakenUpHoldsItsSettlementUntilTheTakerIsGone)
{
    sale(QStringLiteral("R1130501001"), 1000);
    sale(QStringLiteral("R1130501002"), 200);
    auto earlier = start();
    // Cash 1200 less the over-payment of 200 gives 1000. Removing the last listed document leaves
    // the sale of 1000 to take it.
    type(earlier->header(), "acct_cash", QStringLiteral("1200"));
    addOverPayment(*earlier, QStringLiteral("P1"), 200);
    earlier->totalAdvanceMoney();
    EXPECT_TRUE(earlier->load({}));
    // Only the first sale is paid: remove the second from the list.
    earlier->documents().last();
    earlier->removeLine();
    ASSERT_TRUE(earlier->allocate());
    ASSERT_TRUE(earlier->save().result);
    const QString earlierNumber = earlier->number();

    auto later = start();
    // The later settlement takes up P1's 200 and pays the sale of 200.
    later->takeUp(offered());
    const QString laterNumber = settleAndSave(*later);

    // showNumber reloads the saved settlement before each remove. The refusal names the settlement
    // that took up the over-payment, and the earlier settlement's row stays.
    ASSERT_TRUE(earlier->showNumber(earlierNumber));
    const Result refused = earlier->remove();
    EXPECT_EQ(refused.message(), S("溢收款已被帳款單 %1 取用,不可刪除!").arg(laterNumber));
    EXPECT_EQ(count(QStringLiteral("select count(*) from acct_over where acct_no = ?"), {earlierNumber}), 1);

    ASSERT_TRUE(later->showNumber(laterNumber));
    ASSERT_TRUE(later->remove());
    ASSERT_TRUE(earlier->showNumber(earlierNumber));
    const Result removed = earlier->remove();
    EXPECT_TRUE(removed) << removed.message().toStdString();
    // Once the taker is gone, the earlier settlement's delete also removes its over-payment row,
    // so no row of either settlement remains.
    EXPECT_EQ(count(QStringLiteral("select count(*) from acct_over")), 0);
}

QUELT_INSTANTIATE_ENGINES(SettlementMoneyTest);

} // namespace
