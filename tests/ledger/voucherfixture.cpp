/*
 * Builds the voucher tests' database on top of the ledger fixture, with currency formats, a US$
 * rate and a few extra classes and accounts, and adds helpers. One helper types a line into a
 * window's line dataset, one writes a balanced two-line voucher through the voucher writer, one
 * saves an opening voucher, one wipes all vouchers, and one lists the company's voucher numbers in
 * order.
 */
#include "voucherfixture.h"

#include "common/globals.h"
#include "ledger/openingentry.h"
#include "ledger/voucherwriter.h"

void VoucherTest::SetUp()
{
    // ASSERT_NO_FATAL_FAILURE returns from this SetUp if the base one failed fatally, so none of
    // the updates below run on a half-built database.
    ASSERT_NO_FATAL_FAILURE(LedgerTest::SetUp());
    exec(
        QStringLiteral("update cuery set cuery_for = '%.0f', cuery_for2 = '#,##0' where comp = ? and cuery_no = 'NT$'"),
        {kComp});
    // With 32.5 as the rate, 10 US$ stands for 325 in local money, shown with two decimals.
    exec(QStringLiteral("update cuery set cuery_num = 32.5, cuery_for = '%.2f', cuery_for2 = '#,##0.00' "
                        "where comp = ? and cuery_no = 'US$'"),
         {kComp});
    storeSmallChart();
    // Each account follows the class codes above it, 2 and 21 before 2141, and 4 and 41 before
    // 4101.
    storeClass(QStringLiteral("2"), QStringLiteral("負債"));
    storeClass(QStringLiteral("21"), QStringLiteral("流動負債"));
    storeAccount(QStringLiteral("2141"), QStringLiteral("應付票據"));
    storeClass(QStringLiteral("4"), QStringLiteral("營業收入"));
    storeClass(QStringLiteral("41"), QStringLiteral("銷貨收入"));
    storeAccount(QStringLiteral("4101"), QStringLiteral("銷貨收入"));
}

void VoucherTest::typeLine(VoucherWindow &w, const QString &account, const QString &debit, const QString &credit)
{
    // An ASSERT in a helper only returns from the helper, so a failed append stops typing the line
    // while the calling test goes on.
    ASSERT_TRUE(w.lines().append());
    EXPECT_TRUE(w.lines().fieldByName(QStringLiteral("find_acc")).setText(account));
    // An empty text skips that side, so ("4101", "", "100") sets only the credit.
    if (!debit.isEmpty()) {
        EXPECT_TRUE(w.lines().fieldByName(QStringLiteral("find_dec")).setText(debit));
    }
    if (!credit.isEmpty()) {
        EXPECT_TRUE(w.lines().fieldByName(QStringLiteral("find_cre")).setText(credit));
    }
}

void VoucherTest::storeVoucher(const QString &number, const QString &date, double amount, const QString &kind,
                               const QString &summary)
{
    quelt::Voucher v;
    v.comp = kComp;
    v.number = number;
    v.date = date;
    v.kind = kind;
    v.currency = QStringLiteral("NT$");
    v.summary = summary;
    quelt::VoucherLine debit;
    debit.account = QStringLiteral("1101001");
    // Foreign and local sides get the same amount, so 10 gives 10 and 10 on the debit line and on
    // the credit line.
    debit.debit = debit.localDebit = amount;
    quelt::VoucherLine credit;
    credit.account = QStringLiteral("4101");
    credit.credit = credit.localCredit = amount;
    v.lines = {debit, credit};
    v.computeTotals();
    ASSERT_TRUE(quelt::VoucherWriter(db()).replaceVoucher(v).ok());
}

void VoucherTest::saveOpeningVoucher()
{
    quelt::Voucher opening =
        quelt::newOpeningVoucher(kComp, QStringLiteral("NT$"), main_user_name, QStringLiteral("2024/01/01"));
    quelt::VoucherLine cash;
    cash.account = QStringLiteral("1101001");
    cash.debit = 500;
    quelt::VoucherLine payable;
    payable.account = QStringLiteral("2141");
    payable.credit = 500;
    opening.lines = {cash, payable};
    ASSERT_TRUE(quelt::saveOpening(db(), opening).ok());
}

void VoucherTest::forgetVouchers()
{
    // Both tables are emptied for every company, not only kComp, and the lines go before their
    // headers.
    exec(QStringLiteral("delete from fincd"));
    exec(QStringLiteral("delete from fincm"));
    script->clear();
}

QStringList VoucherTest::voucherNumbers()
{
    // The sort is on the number as text, so "0000000000" comes before "F240102001".
    return column(QStringLiteral("select finm_no from fincm where comp = ? order by finm_no"), {kComp});
}
