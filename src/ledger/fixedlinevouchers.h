#pragma once

// What the fixed-line families of the voucher transfer share (bank
// operations, cheque movements, order deposits): two-line vouchers on
// accounts typed on their tab, each checked against the chart before the
// first record of a run, and the transferring user stamped as the voucher's
// writer. Each voucher has lines 1 and 2, one on each side, 0 written on the
// other side of each.

#include "ledger/vouchertransfer.h"

#include <initializer_list>

namespace quelt {

/// An account typed on a tab: its code, the message when the chart lacks
/// it, and its name from the chart once checked.
struct TypedAccount {
    QString code;
    QString wrongMessage;
    QString name;
};

class FixedLineFamily : public TransferFamilyBase {
public:
    using TransferFamilyBase::TransferFamilyBase;

protected:
    /// Checks the accounts in order (the first missing one refuses with its
    /// message and nothing is written), takes their names, reads the
    /// currencies and remembers the user.
    Result prepareAccounts(const QString &user, std::initializer_list<TypedAccount *> accounts);
    /// The header of a two-line voucher dated `date` of `kind`, stamped
    /// with the user.
    Voucher fixedVoucher(const QString &date, const QString &kind, const QString &summary, const QString &currency,
                         double rate, const QString &pattern) const;

    QString m_user;
};

} // namespace quelt
