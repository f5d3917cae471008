// Two clerks settling at once, on both engines: both load the same open
// documents or advance money (or one deletes the settlement whose
// over-payment the other takes up), both save at the same moment; one holds
// and the other is refused with what is still open, its work kept so it can
// be loaded again. Two clerks showing one stored settlement: the save or
// delete of the one whose screen is older is refused, nothing of it written,
// and its window shows the stored settlement. A save cut after its first
// writes leaves nothing.

#include "common/dbread.h"
#include "common/globals.h"
#include "receivables/settlementsession.h"
#include "support/forcedfailure.h"
#include "support/sessiontest.h"
#include "support/twoclerks.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace quelt;

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

const QString kComp = QStringLiteral("測試公司");
const QString kSale = QStringLiteral("R1130501001");
const QString kPurchase = QStringLiteral("R1130501101");
/// The header's amounts compared: cash, cheques, remittances, money, allocated.
const char *const kSettlementFields[] = {"acct_cash", "acct_checknum", "acct_bank", "acct_money", "acct_re"};

/// One side of the settlements: the document its stored settlement pays.
struct Side {
    const char *name;
    QString document;
};
const Side kSides[] = {{"應收", kSale}, {"應付", kPurchase}};

/// What one clerk's save gave.
struct Outcome {
    bool saved = false;
    QString message;
};

class SettlementClerksTest : public qtest::SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        logInToTrade(kComp, QStringLiteral("W1"));
        storeCompany(kComp);
        qtest::Party::customer(QStringLiteral("C001")).name(S("甲商")).fullName(S("甲商行")).store(db(), kComp);
        qtest::Document(S("銷貨"), kSale)
            .date(QStringLiteral("2024/05/01"))
            .party(QStringLiteral("C001"))
            .totals(1000, 0)
            .store(db(), kComp);
    }

    /// A new settlement of the side's party (C001, or S001 on "應付") on
    /// `connection` with `cash` typed, its open documents loaded and the
    /// money allocated.
    static std::unique_ptr<SettlementSession> settle(qdb::Connection &connection, const QString &cash,
                                                     const char *side = "應收")
    {
        auto s = std::make_unique<SettlementSession>(connection, S(side));
        s->openList();
        EXPECT_TRUE(s->addNew());
        EXPECT_TRUE(s->setParty(s->payable() ? QStringLiteral("S001") : QStringLiteral("C001")));
        s->header().fieldByName(QStringLiteral("acct_cash")).setText(cash);
        EXPECT_TRUE(s->load({}));
        const Result allocated = s->allocate();
        EXPECT_TRUE(allocated) << allocated.message().toStdString();
        return s;
    }
    static Outcome save(SettlementSession &s)
    {
        const SettlementSession::Saved saved = s.save();
        return {saved.result.ok(), saved.result.message()};
    }
    /// A supplier S001 and a purchase of 1,000 from it, for the payable side.
    void storePurchase()
    {
        qtest::Party::supplier(QStringLiteral("S001")).name(S("乙廠")).fullName(S("乙廠公司")).store(db(), kComp);
        qtest::Document(S("進貨"), kPurchase)
            .date(QStringLiteral("2024/05/01"))
            .party(QStringLiteral("S001"))
            .totals(1000, 0)
            .store(db(), kComp);
    }
    /// What a clerk types on a stored settlement: the cash, and a cheque
    /// or a remittance of `money` (none when empty), totalled as Enter in
    /// the amount column does.
    static void type(SettlementSession &s, const QString &cash, const QString &cheque, const QString &remittance)
    {
        if (!cheque.isEmpty()) {
            s.addCheque();
            s.cheques().fieldByName(QStringLiteral("acct_checkno")).setValue(QStringLiteral("CH1"));
            s.cheques().fieldByName(QStringLiteral("acct_checknum")).setText(cheque);
            s.cheques().post();
        }
        if (!remittance.isEmpty()) {
            s.addRemittance();
            s.remittances().fieldByName(QStringLiteral("acct_bankno")).setValue(QStringLiteral("B1"));
            s.remittances().fieldByName(QStringLiteral("acct_banknum")).setText(remittance);
            s.remittances().post();
        }
        s.totalChequesAndRemittances();
        if (!s.header().isEditing())
            s.header().edit();
        s.header().fieldByName(QStringLiteral("acct_cash")).setText(cash);
    }
    static QString amounts(const QStringList &values)
    {
        QStringList out;
        for (const QString &value : values)
            out << QString::number(value.toDouble());
        return out.join(QLatin1Char(' '));
    }
    /// The header's amounts, its cheques and remittances, as stored.
    std::string stored(const QString &number, const QString &side)
    {
        const QVariantList key{number, side};
        QStringList header;
        for (const char *field : kSettlementFields)
            header << QString::number(scalar(QStringLiteral("select %1 from acct_m where acct_no = ? and acct_type = ?")
                                                 .arg(QLatin1String(field)),
                                             key)
                                          .toDouble());
        return QString(header.join(QLatin1Char(' ')) + QStringLiteral(" | cheques ")
                       + amounts(column(QStringLiteral("select acct_checknum from acct_check where acct_no = ? "
                                                       "and acct_type = ? order by sn"),
                                        key))
                       + QStringLiteral(" | remittances ")
                       + amounts(column(QStringLiteral("select acct_banknum from acct_bank where acct_no = ? "
                                                       "and acct_type = ? order by sn"),
                                        key)))
            .toStdString();
    }
    /// The same of the settlement a session shows.
    static std::string shown(SettlementSession &s)
    {
        QStringList header;
        for (const char *field : kSettlementFields)
            header << QString::number(s.header().fieldByName(QLatin1String(field)).asDouble());
        return QString(header.join(QLatin1Char(' ')) + QStringLiteral(" | cheques ")
                       + amounts(qtest::valuesOf(s.cheques(), "acct_checknum")) + QStringLiteral(" | remittances ")
                       + amounts(qtest::valuesOf(s.remittances(), "acct_banknum")))
            .toStdString();
    }
    /// The voucher transfer's stamp on a settlement's header.
    void transfer(const QString &number, const QString &side)
    {
        exec(QStringLiteral("update acct_m set finc_no = ? where comp = ? and acct_type = ? and acct_no = ?"),
             {QStringLiteral("V1130517001"), kComp, side, number});
    }
    std::string voucherOf(const QString &number, const QString &side)
    {
        return scalar(QStringLiteral("select finc_no from acct_m where acct_no = ? and acct_type = ?"), {number, side})
            .toString()
            .toStdString();
    }
    double saleOpen()
    {
        return scalar(QStringLiteral("select stock_ar from stock_m where stock_no = ?"), {kSale}).toDouble();
    }
    double salePaid()
    {
        return scalar(QStringLiteral("select coalesce(sum(stock_re), 0) from acct_stock where stock_no = ? "
                                     "and acct_type = ?"),
                      {kSale, S("應收")})
            .toDouble();
    }
    /// Exactly one clerk saved; the other's refusal is returned.
    static QString refusalOf(const std::array<Outcome, 2> &outcomes)
    {
        EXPECT_NE(outcomes[0].saved, outcomes[1].saved)
            << outcomes[0].message.toStdString() << " / " << outcomes[1].message.toStdString();
        return outcomes[0].saved ? outcomes[1].message : outcomes[0].message;
    }
};

// Two clerks pay the same sale: the second save finds it settled and names
// what is still open; the refused clerk loads again and settles the rest.
TEST_P(SettlementClerksTest, ASaleIsNeverSettledBeyondItsOpenAmount)
{
    struct Case {
        const char *name, *cash;
        const char *stillOpen; ///< what the refusal names
        const char *rest;      ///< what the refused clerk settles after loading again ("" none)
        double paidAtTheEnd;
    } cases[] = {
        {"both pay all", "1000", "只剩 0，本次沖帳 1000", "", 1000},
        {"both pay most", "600", "只剩 400，本次沖帳 600", "400", 1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("delete from acct_stock"));
        exec(QStringLiteral("delete from acct_m"));
        exec(QStringLiteral("update stock_m set stock_re = 0, stock_re2 = 0, stock_ar = stock_acct"));
        std::array<Outcome, 2> outcomes;
        std::array<QString, 2> reloaded;
        qtest::twoClerksAtOnce(*m_db, [&](qdb::Connection &mine, int clerk, const std::function<void()> &bothLoaded) {
            auto s = settle(mine, QLatin1String(c.cash));
            bothLoaded();
            outcomes[clerk] = save(*s);
            if (outcomes[clerk].saved)
                return;
            // The refused clerk's money stays; loading and allocating apply again.
            EXPECT_EQ(s->documents().recordCount(), 1);
            EXPECT_EQ(s->header().fieldByName(QStringLiteral("acct_cash")).asDouble(),
                      QString::fromLatin1(c.cash).toDouble());
            ASSERT_TRUE(s->allocationOpen());
            const Result loaded = s->load({});
            if (QByteArray(c.rest).isEmpty()) {
                reloaded[clerk] = QString::number(s->documents().recordCount());
                return;
            }
            ASSERT_TRUE(loaded) << loaded.message().toStdString();
            EXPECT_EQ(s->allocate().message(), S("收款金額不得大於未結帳款!"));
            s->header().fieldByName(QStringLiteral("acct_cash")).setText(QLatin1String(c.rest));
            ASSERT_TRUE(s->allocate());
            const Outcome again = save(*s);
            reloaded[clerk] = again.saved ? QStringLiteral("saved") : again.message;
        });
        const QString refusal = refusalOf(outcomes);
        EXPECT_TRUE(refusal.contains(S("銷貨 ") + kSale)) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(S(c.stillOpen))) << refusal.toStdString();
        const QString after = reloaded[0] + reloaded[1];
        EXPECT_EQ(after, QByteArray(c.rest).isEmpty() ? QStringLiteral("0") : QStringLiteral("saved"));
        EXPECT_DOUBLE_EQ(salePaid(), c.paidAtTheEnd);
        EXPECT_DOUBLE_EQ(saleOpen(), 1000 - c.paidAtTheEnd);
        EXPECT_EQ(count(QStringLiteral("select count(*) from stock_m where stock_ar < 0")), 0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from acct_m")), QByteArray(c.rest).isEmpty() ? 1 : 2);
    }
}

// Two clerks take up the same deposit: the second is refused naming what is
// left of it, and the deposit is never used beyond what came in.
TEST_P(SettlementClerksTest, AdvanceMoneyIsNeverTakenUpTwice)
{
    exec(QStringLiteral("insert into acct_over (comp, rec_no, stock_type, acct_ip, acct_name, acct_cuery, "
                        "acct_cuery1, acct_date, acct_over, acct_tover1, acct_memo, acct_iptype, rec_type, "
                        "acct_type, acct_no) values (?, 'O001', ?, 'C001', ?, 'NT$', 1, '2024/05/02', 500, 500, ?, "
                        "'C', ?, ?, '')"),
         {kComp, S("訂購"), S("甲商"), S("訂金"), S("溢收"), S("應收")});
    std::array<Outcome, 2> outcomes;
    qtest::twoClerksAtOnce(*m_db, [&](qdb::Connection &mine, int clerk, const std::function<void()> &bothLoaded) {
        auto s = std::make_unique<SettlementSession>(mine, S("應收"));
        s->openList();
        ASSERT_TRUE(s->addNew());
        ASSERT_TRUE(s->setParty(QStringLiteral("C001")));
        const auto money =
            advanceMoney(mine, kComp, QStringLiteral("C001"), QStringLiteral("C"), QStringLiteral("NT$"));
        ASSERT_TRUE(money);
        s->takeUp(*money);
        ASSERT_TRUE(s->load({}));
        ASSERT_TRUE(s->allocate());
        bothLoaded();
        outcomes[clerk] = save(*s);
    });
    const QString refusal = refusalOf(outcomes);
    EXPECT_EQ(refusal, S("溢收款 O001 只剩 0，本次取用 500 超過可取用金額！\n請重新取用。"));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select sum(acct_tover1) from acct_over where rec_no = 'O001'")).toDouble(),
                     0);
    EXPECT_DOUBLE_EQ(salePaid(), 500);
    EXPECT_DOUBLE_EQ(saleOpen(), 500);
    EXPECT_EQ(count(QStringLiteral("select count(*) from acct_m")), 1);
}

// One clerk deletes a settlement while another takes up its over-payment:
// either the take-up is refused with nothing left, or the delete names the
// settlement that took it up. The money left is never below zero.
TEST_P(SettlementClerksTest, AnOverPaymentIsNeverTakenUpFromADeletedSettlement)
{
    qtest::Document(S("銷貨"), QStringLiteral("R1130501002"))
        .date(QStringLiteral("2024/05/01"))
        .party(QStringLiteral("C001"))
        .totals(500, 0)
        .store(db(), kComp);
    QString earlier;
    {
        SettlementSession s(db(), S("應收"));
        s.openList();
        ASSERT_TRUE(s.addNew());
        ASSERT_TRUE(s.setParty(QStringLiteral("C001")));
        s.header().fieldByName(QStringLiteral("acct_cash")).setText(QStringLiteral("1200"));
        s.addOverPayment();
        s.overPaid().fieldByName(QStringLiteral("rec_no")).setValue(QStringLiteral("P1"));
        s.overPaid().fieldByName(QStringLiteral("acct_over")).setValue(200.0);
        s.totalAdvanceMoney();
        ASSERT_TRUE(s.load({}));
        ASSERT_TRUE(s.allocate()); // the first sale only
        ASSERT_TRUE(s.save().result);
        earlier = s.number();
    }
    std::array<Result, 2> outcomes;
    QString taker;
    qtest::twoClerksAtOnce(*m_db, [&](qdb::Connection &mine, int clerk, const std::function<void()> &bothLoaded) {
        SettlementSession s(mine, S("應收"));
        if (clerk == 0) {
            ASSERT_TRUE(s.openList(earlier));
            bothLoaded();
            outcomes[0] = s.remove();
            return;
        }
        s.openList();
        ASSERT_TRUE(s.addNew());
        ASSERT_TRUE(s.setParty(QStringLiteral("C001")));
        const auto money =
            advanceMoney(mine, kComp, QStringLiteral("C001"), QStringLiteral("C"), QStringLiteral("NT$"));
        ASSERT_TRUE(money);
        s.takeUp(*money);
        ASSERT_TRUE(s.load({}));
        ASSERT_TRUE(s.allocate());
        bothLoaded();
        outcomes[1] = s.save().result;
        taker = s.number();
    });
    ASSERT_NE(outcomes[0].ok(), outcomes[1].ok())
        << outcomes[0].message().toStdString() << " / " << outcomes[1].message().toStdString();
    if (outcomes[0].ok()) {
        EXPECT_EQ(outcomes[1].message(), S("溢收款 P1 只剩 0，本次取用 200 超過可取用金額！\n請重新取用。"));
        EXPECT_EQ(count(QStringLiteral("select count(*) from acct_over")), 0);
    } else {
        EXPECT_EQ(outcomes[0].message(), S("溢收款已被帳款單 %1 取用,不可刪除!").arg(taker));
        EXPECT_DOUBLE_EQ(
            scalar(QStringLiteral("select sum(acct_tover1) from acct_over where rec_no = 'P1'")).toDouble(), 0);
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_m where stock_ar < 0")), 0);
}

// A stored settlement changed by one clerk while another approves or
// deletes it: the change is refused and the other clerk's work stands.
TEST_P(SettlementClerksTest, AChangeToASettlementApprovedOrDeletedMeanwhileIsRefused)
{
    struct Case {
        const char *name, *refusal;
        bool deleting;
    } cases[] = {{"approved", "已審核不可以存檔!", false}, {"deleted", "資料已被其他使用者刪除，請重新查詢！", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("delete from acct_stock"));
        exec(QStringLiteral("delete from acct_m"));
        exec(QStringLiteral("update stock_m set stock_re = 0, stock_re2 = 0, stock_ar = stock_acct"));
        QString number;
        {
            auto first = settle(db(), QStringLiteral("300"));
            ASSERT_TRUE(first->save().result);
            number = first->number();
        }
        std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
        SettlementSession mine(db(), S("應收"));
        SettlementSession theirs(*other, S("應收"));
        ASSERT_TRUE(mine.openList(number));
        ASSERT_TRUE(theirs.openList(number));
        mine.header().edit();
        mine.header().fieldByName(QStringLiteral("acct_other")).setText(QStringLiteral("0"));
        ASSERT_TRUE(c.deleting ? theirs.remove() : theirs.approve());
        const Outcome changed = save(mine);
        EXPECT_FALSE(changed.saved);
        EXPECT_EQ(changed.message, S(c.refusal));
        EXPECT_EQ(count(QStringLiteral("select count(*) from acct_m where coalesce(acct_lock, '') <> ''")),
                  c.deleting ? 0 : 1);
        EXPECT_DOUBLE_EQ(saleOpen(), c.deleting ? 1000 : 700);
    }
}

// A stored settlement of 300 cash on a document of 1,000, shown to A and B.
// A saves cash 100 and a cheque of 200 (a new settlement, then two saves of
// his own in a row, the voucher transfer's stamp between them); B, still
// showing cash 300, saves cash 150 and a remittance of 150: refused, nothing
// of it written, and B then shows A's settlement, the header's amounts those
// of its rows; B's change typed again goes through.
TEST_P(SettlementClerksTest, ASaveFromAnOlderScreenIsRefusedAndShowsTheStoredSettlement)
{
    storePurchase();
    for (const Side &side : kSides) {
        SCOPED_TRACE(side.name);
        const QString sideName = S(side.name);
        auto a = settle(db(), QStringLiteral("300"), side.name);
        ASSERT_TRUE(a->save().result);
        const QString number = a->number();
        std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
        SettlementSession b(*other, sideName);
        ASSERT_TRUE(b.openList(number));

        type(*a, QStringLiteral("100"), QStringLiteral("200"), {});
        const Outcome first = save(*a);
        ASSERT_TRUE(first.saved) << first.message.toStdString();
        transfer(number, sideName);
        qtest::editRow(a->cheques(), 1, QStringLiteral("acct_checkno"), QStringLiteral("CH2"));
        const Outcome second = save(*a);
        ASSERT_TRUE(second.saved) << "a voucher stamped meanwhile is no change of the settlement shown: "
                                  << second.message.toStdString();
        const std::string asSaved = "100 200 0 300 300 | cheques 200 | remittances ";
        ASSERT_EQ(stored(number, sideName), asSaved);

        type(b, QStringLiteral("150"), {}, QStringLiteral("150"));
        const Outcome refused = save(b);
        EXPECT_FALSE(refused.saved);
        EXPECT_EQ(refused.message.toStdString(), kChangedMeanwhile.toStdString());
        EXPECT_EQ(stored(number, sideName), asSaved);
        EXPECT_EQ(column(QStringLiteral("select acct_checkno from acct_check where acct_no = ? and acct_type = ?"),
                         {number, sideName})
                      .join(u',')
                      .toStdString(),
                  "CH2");
        EXPECT_EQ(voucherOf(number, sideName), "V1130517001");
        EXPECT_EQ(shown(b), asSaved);
        EXPECT_EQ(b.number().toStdString(), number.toStdString());
        EXPECT_FALSE(b.hasPendingWork());
        EXPECT_EQ(qtest::valuesOf(b.cheques(), "acct_checkno").join(u',').toStdString(), "CH2");

        b.removeCheque();
        type(b, QStringLiteral("150"), {}, QStringLiteral("150"));
        const Outcome again = save(b);
        EXPECT_TRUE(again.saved) << again.message.toStdString();
        EXPECT_EQ(stored(number, sideName), "150 0 150 300 300 | cheques  | remittances 150");
        EXPECT_EQ(voucherOf(number, sideName), "V1130517001") << "the stored stamp is kept";
        EXPECT_DOUBLE_EQ(
            scalar(QStringLiteral("select stock_ar from stock_m where stock_no = ?"), {side.document}).toDouble(), 700);
    }
}

// A stored settlement of 300 cash shown to A and B (approved, for 解瑣). A
// saves cash 100 and a cheque of 200, committed before B's press or while it
// decides, approves it, or withdraws it and saves; B, still showing what was
// stored before, presses 審核 or 解瑣: refused, nothing written, and B then
// shows the stored settlement; 審核 pressed again goes through. A voucher
// stamped meanwhile is no change of what B shows: approved, the stamp kept.
TEST_P(SettlementClerksTest, AnApprovalFromAnOlderScreenIsRefusedAndShowsTheStoredSettlement)
{
    enum class Meanwhile { Saved, Approved, WithdrawnAndSaved, Transferred };
    const struct Case {
        const char *name;
        bool withdrawing; // both show it approved; B presses 解瑣
        Meanwhile meanwhile;
        bool whileDeciding;
        bool refused;
    } cases[] = {
        {"審核 after a save", false, Meanwhile::Saved, false, true},
        {"審核 while a save commits", false, Meanwhile::Saved, true, true},
        {"審核 after an approval", false, Meanwhile::Approved, false, true},
        {"解瑣 after a withdrawal and a save", true, Meanwhile::WithdrawnAndSaved, false, true},
        {"審核 after a voucher's stamp", false, Meanwhile::Transferred, false, false},
    };
    const std::string asStored = "300 0 0 300 300 | cheques  | remittances ";
    const std::string asSaved = "100 200 0 300 300 | cheques 200 | remittances ";
    const QString sideName = S("應收");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("delete from acct_check"));
        exec(QStringLiteral("delete from acct_stock"));
        exec(QStringLiteral("delete from acct_m"));
        exec(QStringLiteral("update stock_m set stock_re = 0, stock_re2 = 0, stock_ar = stock_acct"));
        QString number;
        {
            auto first = settle(db(), QStringLiteral("300"));
            ASSERT_TRUE(first->save().result);
            number = first->number();
            if (c.withdrawing) {
                ASSERT_TRUE(first->approve());
            }
        }
        std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
        SettlementSession a(*other, sideName);
        SettlementSession b(db(), sideName);
        ASSERT_TRUE(a.openList(number));
        ASSERT_TRUE(b.openList(number));
        ASSERT_EQ(b.isApproved(), c.withdrawing);
        const auto saveChange = [&](SettlementSession &s) {
            type(s, QStringLiteral("100"), QStringLiteral("200"), {});
            const Outcome saved = save(s);
            EXPECT_TRUE(saved.saved) << saved.message.toStdString();
        };
        const auto press = [&] { return c.withdrawing ? b.withdrawApproval() : b.approve(); };
        Result pressed;
        if (c.whileDeciding) {
            qtest::whileAnotherHoldsWrites(
                *m_db,
                [&](qdb::Connection &theirs) {
                    SettlementSession late(theirs, sideName);
                    ASSERT_TRUE(late.openList(number));
                    saveChange(late);
                },
                [&] { pressed = press(); });
        } else {
            switch (c.meanwhile) {
            case Meanwhile::Saved:
                saveChange(a);
                break;
            case Meanwhile::Approved:
                ASSERT_TRUE(a.approve());
                break;
            case Meanwhile::WithdrawnAndSaved:
                ASSERT_TRUE(a.withdrawApproval());
                saveChange(a);
                break;
            case Meanwhile::Transferred:
                transfer(number, sideName);
                break;
            }
            pressed = press();
        }
        const bool approvedAfter = c.meanwhile == Meanwhile::Approved || (!c.refused && !c.withdrawing);
        const std::string left =
            c.meanwhile == Meanwhile::Saved || c.meanwhile == Meanwhile::WithdrawnAndSaved ? asSaved : asStored;
        EXPECT_EQ(pressed.ok(), !c.refused) << pressed.message().toStdString();
        EXPECT_EQ(pressed.message().toStdString(), c.refused ? kChangedMeanwhile.toStdString() : std::string());
        EXPECT_EQ(stored(number, sideName), left);
        EXPECT_EQ(count(QStringLiteral("select count(*) from acct_m where coalesce(acct_lock, '') <> ''")),
                  approvedAfter ? 1 : 0);
        EXPECT_DOUBLE_EQ(saleOpen(), 700);
        // B shows the settlement as stored, its stamp too.
        EXPECT_EQ(b.number().toStdString(), number.toStdString());
        EXPECT_EQ(shown(b), left);
        EXPECT_EQ(b.isApproved(), approvedAfter);
        EXPECT_EQ(b.header().fieldByName(QStringLiteral("finc_no")).asString().toStdString(),
                  voucherOf(number, sideName));
        EXPECT_FALSE(b.hasPendingWork());
        if (!c.refused || approvedAfter || c.withdrawing)
            continue; // the window offers no second press
        const Result again = b.approve();
        EXPECT_TRUE(again.ok()) << again.message().toStdString();
        EXPECT_EQ(count(QStringLiteral("select count(*) from acct_m where coalesce(acct_lock, '') <> ''")), 1);
        EXPECT_EQ(stored(number, sideName), left);
    }
}

// B deletes a stored settlement that A changed, approved, turned into a
// voucher or deleted since B's screen showed it: refused, the settlement as
// A left it, and B then shows it (gone: the last); deleted again from there
// it goes.
TEST_P(SettlementClerksTest, ADeleteFromAnOlderScreenIsRefusedAndShowsTheStoredSettlement)
{
    storePurchase();
    enum class Meanwhile { Saved, Approved, Transferred, Deleted };
    struct Case {
        const char *name;
        Meanwhile meanwhile;
        QString refusal;
    } cases[] = {
        {"saved meanwhile", Meanwhile::Saved, kChangedMeanwhile},
        {"approved meanwhile", Meanwhile::Approved, S("已審核不可以刪除!")},
        {"turned into a voucher meanwhile", Meanwhile::Transferred, kChangedMeanwhile},
        {"deleted meanwhile", Meanwhile::Deleted, kGoneMeanwhile},
    };
    for (const Side &side : kSides) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(side.name) + " " + c.name);
            const QString sideName = S(side.name);
            exec(QStringLiteral("delete from acct_check"));
            exec(QStringLiteral("delete from acct_stock"));
            exec(QStringLiteral("delete from acct_m"));
            exec(QStringLiteral("update stock_m set stock_re = 0, stock_re2 = 0, stock_ar = stock_acct"));
            auto a = settle(db(), QStringLiteral("300"), side.name);
            ASSERT_TRUE(a->save().result);
            const QString number = a->number();
            std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
            SettlementSession b(*other, sideName);
            ASSERT_TRUE(b.openList(number));

            std::string left = "300 0 0 300 300 | cheques  | remittances ";
            switch (c.meanwhile) {
            case Meanwhile::Saved:
                type(*a, QStringLiteral("100"), QStringLiteral("200"), {});
                ASSERT_TRUE(a->save().result);
                left = "100 200 0 300 300 | cheques 200 | remittances ";
                break;
            case Meanwhile::Approved:
                ASSERT_TRUE(a->approve());
                break;
            case Meanwhile::Transferred:
                transfer(number, sideName);
                break;
            case Meanwhile::Deleted:
                ASSERT_TRUE(a->remove());
                break;
            }
            const Result refused = b.remove();
            EXPECT_FALSE(refused.ok());
            EXPECT_EQ(refused.message().toStdString(), c.refusal.toStdString());
            const double open =
                scalar(QStringLiteral("select stock_ar from stock_m where stock_no = ?"), {side.document}).toDouble();
            if (c.meanwhile == Meanwhile::Deleted) {
                EXPECT_EQ(count(QStringLiteral("select count(*) from acct_m")), 0);
                EXPECT_DOUBLE_EQ(open, 1000);
                EXPECT_FALSE(b.hasSettlement());
                continue;
            }
            EXPECT_EQ(stored(number, sideName), left);
            EXPECT_DOUBLE_EQ(open, 700);
            EXPECT_EQ(b.number().toStdString(), number.toStdString());
            EXPECT_EQ(shown(b), left);
            EXPECT_EQ(b.isApproved(), c.meanwhile == Meanwhile::Approved);
            EXPECT_EQ(b.header().fieldByName(QStringLiteral("finc_no")).asString().toStdString(),
                      voucherOf(number, sideName));
            if (c.meanwhile == Meanwhile::Approved)
                continue; // the window offers no delete of an approved settlement
            const Result again = b.remove();
            EXPECT_TRUE(again.ok()) << again.message().toStdString();
            EXPECT_EQ(count(QStringLiteral("select count(*) from acct_m")), 0);
            EXPECT_EQ(count(QStringLiteral("select count(*) from acct_check")), 0);
            EXPECT_DOUBLE_EQ(
                scalar(QStringLiteral("select stock_ar from stock_m where stock_no = ?"), {side.document}).toDouble(),
                1000);
        }
    }
}

// Two clerks showing one stored settlement save their changes at the same
// moment: one holds, the other waits and is refused; the stored header's
// amounts are those of the stored rows.
TEST_P(SettlementClerksTest, TwoSavesOfOneSettlementAtOnceLeaveOneOfThem)
{
    storePurchase();
    for (const Side &side : kSides) {
        SCOPED_TRACE(side.name);
        const QString sideName = S(side.name);
        QString number;
        {
            auto first = settle(db(), QStringLiteral("300"), side.name);
            ASSERT_TRUE(first->save().result);
            number = first->number();
        }
        std::array<Outcome, 2> outcomes;
        qtest::twoClerksAtOnce(*m_db, [&](qdb::Connection &mine, int clerk, const std::function<void()> &bothLoaded) {
            SettlementSession s(mine, sideName);
            EXPECT_TRUE(s.openList(number));
            if (clerk == 0)
                type(s, QStringLiteral("100"), QStringLiteral("200"), {});
            else
                type(s, QStringLiteral("150"), {}, QStringLiteral("150"));
            bothLoaded();
            outcomes[clerk] = save(s);
        });
        EXPECT_EQ(refusalOf(outcomes).toStdString(), kChangedMeanwhile.toStdString());
        EXPECT_EQ(stored(number, sideName), outcomes[0].saved ? "100 200 0 300 300 | cheques 200 | remittances "
                                                              : "150 0 150 300 300 | cheques  | remittances 150");
    }
}

// A save cut after its settlement rows are written (the sale's update
// fails) leaves no row and no paid amount, and keeps the work to save again.
TEST_P(SettlementClerksTest, ASaveCutAfterItsFirstWritesLeavesNothing)
{
    auto s = settle(db(), QStringLiteral("300"));
    qtest::refuseWrites(db(), QStringLiteral("stock_m"));
    const Outcome cut = save(*s);
    EXPECT_FALSE(cut.saved);
    EXPECT_TRUE(cut.message.contains(QStringLiteral("forced failure"))) << cut.message.toStdString();
    qtest::acceptWrites(db(), QStringLiteral("stock_m"));
    for (const char *table : {"acct_m", "acct_stock", "acct_check", "acct_bank", "acct_over"})
        EXPECT_EQ(count(QStringLiteral("select count(*) from ") + QLatin1String(table)), 0) << table;
    EXPECT_DOUBLE_EQ(saleOpen(), 1000);
    EXPECT_EQ(s->documents().recordCount(), 1);
    const Outcome again = save(*s);
    EXPECT_TRUE(again.saved) << again.message.toStdString();
    EXPECT_DOUBLE_EQ(saleOpen(), 700);
    EXPECT_DOUBLE_EQ(salePaid(), 300);
}

QUELT_INSTANTIATE_ENGINES(SettlementClerksTest);

} // namespace
