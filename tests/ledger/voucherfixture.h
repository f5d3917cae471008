#pragma once

// Voucher entry's fixture: the ledger company with NT$ ("%.0f") and US$
// ("%.2f" at 32.5), a small chart with revenue and payables, and helpers
// that type lines into a voucher window and store vouchers.

#include "ledger/voucherwindow.h"
#include "ledgerfixture.h"

class VoucherTest : public LedgerTest {
protected:
    void SetUp() override;

    /// A new line typed as a user types it: the account, then the amounts
    /// (an empty text leaves that side alone).
    static void typeLine(VoucherWindow &w, const QString &account, const QString &debit, const QString &credit);
    /// A stored voucher of two balanced lines of `amount`.
    void storeVoucher(const QString &number, const QString &date, double amount,
                      const QString &kind = QStringLiteral("轉帳傳票"), const QString &summary = QString());
    /// The opening voucher saved as the opening entry saves it, unposted:
    /// 1101001 debit 500 against 2141 credit 500, dated 2024/01/01.
    void saveOpeningVoucher();
    /// No voucher stored and no message shown: a case starts afresh.
    void forgetVouchers();
    /// The voucher numbers of the company, in number order.
    QStringList voucherNumbers();
};
