/*
 * Holds the two helpers the fixed-line families share: prepareAccounts() runs once before a run,
 * and fixedVoucher() builds each voucher's header.
 */
#include "ledger/fixedlinevouchers.h"

namespace quelt {

Result FixedLineFamily::prepareAccounts(const QString &user, std::initializer_list<TypedAccount *> accounts)
{
    for (TypedAccount *account : accounts) {
        // Stops at the first account the chart lacks. Accounts after it keep their old names, and
        // `m_user` is not replaced.
        const Expected<QString> name = transferAccountName(m_connection, m_comp, account->code, account->wrongMessage);
        if (!name)
            return name.result();
        account->name = *name;
    }
    m_user = user;
    return readTerms();
}

Voucher FixedLineFamily::fixedVoucher(const QString &date, const QString &kind, const QString &summary,
                                      const QString &currency, double rate, const QString &pattern) const
{
    Voucher voucher = ruleVoucher(date, summary, currency, rate, pattern);
    // The lines keep the header's rate.
    voucher.linesRate.reset();
    voucher.kind = kind;
    voucher.user = m_user;
    return voucher;
}

} // namespace quelt
