#pragma once

// The cheque-movement family of the voucher transfer: the cashing ("兌現")
// and adjustment ("調整") lines of the cheque register (`che_det`) of
// received ("應收") or issued ("應付") cheques turned into two-line transfer
// vouchers between the bank of the line's processing batch (`che_dep`, its
// bank of the same company and that bank's ledger account) and the notes
// account typed on the tab, in the batch's currency at its current rate:
//
//   "應收兌現": bank D, notes receivable C    "應收調整": notes receivable D, bank C
//   "應付兌現": notes payable D, bank C       "應付調整": bank D, notes payable C
//
// The notes line names the cheque's party. The amount is `det_chamou` to two
// decimals, rounded by the currency's pattern; the local amount "%.0f" of
// it times the rate; the header totals are the voucher-currency sums.

#include "ledger/fixedlinevouchers.h"

namespace quelt {

class ChequeMovementFamily : public FixedLineFamily {
public:
    using FixedLineFamily::FixedLineFamily;

    /// The choices, "應收兌現" first.
    static QStringList choices();
    /// The notes accounts typed on the tab ("1141" and "2141" by default).
    void setNoteAccounts(const QString &receivable, const QString &payable);

    QString table() const override { return QStringLiteral("che_det"); }
    QString dateColumn() const override { return QStringLiteral("det_dat"); }
    QStringList keyColumns() const override { return {QStringLiteral("det_depno"), QStringLiteral("det_chno")}; }
    QString kindCondition(const QString &) const override
    {
        return QStringLiteral(" and det_type = ? and det_stat2 like ?");
    }
    QVariantList kindValues(const QString &choice) const override;
    QString listOrder() const override { return QStringLiteral("det_dat, det_chno"); }
    Result prepare(const QString &choice, const QString &user) override;
    Expected<TransferVoucher> voucherFor(const qdb::Dataset &record) const override;
    QString recordName(const qdb::Dataset &record) const override;

private:
    QString m_choice;
    TypedAccount m_receivable{QStringLiteral("1141"), QStringLiteral("應收票據科目錯誤！請重新輸入！"), {}};
    TypedAccount m_payable{QStringLiteral("2141"), QStringLiteral("應付票據科目錯誤！請重新輸入！"), {}};
};

} // namespace quelt
