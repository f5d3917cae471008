/*
 * Builds the two-line transfer voucher for one cheque-movement record. The chosen movement
 * ("應收兌現", "應付兌現", "應收調整", "應付調整") fixes the note kind, the operation and the note account. The
 * record's batch leads through che_dep and bank to the bank account and currency, and the cheque's
 * party comes from che by its second number. prepare must run before voucherFor, because
 * voucherFor reads m_choice and the account names that prepareAccounts fills.
 */
#include "ledger/chequevouchers.h"

#include "common/dbread.h"
#include "common/numfmt.h"

namespace quelt {

namespace {

// "應收兌現" -> "應收票據"; "兌現".
QString noteKind(const QString &choice)
{
    // Each choice is four characters: the first two give the side and the last two the operation.
    // For example, "應付調整" gives "應付票據" and "調整".
    return choice.left(2) + QStringLiteral("票據");
}

QString operation(const QString &choice)
{
    return choice.right(2);
}

} // namespace

QStringList ChequeMovementFamily::choices()
{
    return {QStringLiteral("應收兌現"), QStringLiteral("應付兌現"), QStringLiteral("應收調整"),
            QStringLiteral("應付調整")};
}

void ChequeMovementFamily::setNoteAccounts(const QString &receivable, const QString &payable)
{
    m_receivable.code = receivable;
    m_payable.code = payable;
}

QVariantList ChequeMovementFamily::kindValues(const QString &choice) const
{
    // For example, "應收兌現" gives {"應收票據", "%兌現"}, a LIKE pattern ending in the operation.
    return {noteKind(choice), QString(QLatin1Char('%') + operation(choice))};
}

Result ChequeMovementFamily::prepare(const QString &choice, const QString &user)
{
    if (Result chosen = checkChoice(choice, choices()); !chosen)
        return chosen;
    m_choice = choice;
    // Both accounts are checked whichever side is transferred.
    return prepareAccounts(user, {&m_receivable, &m_payable});
}

Expected<TransferVoucher> ChequeMovementFamily::voucherFor(const qdb::Dataset &record) const
{
    const QString kind = noteKind(m_choice);
    const QString chequeNumber = recordText(record, "det_chno");
    const QString batch = recordText(record, "det_depno");
    // The batch's bank is the company's own.
    const auto banks = readRows(m_connection,
                                QStringLiteral("select d.dep_cur, b.finc_acc, a.acct_cn from che_dep d "
                                               "left join bank b on b.comp = d.comp and b.bank_no = d.dep_bank "
                                               "left join acct a on a.comp = d.comp and a.acct_4 = b.finc_acc "
                                               "where d.comp = ? and d.dep_no = ?"),
                                {m_comp, batch}, QStringLiteral("票據處理單讀取失敗"));
    if (!banks)
        return banks.result();
    // A batch with no row gives empty values, so the currency, bank code and bank name go on
    // empty.
    const QVariantList bank = banks->empty() ? QVariantList() : banks->front();
    const QString currency = bank.value(0).toString();
    const Expected<TransferCurrencies::Terms> terms = currencyTerms(currency);
    if (!terms)
        return terms.result();
    const QVariant party =
        m_connection.scalar(QStringLiteral("select ch_ip from che where comp = ? and ch_no2 = ? and ch_type = ?"),
                            {m_comp, recordText(record, "det_chno2"), kind});

    TransferVoucher made;
    Voucher &voucher = made.voucher;
    voucher = fixedVoucher(recordText(record, "det_dat"), kTransferVoucherKind,
                           kind + operation(m_choice) + QStringLiteral("產生傳票　票號：") + chequeNumber
                               + QStringLiteral("　轉入"),
                           currency, terms->rate, terms->pattern);
    // The line rate is parsed back from the rate's text form, so the lines carry the rate as that
    // text rounds it.
    voucher.linesRate = transferRateText(terms->rate).toDouble();

    // The amount is rounded to two places first. The currency figure then follows the rate's
    // pattern, and the local figure is computed from the rounded amount.
    const double amount = roundFmt(QStringLiteral("%.2f"), recordNumber(record, "det_chamou"));
    const double inCurrency = roundFmt(terms->pattern, amount);
    const double local = localAmount(amount, terms->rate);
    const bool receivable = m_choice.startsWith(QStringLiteral("應收"));
    const TypedAccount &notes = receivable ? m_receivable : m_payable;
    // The bank is debited when a received cheque is cashed or an issued one
    // adjusted.
    const bool bankDebit = (m_choice == choices().value(0)) || (m_choice == choices().value(3));
    VoucherLine bankLine =
        fixedLine(0, bank.value(1).toString(), bank.value(2).toString(), bankDebit, inCurrency, local);
    VoucherLine notesLine = fixedLine(0, notes.code, notes.name, !bankDebit, inCurrency, local);
    notesLine.partyKind = receivable ? QStringLiteral("客戶") : QStringLiteral("廠商");
    notesLine.party = party.toString();
    // The debit line is always numbered 1: for "應付兌現" the notes line comes first and the bank line
    // second.
    VoucherLine &first = bankDebit ? bankLine : notesLine;
    VoucherLine &second = bankDebit ? notesLine : bankLine;
    first.sn = 1;
    second.sn = 2;
    // Both lines share one summary and take the batch as their origin; they are appended in sn
    // order.
    for (VoucherLine *line : {&first, &second}) {
        line->summary = kind + operation(m_choice) + QStringLiteral("　票號：") + chequeNumber;
        line->origin = batch;
        voucher.lines.push_back(*line);
    }
    setTransferTotals(voucher, true);
    return made;
}

QString ChequeMovementFamily::recordName(const qdb::Dataset &record) const
{
    return m_choice + QLatin1Char(' ') + recordText(record, "det_chno");
}

} // namespace quelt
