// Two clerks on one stored voucher of four lines, on both engines: clerk A
// on a connection of its own reads it as voucher entry does and approves,
// deletes or saves it; clerk B, who showed it in voucher entry before, then
// saves an edit, deletes or approves it, after A's commit or while A's write
// is still open. Whoever loses is told in the system's words and the store
// holds one consistent voucher (or none).

#include <QMessageBox>

#include "common/globals.h"
#include "ledger/vouchersession.h"
#include "support/twoclerks.h"
#include "voucherfixture.h"

#include <array>
#include <memory>

using quelt::VoucherSession;

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

enum class Act { Approve, Delete, Save };

const QString kOtherClerk = S("甲");

/// Clerk A's act on `connection`, the voucher read first as voucher entry reads it.
quelt::Result actAsOtherClerk(qdb::Connection &connection, const QString &number, Act act)
{
    VoucherSession a(connection, kComp);
    const quelt::Expected<bool> found = a.open(number);
    if (!found || !*found)
        return quelt::Result::refused(QStringLiteral("A found no voucher"));
    switch (act) {
    case Act::Approve:
        return a.setApproval(kOtherClerk, QStringLiteral("2024/05/17"));
    case Act::Delete:
        return a.remove();
    case Act::Save: {
        quelt::Voucher v = a.voucher();
        for (quelt::VoucherLine &line : v.lines) {
            if (line.sn == 2)
                line.debit = 260;
            if (line.sn == 3)
                line.credit = 310;
        }
        return a.save(v);
    }
    }
    return {};
}

} // namespace

class VoucherClerksTest : public VoucherTest {
protected:
    /// A voucher of four lines typed into voucher entry and saved; its number.
    QString enterVoucher()
    {
        VoucherWindow w;
        typeLine(w, QStringLiteral("1101001"), QStringLiteral("100"), QString());
        typeLine(w, QStringLiteral("1101001"), QStringLiteral("200"), QString());
        typeLine(w, QStringLiteral("4101"), QString(), QStringLiteral("250"));
        typeLine(w, QStringLiteral("2141"), QString(), QStringLiteral("50"));
        w.toolbar()->saveButton()->click();
        EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
        return w.shownNumber();
    }
    /// Clerk B's act in voucher entry: an edit of lines 1 and 4 saved, the
    /// voucher deleted (answering Yes) or approved.
    void actInWindow(VoucherWindow &w, Act act)
    {
        switch (act) {
        case Act::Save:
            for (const auto &[sn, field, amount] :
                 {std::tuple{1, "find_dec", "160"}, std::tuple{4, "find_cre", "110"}}) {
                ASSERT_TRUE(w.lines().locate(QStringLiteral("find_sn"), {sn}));
                ASSERT_TRUE(w.lines().edit());
                ASSERT_TRUE(w.lines().fieldByName(QString::fromLatin1(field)).setText(QString::fromLatin1(amount)));
                ASSERT_TRUE(w.lines().post());
            }
            ASSERT_TRUE(w.toolbar()->saveButton()->isEnabled());
            w.toolbar()->saveButton()->click();
            break;
        case Act::Delete:
            ASSERT_TRUE(w.toolbar()->deleteButton()->isEnabled());
            script->answer(QMessageBox::Yes);
            w.toolbar()->deleteButton()->click();
            break;
        case Act::Approve:
            ASSERT_TRUE(w.toolbar()->approveButton()->isEnabled());
            w.toolbar()->approveButton()->click();
            break;
        }
    }
    /// The stored lines of `number`: sn|account|debit|credit, by line.
    QStringList storedLines(const QString &number)
    {
        return rowsText(QStringLiteral("select find_sn, find_acc, find_dec, find_cre, find_tdec, find_tcre from fincd "
                                       "where comp = ? and find_no = ? order by find_sn"),
                        {kComp, number});
    }
    /// The stored header: debit total|credit total|approved by.
    QString storedHeader(const QString &number)
    {
        return rowsText(
                   QStringLiteral(
                       "select finm_deb, finm_cre, coalesce(finm_lock, '') from fincm where comp = ? and finm_no = ?"),
                   {kComp, number})
            .join(u'/');
    }
};

// A approves or deletes; B, who showed the voucher before, saves an edit,
// deletes or approves it after A's commit or while A's write is still open.
// B is refused in the system's words; A's act stands whole.
TEST_P(VoucherClerksTest, AVoucherApprovedOrDeletedMeanwhileIsNeitherSavedDeletedNorBroughtBack)
{
    struct Case {
        const char *name;
        Act first;
        Act second;
        QString refusal;
    };
    const QString gone = S("資料已被其他使用者刪除，請重新查詢！");
    const Case cases[] = {
        {"approved, then saved", Act::Approve, Act::Save, S("已審核不可以存檔!")},
        {"approved, then deleted", Act::Approve, Act::Delete, S("已審核不可以刪除!")},
        {"approved, then approved", Act::Approve, Act::Approve, S("資料已被其他使用者修改，請重新查詢！")},
        {"deleted, then saved", Act::Delete, Act::Save, gone},
        {"deleted, then deleted", Act::Delete, Act::Delete, gone},
        {"deleted, then approved", Act::Delete, Act::Approve, gone},
    };
    for (const Case &c : cases) {
        for (const bool atOnce : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (atOnce ? " at once" : " after the commit"));
            forgetVouchers();
            const QString number = enterVoucher();
            const QStringList lines = storedLines(number);
            ASSERT_EQ(lines.size(), 4);
            VoucherWindow b;
            ASSERT_EQ(b.shownNumber(), number);
            quelt::Result first;
            if (atOnce) {
                qtest::whileAnotherHoldsWrites(
                    *m_db, [&](qdb::Connection &other) { first = actAsOtherClerk(other, number, c.first); },
                    [&] { actInWindow(b, c.second); });
            } else {
                std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
                first = actAsOtherClerk(*other, number, c.first);
                actInWindow(b, c.second);
            }
            EXPECT_TRUE(first.ok()) << first.message().toStdString();
            EXPECT_EQ(lastText(), c.refusal);
            EXPECT_EQ(lastCaption(), S("資料錯誤"));
            if (c.first == Act::Approve) {
                EXPECT_EQ(storedLines(number), lines);
                EXPECT_EQ(storedHeader(number), QStringLiteral("300|300|") + kOtherClerk);
                if (c.second != Act::Save) { // a refused delete or approval shows what is stored
                    EXPECT_EQ(b.header().fieldByName(QStringLiteral("finm_lock")).asString(), kOtherClerk);
                    EXPECT_FALSE(b.toolbar()->deleteButton()->isEnabled());
                }
            } else {
                EXPECT_TRUE(voucherNumbers().isEmpty());
                EXPECT_EQ(count(QStringLiteral("select count(*) from fincd")), 0);
            }
        }
    }
}

// Two edits of one voucher saved at the same moment, each by a clerk who read
// it before either saved: the second waits for the first and then saves; the
// store holds one clerk's voucher whole, never a mix or the engine's error.
TEST_P(VoucherClerksTest, TwoEditsSavedAtOnceLeaveOneWholeVoucher)
{
    const QString number = enterVoucher();
    std::array<quelt::Result, 2> saved;
    std::array<quelt::Voucher, 2> edits;
    qtest::twoClerksAtOnce(*m_db, [&](qdb::Connection &mine, int clerk, const std::function<void()> &bothLoaded) {
        VoucherSession s(mine, kComp);
        const quelt::Expected<bool> found = s.open(number);
        ASSERT_TRUE(found.ok() && *found);
        quelt::Voucher v = s.voucher();
        const double more = clerk == 0 ? 11 : 22;
        for (quelt::VoucherLine &line : v.lines) {
            if (line.sn == 1)
                line.debit += more;
            if (line.sn == 3)
                line.credit += more;
        }
        bothLoaded();
        saved[clerk] = s.save(v);
        edits[clerk] = v;
    });
    for (const quelt::Result &r : saved) {
        EXPECT_TRUE(r.ok()) << r.message().toStdString();
    }
    const QStringList stored = storedLines(number);
    ASSERT_EQ(stored.size(), 4);
    const bool firstKept = stored.front().startsWith(QStringLiteral("1|1101001|111|"));
    const bool secondKept = stored.front().startsWith(QStringLiteral("1|1101001|122|"));
    EXPECT_TRUE(firstKept || secondKept) << stored.join(u'\n').toStdString();
    const QString credit = firstKept ? QStringLiteral("261") : QStringLiteral("272");
    EXPECT_TRUE(stored.at(2).startsWith(QStringLiteral("3|4101|0|") + credit)) << stored.at(2).toStdString();
    const QString total = firstKept ? QStringLiteral("311") : QStringLiteral("322");
    EXPECT_EQ(storedHeader(number), total + u'|' + total + u'|');
    EXPECT_EQ(voucherNumbers(), QStringList{number});
}

// A saves an edit; B, who showed the voucher before, then saves another:
// both are told done and B's whole voucher is stored (the later save wins,
// as two saves one after the other).
TEST_P(VoucherClerksTest, AnEditSavedAfterAnotherClerksEditReplacesItWhole)
{
    for (const bool atOnce : {false, true}) {
        SCOPED_TRACE(atOnce ? "at once" : "after the commit");
        forgetVouchers();
        const QString number = enterVoucher();
        VoucherWindow b;
        quelt::Result first;
        if (atOnce) {
            qtest::whileAnotherHoldsWrites(
                *m_db, [&](qdb::Connection &other) { first = actAsOtherClerk(other, number, Act::Save); },
                [&] { actInWindow(b, Act::Save); });
        } else {
            std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
            first = actAsOtherClerk(*other, number, Act::Save);
            actInWindow(b, Act::Save);
        }
        EXPECT_TRUE(first.ok()) << first.message().toStdString();
        EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
        EXPECT_EQ(storedLines(number), (QStringList{"1|1101001|160|0|160|0", "2|1101001|200|0|200|0",
                                                    "3|4101|0|250|0|250", "4|2141|0|110|0|110"}));
        EXPECT_EQ(storedHeader(number), QStringLiteral("360|360|"));
        EXPECT_FALSE(b.hasUnsavedChanges());
    }
}

QUELT_INSTANTIATE_ENGINES(VoucherClerksTest);
