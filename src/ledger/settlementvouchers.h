#pragma once

// The settlement family of the voucher transfer: receipts ("應收", rule kind
// O2) and payments ("應付", P2) of `acct_m` turned into transfer vouchers,
// one per settlement, by the rules of the kind in amount-code order:
// "000006" the settled amount, "000005" the discount, "000200" the cash,
// "000900" the new over-payment, "000500" the over-payment used. After the
// rule lines comes one line per cheque (`acct_check`) on the account, name
// and side of rule "000100", then one per remittance (`acct_bank`) on the
// remittance's ledger account with the side of rule "000400" (no line when
// that account is not in the chart). Each line's local amount is the amount
// times the rate text "%.2f"; a local amount of 0 yields no line.
//
// In the settlement's transaction besides the voucher: its cash becomes one
// petty-cash row (`cash`, "貨款", signed by the side) unless the settlement
// has one; each cheque not yet registered (by number and note kind) a `che`
// row "未處理" numbered voucher number + line number with its `che_det`
// registration line; each remittance a `cash_op` row "匯款" numbered the
// same way, signed by the side. Clearing the voucher number removes those
// "匯款" rows again, so a second transfer does not double the bank
// movements; the petty cash and the cheques stay. A received cheque's bank
// (`ch_nbid`) is its drawer's, written as given; a payment's cheques are
// drawn on the company's bank accounts, and the remittances go through them.
// A settlement whose remittance or payment cheque names a bank that is no
// bank account of the company as it is read is named and skipped
// ("匯款銀行 X9: 無此銀行！請重新輸入銀行！"). Those accounts are held
// against their delete before any row naming them is written: a settlement
// naming one deleted meanwhile fails whole
// ("資料已被其他使用者刪除，請重新查詢！") and the run stops there; a delete
// deciding meanwhile waits and then counts them.

#include "ledger/vouchertransfer.h"

namespace quelt {

class SettlementFamily : public TransferFamilyBase {
public:
    SettlementFamily(qdb::Connection &connection, const QString &comp) : TransferFamilyBase(connection, comp) {}

    /// The choices, "應收" first.
    static QStringList choices();

    QString table() const override { return QStringLiteral("acct_m"); }
    QString dateColumn() const override { return QStringLiteral("acct_date"); }
    QStringList keyColumns() const override { return {QStringLiteral("acct_type"), QStringLiteral("acct_no")}; }
    QString kindCondition(const QString &) const override { return QStringLiteral(" and acct_type = ?"); }
    QVariantList kindValues(const QString &choice) const override { return {choice}; }
    QString listOrder() const override { return QStringLiteral("acct_date, acct_no"); }
    Result prepare(const QString &choice, const QString &user) override;
    Expected<TransferVoucher> voucherFor(const qdb::Dataset &record) const override;
    QString recordName(const qdb::Dataset &record) const override;
    Result clearAlongside(const qdb::Dataset &record, const QString &number) override;

private:
    bool m_payable = false;
    QString m_user;
};

} // namespace quelt
