#pragma once

// The adjusting-entry family of the voucher transfer: the instalment rows
// of `finsam_p` ("調整") turned into transfer vouchers ("轉帳傳票"), one per
// row without voucher number, dated on the row's date. A voucher carries
// the entry's lines (`finsam_d` of the same kind and number, in line order),
// each with A = the row's amount x the line's percentage / 100 on the line's
// side and the local amount L = A x the "%.2f" text of the rate, both kept
// with their decimals (15 significant digits); a line whose L is 0 is left
// out and the next takes the following number. Each voucher takes the
// currency (code, rate and pattern) of its own row. A row whose currency
// the company lacks is named and skipped, so no voucher of nothing is made;
// so is a row whose amount, currency or description another clerk saved
// otherwise after the list was loaded.
//
//   AdjustingEntryFamily family(db, comp, user, today);
//   VoucherTransfer transfer(db, family, comp);
//   transfer.load(list, adjustingEntryKind().word, from, to);
//   const TransferOutcome done = transfer.run(list, adjustingEntryKind().word, user);

#include "ledger/vouchertransfer.h"

#include <QHash>
#include <QString>

#include <vector>

namespace quelt {

class AdjustingEntryFamily : public TransferFamilyBase {
public:
    /// `user` and `today` are stamped as the vouchers' writer and saving date.
    AdjustingEntryFamily(qdb::Connection &connection, const QString &comp, const QString &user, const QString &today);

    QString table() const override { return QStringLiteral("finsam_p"); }
    QString dateColumn() const override { return QStringLiteral("sam_date"); }
    QStringList keyColumns() const override
    {
        return {QStringLiteral("sam_type"), QStringLiteral("sam_no"), QStringLiteral("sam_date")};
    }
    QString kindCondition(const QString &) const override { return QStringLiteral(" and sam_type = ?"); }
    QVariantList kindValues(const QString &choice) const override { return {choice}; }
    QString listOrder() const override { return QStringLiteral("sam_date, sam_no"); }
    Result prepare(const QString &choice, const QString &user) override;
    Expected<TransferVoucher> voucherFor(const qdb::Dataset &record) const override;
    QString recordName(const qdb::Dataset &record) const override;
    /// The instalment's amount, currency and description as listed.
    QStringList listedColumns() const override
    {
        return {QStringLiteral("sam_num"), QStringLiteral("sam_cur"), QStringLiteral("sam_memo")};
    }

private:
    struct EntryLine {
        QString account;
        QString name;
        QString side;
        double percent = 0;
        QString department;
    };

    QString m_user;
    QString m_today;
    QHash<QString, std::vector<EntryLine>> m_entryLines; ///< by sam_no
};

} // namespace quelt
