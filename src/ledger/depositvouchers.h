#pragma once

// The order-deposit family of the voucher transfer: deposits received on
// customer orders ("訂單預收", `acct_over` rows of "訂購") and prepayments
// on purchase orders ("採購預付", rows of "採購") turned into two-line
// transfer vouchers between cash ("1101" 庫存現金) and the advance account
// typed on the tab: "訂單預收" debits cash and credits advances received,
// "採購預付" debits prepayments and credits cash. The voucher keeps the
// deposit's stored rate; its local amounts are "%.0f" of the amount at the
// currency's current rate.

#include "ledger/fixedlinevouchers.h"

namespace quelt {

class OrderDepositFamily : public FixedLineFamily {
public:
    using FixedLineFamily::FixedLineFamily;

    /// The choices, "訂單預收" first.
    static QStringList choices();
    /// The advance accounts typed on the tab ("2251" and "1256" by default).
    void setAdvanceAccounts(const QString &received, const QString &paid);

    QString table() const override { return QStringLiteral("acct_over"); }
    QString dateColumn() const override { return QStringLiteral("acct_date"); }
    QStringList keyColumns() const override
    {
        return {QStringLiteral("rec_no"), QStringLiteral("sn"), QStringLiteral("stock_type"),
                QStringLiteral("acct_date")};
    }
    QString kindCondition(const QString &) const override { return QStringLiteral(" and stock_type = ?"); }
    QVariantList kindValues(const QString &choice) const override;
    QString listOrder() const override { return QStringLiteral("acct_date, rec_no, sn"); }
    Result prepare(const QString &choice, const QString &user) override;
    Expected<TransferVoucher> voucherFor(const qdb::Dataset &record) const override;
    QString recordName(const qdb::Dataset &record) const override;

private:
    QString m_choice;
    TypedAccount m_received{QStringLiteral("2251"), QStringLiteral("暫收款科目錯誤！請重新輸入！"), {}};
    TypedAccount m_paid{QStringLiteral("1256"), QStringLiteral("暫付款科目錯誤！請重新輸入！"), {}};
};

} // namespace quelt
