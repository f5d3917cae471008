// The voucher session without a window: opening and browsing by number as
// text, a new voucher numbered by its date, lines added and saved through
// the balance check, approval, a refused save writing nothing, deleting,
// and a writer without a window going through its writing part.

#include <memory>

#include "common/globals.h"
#include "ledger/openingentry.h"
#include "ledger/vouchersession.h"
#include "voucherfixture.h"

using quelt::VoucherSession;

namespace {

void addLine(VoucherSession &s, const char *account, double debit, double credit)
{
    ASSERT_TRUE(s.lines().append());
    s.lines().fieldByName(QStringLiteral("find_acc")).setAsString(QString::fromLatin1(account));
    s.lines().fieldByName(QStringLiteral("find_dec")).setAsDouble(debit);
    s.lines().fieldByName(QStringLiteral("find_cre")).setAsDouble(credit);
    ASSERT_TRUE(s.lines().post());
}

} // namespace

class VoucherSessionTest : public VoucherTest {};

TEST_P(VoucherSessionTest, OpensAndBrowsesByNumberAsText)
{
    storeVoucher(QStringLiteral("0000000000"), QStringLiteral("2024/01/01"), 5);
    storeVoucher(QStringLiteral("F240102001"), QStringLiteral("2024/01/02"), 10);
    storeVoucher(QStringLiteral("F240103001"), QStringLiteral("2024/01/03"), 20);
    VoucherSession s(db(), kComp);
    ASSERT_TRUE(*s.openLatest());
    EXPECT_EQ(s.shownNumber(), QStringLiteral("F240103001"));
    EXPECT_EQ(s.lines().recordCount(), 2);
    ASSERT_TRUE(*s.browse(false));
    EXPECT_EQ(s.shownNumber(), QStringLiteral("F240102001"));
    ASSERT_TRUE(*s.browse(false));
    EXPECT_EQ(s.shownNumber(), QStringLiteral("0000000000")); // the opening voucher sorts first
    EXPECT_FALSE(*s.browse(false));
    EXPECT_EQ(s.shownNumber(), QStringLiteral("0000000000")); // at the end it stays
    ASSERT_TRUE(*s.openHighest());
    EXPECT_EQ(s.shownNumber(), QStringLiteral("F240103001"));
    EXPECT_FALSE(*s.open(QStringLiteral("F249999001")));
    EXPECT_TRUE(s.shownNumber().isEmpty());
}

TEST_P(VoucherSessionTest, ANewVoucherIsNumberedCheckedSavedApprovedAndDeleted)
{
    storeVoucher(QStringLiteral("F240301004"), QStringLiteral("2024/03/01"), 10);
    VoucherSession s(db(), kComp);
    ASSERT_TRUE(s.startNew([](qdb::Dataset &h) {
                     h.fieldByName(QStringLiteral("comp")).setAsString(kComp);
                     h.fieldByName(QStringLiteral("finm_dat")).setAsString(QStringLiteral("2024/03/01"));
                     h.fieldByName(QStringLiteral("finm_type")).setAsString(QStringLiteral("轉帳傳票"));
                     h.fieldByName(QStringLiteral("finm_cur")).setAsString(QStringLiteral("NT$"));
                     h.fieldByName(QStringLiteral("finm_num")).setAsDouble(1);
                     h.fieldByName(QStringLiteral("finm_for")).setAsString(QStringLiteral("%.0f"));
                 }).ok());
    EXPECT_TRUE(s.isNew());
    EXPECT_TRUE(s.untouchedNew());
    ASSERT_TRUE(s.renumber().ok());
    EXPECT_EQ(s.shownNumber(), QStringLiteral("F240301005"));
    EXPECT_FALSE(s.untouchedNew());

    // Unbalanced: refused, nothing written, the lines stay.
    addLine(s, "1101001", 100, 0);
    addLine(s, "4101", 0, 99);
    quelt::Voucher v = s.voucher();
    EXPECT_EQ(s.save(v).message(), QStringLiteral("分錄明細借／貸不平衡！請重新確認！"));
    EXPECT_EQ(voucherNumbers(), QStringList{"F240301004"});
    EXPECT_EQ(s.lines().recordCount(), 2);

    // Balanced: added under its number, the unused side 0.
    ASSERT_TRUE(s.lines().edit());
    s.lines().fieldByName(QStringLiteral("find_cre")).setAsDouble(100);
    ASSERT_TRUE(s.lines().post());
    v = s.voucher();
    bool renumbered = true;
    ASSERT_TRUE(s.save(v, &renumbered).ok());
    EXPECT_FALSE(renumbered);
    EXPECT_EQ(voucherNumbers(), (QStringList{"F240301004", "F240301005"}));
    EXPECT_EQ(rowsText(QStringLiteral("select find_sn, find_acc, find_dec, find_cre from fincd where comp = ? and "
                                      "find_no = ? order by find_sn"),
                       {kComp, QStringLiteral("F240301005")}),
              (QStringList{"1|1101001|100|0", "2|4101|0|100"}));

    ASSERT_TRUE(*s.open(QStringLiteral("F240301005")));
    EXPECT_FALSE(s.isNew());
    ASSERT_TRUE(s.setApproval(QStringLiteral("主管"), QStringLiteral("2024/05/17")).ok());
    EXPECT_EQ(scalar(QStringLiteral("select finm_lock from fincm where comp = ? and finm_no = ?"),
                     {kComp, QStringLiteral("F240301005")})
                  .toString(),
              QStringLiteral("主管"));

    ASSERT_TRUE(s.remove().ok());
    EXPECT_EQ(voucherNumbers(), QStringList{"F240301004"});
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from fincd where comp = ? and find_no = ?"),
                     {kComp, QStringLiteral("F240301005")})
                  .toInt(),
              0);
}

// The voucher voucher entry saves carries no posted mark of the opening
// voucher: the opening window posts it or takes the mark off on another
// connection after the session read it, and the voucher as read, written
// over it, leaves the mark as the opening window left it. Voucher entry's
// own save is then refused as changed meanwhile and shows what is stored
// (VoucherClerksTest), so only a write without that check tells whether the
// voucher carries the mark it read.
TEST_P(VoucherSessionTest, ItsVoucherLeavesTheOpeningsPostedMark)
{
    struct Case {
        const char *name;
        bool postedBefore;
        QString mark;
    };
    const Case cases[] = {{"posted meanwhile", false, QStringLiteral("lock")},
                          {"taken off meanwhile", true, QString()}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        forgetVouchers();
        exec(QStringLiteral("delete from finpos"));
        ASSERT_NO_FATAL_FAILURE(saveOpeningVoucher());
        if (c.postedBefore) {
            ASSERT_TRUE(quelt::postOpening(db(), kComp).ok());
        }
        VoucherSession s(db(), kComp);
        ASSERT_TRUE(*s.open(quelt::kOpeningVoucherNumber));
        {
            std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
            const quelt::Result changed =
                c.postedBefore ? quelt::unlockOpening(*other, kComp) : quelt::postOpening(*other, kComp);
            ASSERT_TRUE(changed.ok()) << changed.message().toStdString();
        }
        quelt::Voucher v = s.voucher();
        v.summary = QStringLiteral("期初");
        ASSERT_TRUE(s.replaceVoucher(v).ok());
        EXPECT_EQ(rowsText(QStringLiteral("select finm_pre, coalesce(finm_temp, '') from fincm where comp = ? and "
                                          "finm_no = ?"),
                           {kComp, quelt::kOpeningVoucherNumber}),
                  QStringList{QStringLiteral("期初|") + c.mark});
        EXPECT_EQ(count(QStringLiteral("select count(*) from finpos")), 2); // the "開帳" rows stand
    }
}

QUELT_INSTANTIATE_ENGINES(VoucherSessionTest);
