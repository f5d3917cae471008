#include "ledger/fixedlinevouchers.h"

namespace quelt {

Result FixedLineFamily::prepareAccounts(const QString &user, std::initializer_list<TypedAccount *> accounts)
{
    for (TypedAccount *account : accounts) {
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
    Voucher voucher;
    voucher.date = voucher.enteredOn = voucher.savedOn = date;
    voucher.kind = kind;
    voucher.summary = summary;
    voucher.currency = currency;
    voucher.rate = rate;
    voucher.pattern = pattern;
    voucher.user = m_user;
    return voucher;
}

} // namespace quelt
