/*
 * Turns deposit rows into two-line transfer vouchers. kindValues() maps a choice to the
 * `stock_type` the rows are filtered on. prepare() checks the choice and the typed advance
 * accounts, then remembers the choice. voucherFor() and recordName() both read that remembered
 * `m_choice`, so prepare() has to run before them for the same choice.
 */
#include "ledger/depositvouchers.h"

#include "common/numfmt.h"

namespace quelt {

namespace {

const QString kOrderDeposit = QStringLiteral("訂單預收");

} // namespace

QStringList OrderDepositFamily::choices()
{
    return {kOrderDeposit, QStringLiteral("採購預付")};
}

void OrderDepositFamily::setAdvanceAccounts(const QString &received, const QString &paid)
{
    m_received.code = received;
    m_paid.code = paid;
}

QVariantList OrderDepositFamily::kindValues(const QString &choice) const
{
    // Any choice other than "訂單預收" filters on "採購".
    return {choice == kOrderDeposit ? QStringLiteral("訂購") : QStringLiteral("採購")};
}

Result OrderDepositFamily::prepare(const QString &choice, const QString &user)
{
    if (Result chosen = checkChoice(choice, choices()); !chosen)
        return chosen;
    m_choice = choice;
    return prepareAccounts(user, {&m_received, &m_paid});
}

Expected<TransferVoucher> OrderDepositFamily::voucherFor(const qdb::Dataset &record) const
{
    const QString currency = recordText(record, "acct_cuery");
    const Expected<TransferCurrencies::Terms> terms = currencyTerms(currency);
    if (!terms)
        return terms.result();
    const QString number = recordText(record, "rec_no");
    // E.g. choice "訂單預收", `rec_no` "A001" and `acct_memo` "定金" give "訂單預收:A001 定金". It heads the
    // voucher and is also every line's summary.
    const QString memo = m_choice + QLatin1Char(':') + number + QLatin1Char(' ') + recordText(record, "acct_memo");
    TransferVoucher made;
    Voucher &voucher = made.voucher;
    voucher = fixedVoucher(recordText(record, "acct_date"), kTransferVoucherKind, memo, currency,
                           recordNumber(record, "acct_cuery1"), terms->pattern);

    const double deposit = recordNumber(record, "acct_over");
    // The voucher amount is rounded by the currency's pattern. The local amount is worked from the
    // unrounded deposit at the current rate, not from the stored `acct_cuery1` rate given to the
    // header.
    const double amount = roundFmt(terms->pattern, deposit);
    const double local = localAmount(deposit, terms->rate);
    const bool received = m_choice == kOrderDeposit;
    const QString cash = QStringLiteral("1101");
    const QString cashName = QStringLiteral("庫存現金");
    VoucherLine debit = received ? fixedLine(1, cash, cashName, true, amount, local)
                                 : fixedLine(1, m_paid.code, m_paid.name, true, amount, local);
    VoucherLine credit = received ? fixedLine(2, m_received.code, m_received.name, false, amount, local)
                                  : fixedLine(2, cash, cashName, false, amount, local);
    // Both lines get the same summary, party and origin number. A received deposit names a
    // customer ("客戶"), a prepayment a supplier ("廠商").
    for (VoucherLine *line : {&debit, &credit}) {
        line->summary = memo;
        line->partyKind = received ? QStringLiteral("客戶") : QStringLiteral("廠商");
        line->party = recordText(record, "acct_ip");
        line->origin = number;
        voucher.lines.push_back(*line);
    }
    // Totals are set only after both lines are pushed, so they cover the pair.
    setTransferTotals(voucher);
    return made;
}

QString OrderDepositFamily::recordName(const qdb::Dataset &record) const
{
    return m_choice + QLatin1Char(' ') + recordText(record, "rec_no") + QLatin1Char('-') + recordText(record, "sn");
}

} // namespace quelt
