#pragma once

// The repair family of the voucher transfer: repair charges ("維修費用",
// `service_m`, rule kind S2) and payments received on repair orders
// ("維修收款", `service_ar`, S1) turned into transfer vouchers, one per row.
// Every known amount code ("0001" to "0004") takes the row's total
// (`ser_total` of a charge, `ser_num` of a payment); the local amount is the
// total times the rate text "%.2f", and a local amount of 0 yields no line.
// The lines name no party. A payment is found by its order number and
// sequence.

#include "ledger/vouchertransfer.h"

namespace quelt {

class RepairFamily : public TransferFamilyBase {
public:
    enum class Kind { Charges, Payments };
    RepairFamily(qdb::Connection &connection, const QString &comp, Kind kind)
        : TransferFamilyBase(connection, comp), m_kind(kind)
    {}

    /// The choices, "維修費用" first.
    static QStringList choices();
    /// The choice of this family's kind.
    QString choice() const;

    QString table() const override;
    QString dateColumn() const override { return QStringLiteral("ser_date"); }
    QStringList keyColumns() const override;
    QString kindCondition(const QString &) const override { return QString(); }
    QVariantList kindValues(const QString &) const override { return {}; }
    QString listOrder() const override;
    Result prepare(const QString &choice, const QString &user) override;
    Expected<TransferVoucher> voucherFor(const qdb::Dataset &record) const override;
    QString recordName(const qdb::Dataset &record) const override;

private:
    Kind m_kind;
};

} // namespace quelt
