// Two clerks on one stored voucher of four lines, on both engines: clerk A
// on a connection of its own reads it as voucher entry does and approves,
// deletes or saves it; clerk B, who showed it in voucher entry before, then
// types and saves an edit, deletes or approves it, after A's commit or while
// A's write is still open. Whoever loses is told in the system's words, the
// store holds one consistent voucher (or none) and B's window shows it as
// it is stored.

#include <QApplication>
#include <QMessageBox>
#include <QtTest/QTest>

#include "common/globals.h"
#include "ledger/openingentry.h"
#include "ledger/vouchersession.h"
#include "support/twoclerks.h"
#include "support/typing.h"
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
const QString kChanged = S("資料已被其他使用者修改，請重新查詢！");

/// Clerk A's act on `connection`, the voucher read first as voucher entry
/// reads it; a save corrects lines 2 and 3 to 260 and 310.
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

QString header(qdb::Dataset &ds, const char *field)
{
    return ds.fieldByName(QString::fromLatin1(field)).asString();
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
    /// Clerk B's act in voucher entry as a user does it: a word typed into
    /// 傳票摘要 and 存檔 clicked, 刪除 clicked (answering Yes) or 審核 clicked.
    void actInWindow(VoucherWindow &w, Act act)
    {
        w.show();
        QApplication::setActiveWindow(&w);
        QAbstractButton *button = nullptr;
        switch (act) {
        case Act::Save:
            w.summaryEdit()->setFocus();
            qtest::typeKeys(S("更正"));
            QTest::keyClick(w.summaryEdit(), Qt::Key_Return);
            button = w.toolbar()->saveButton();
            break;
        case Act::Delete:
            script->answer(QMessageBox::Yes);
            button = w.toolbar()->deleteButton();
            break;
        case Act::Approve:
            button = w.toolbar()->approveButton();
            break;
        }
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    /// The stored lines of `number`: sn|account|debit|credit, by line.
    QStringList storedLines(const QString &number)
    {
        return rowsText(QStringLiteral("select find_sn, find_acc, find_dec, find_cre, find_tdec, find_tcre from fincd "
                                       "where comp = ? and find_no = ? order by find_sn"),
                        {kComp, number});
    }
    /// The stored header: debit total|credit total|approved by|summary.
    QString storedHeader(const QString &number)
    {
        return rowsText(QStringLiteral("select finm_deb, finm_cre, coalesce(finm_lock, ''), coalesce(finm_pre, '') "
                                       "from fincm where comp = ? and finm_no = ?"),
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
            // Every refusal shows what is stored now.
            EXPECT_FALSE(b.hasUnsavedChanges());
            if (c.first == Act::Approve) {
                EXPECT_EQ(storedLines(number), lines);
                EXPECT_EQ(storedHeader(number), QStringLiteral("300|300|") + kOtherClerk + u'|');
                EXPECT_EQ(b.shownNumber(), number);
                EXPECT_EQ(header(b.header(), "finm_lock"), kOtherClerk);
                EXPECT_EQ(header(b.header(), "finm_pre"), QString());
                EXPECT_FALSE(b.toolbar()->deleteButton()->isEnabled());
                EXPECT_FALSE(b.toolbar()->saveButton()->isEnabled());
            } else {
                EXPECT_TRUE(voucherNumbers().isEmpty());
                EXPECT_EQ(count(QStringLiteral("select count(*) from fincd")), 0);
                EXPECT_TRUE(b.session().isNew()); // none is left: a new one
            }
        }
    }
}

// Two edits of one voucher saved at the same moment, each by a clerk who read
// it before either saved: one is stored whole, the other waits for it and is
// refused in the system's words, never a mix or the engine's error.
TEST_P(VoucherClerksTest, OfTwoEditsSavedAtOnceOneIsStoredTheOtherRefused)
{
    const QString number = enterVoucher();
    std::array<quelt::Result, 2> saved;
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
    });
    ASSERT_NE(saved[0].ok(), saved[1].ok()) << saved[0].message().toStdString() << saved[1].message().toStdString();
    const int kept = saved[0].ok() ? 0 : 1;
    EXPECT_EQ(saved[1 - kept].message(), kChanged);
    const QString more = kept == 0 ? QStringLiteral("11") : QStringLiteral("22");
    const QString debit = kept == 0 ? QStringLiteral("111") : QStringLiteral("122");
    const QString credit = kept == 0 ? QStringLiteral("261") : QStringLiteral("272");
    EXPECT_EQ(storedLines(number),
              (QStringList{QStringLiteral("1|1101001|%1|0|%1|0").arg(debit), "2|1101001|200|0|200|0",
                           QStringLiteral("3|4101|0|%1|0|%1").arg(credit), "4|2141|0|50|0|50"}));
    const QString total = kept == 0 ? QStringLiteral("311") : QStringLiteral("322");
    EXPECT_EQ(storedHeader(number), total + u'|' + total + QStringLiteral("||"));
    EXPECT_EQ(voucherNumbers(), QStringList{number});
}

// A corrects two amounts and saves; B, whose window still shows the voucher
// as it was, adds a word to 傳票摘要 and saves, or approves it, after A's
// commit or while A's save is still open. B is refused, A's voucher stays
// whole, and B's window shows it; typed again there, B's word is saved on
// A's figures and the approval is given to them.
TEST_P(VoucherClerksTest, ASaveOrApprovalOverAnotherClerksNewerSaveIsRefusedAndShowsIt)
{
    const QStringList corrected{"1|1101001|100|0|100|0", "2|1101001|260|0|260|0", "3|4101|0|310|0|310",
                                "4|2141|0|50|0|50"};
    for (const Act act : {Act::Save, Act::Approve}) {
        for (const bool atOnce : {false, true}) {
            SCOPED_TRACE(std::string(act == Act::Save ? "save" : "approval")
                         + (atOnce ? " at once" : " after the commit"));
            forgetVouchers();
            const QString number = enterVoucher();
            VoucherWindow b;
            ASSERT_EQ(b.shownNumber(), number);
            quelt::Result first;
            if (atOnce) {
                qtest::whileAnotherHoldsWrites(
                    *m_db, [&](qdb::Connection &other) { first = actAsOtherClerk(other, number, Act::Save); },
                    [&] { actInWindow(b, act); });
            } else {
                std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
                first = actAsOtherClerk(*other, number, Act::Save);
                actInWindow(b, act);
            }
            EXPECT_TRUE(first.ok()) << first.message().toStdString();
            EXPECT_EQ(lastText(), kChanged);
            EXPECT_EQ(lastCaption(), S("資料錯誤"));
            EXPECT_EQ(storedLines(number), corrected);
            EXPECT_EQ(storedHeader(number), QStringLiteral("360|360||"));
            // The window shows the voucher as stored now.
            EXPECT_EQ(b.shownNumber(), number);
            EXPECT_FALSE(b.hasUnsavedChanges());
            EXPECT_EQ(header(b.header(), "finm_deb"), QStringLiteral("360"));
            EXPECT_EQ(header(b.header(), "finm_pre"), QString());
            EXPECT_EQ(header(b.header(), "finm_lock"), QString());
            ASSERT_TRUE(b.lines().locate(QStringLiteral("find_sn"), {2}));
            EXPECT_EQ(b.lines().fieldByName(QStringLiteral("find_dec")).asString(), QStringLiteral("260"));

            script->clear();
            actInWindow(b, act);
            EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
            EXPECT_EQ(storedLines(number), corrected);
            EXPECT_EQ(storedHeader(number),
                      act == Act::Save ? S("360|360||更正") : QStringLiteral("360|360|") + main_user_name + u'|');
        }
    }
}

// The opening voucher shown in voucher entry while the opening window posts
// it, or takes its mark off: voucher entry's save is refused and shows the
// voucher as stored; saved again, the posted mark stays as the opening
// window left it. The refusal and the voucher read again keep a mark written
// from the screen equal to the stored one here, so whether voucher entry's
// voucher carries the mark at all is told by
// VoucherSessionTest.ItsVoucherLeavesTheOpeningsPostedMark.
TEST_P(VoucherClerksTest, VoucherEntryIsRefusedOverAnOpeningPostedOrUnpostedMeanwhile)
{
    for (const bool postedFirst : {false, true}) {
        SCOPED_TRACE(postedFirst ? "unposted meanwhile" : "posted meanwhile");
        forgetVouchers();
        exec(QStringLiteral("delete from finpos"));
        ASSERT_NO_FATAL_FAILURE(saveOpeningVoucher());
        if (postedFirst) {
            ASSERT_TRUE(quelt::postOpening(db(), kComp).ok());
        }
        main_stock_no = quelt::kOpeningVoucherNumber;
        VoucherWindow b;
        ASSERT_EQ(b.shownNumber(), quelt::kOpeningVoucherNumber);
        {
            std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
            const quelt::Result changed =
                postedFirst ? quelt::unlockOpening(*other, kComp) : quelt::postOpening(*other, kComp);
            ASSERT_TRUE(changed.ok()) << changed.message().toStdString();
        }
        const QString mark = postedFirst ? QString() : QStringLiteral("lock");
        const auto storedMark = [this] {
            return scalar(QStringLiteral("select coalesce(finm_temp, '') from fincm where comp = ? and finm_no = ?"),
                          {kComp, quelt::kOpeningVoucherNumber})
                .toString();
        };
        actInWindow(b, Act::Save);
        EXPECT_EQ(lastText(), kChanged);
        EXPECT_EQ(storedMark(), mark);
        EXPECT_EQ(header(b.header(), "finm_temp"), mark);
        EXPECT_FALSE(b.hasUnsavedChanges());

        script->clear();
        actInWindow(b, Act::Save);
        EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
        EXPECT_EQ(storedMark(), mark);
        EXPECT_EQ(scalar(QStringLiteral("select finm_pre from fincm where comp = ? and finm_no = ?"),
                         {kComp, quelt::kOpeningVoucherNumber})
                      .toString(),
                  S("更正"));
        EXPECT_EQ(count(QStringLiteral("select count(*) from finpos")), 2); // the "開帳" rows stand
    }
}

QUELT_INSTANTIATE_ENGINES(VoucherClerksTest);
