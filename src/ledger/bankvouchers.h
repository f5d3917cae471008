#pragma once

// The bank-operation family of the voucher transfer: deposits ("存款作業",
// cash into a bank: "現金支出"), withdrawals ("提款作業", "現金收入") and
// transfers between banks ("銀行轉出", "轉帳傳票") of `cash_op` turned into
// two-line vouchers in NT$ at 1 with "%.0f": the listed row's bank (its
// ledger account `finc_acc`) against the cash account typed on the tab, or
// for a transfer the paying bank against the receiving one. Only the paying
// row of a transfer (`cop_lamou` <= 0) is listed and takes the voucher
// number. The amount is "%.0f" of `cop_amou` x `cop_num`.

#include "ledger/fixedlinevouchers.h"

namespace quelt {

class BankOperationFamily : public FixedLineFamily {
public:
    using FixedLineFamily::FixedLineFamily;

    /// The choices, "存款作業" first.
    static QStringList choices();
    /// The cash account typed on the tab ("1101" by default).
    void setCashAccount(const QString &code) { m_cash.code = code; }

    QString table() const override { return QStringLiteral("cash_op"); }
    QString dateColumn() const override { return QStringLiteral("cop_dat"); }
    QStringList keyColumns() const override { return {QStringLiteral("qrowid")}; }
    QString kindCondition(const QString &choice) const override;
    QVariantList kindValues(const QString &choice) const override
    {
        return {QString(choice.left(2) + QLatin1Char('%'))};
    }
    QString listOrder() const override { return QStringLiteral("cop_dat, cop_no"); }
    Result prepare(const QString &choice, const QString &user) override;
    Expected<TransferVoucher> voucherFor(const qdb::Dataset &record) const override;
    QString recordName(const qdb::Dataset &record) const override;

private:
    QString m_choice;
    TypedAccount m_cash{QStringLiteral("1101"), QStringLiteral("現金科目錯誤！請重新輸入！"), {}};
};

} // namespace quelt
