/*
 * One transfer family with two kinds, fixed at construction, that pick the table, key columns,
 * list order, choice text and the rule kind prepare reads. voucherFor builds one voucher per
 * record. Its memo is made from the date, the choice and the number. Each read rule with an amount
 * code from 0001 to 0004 gives a charted line for the record's total and its local amount, and the
 * totals are set last. recordName names a record in messages, adding the sequence for payments.
 */
#include "ledger/repairvouchers.h"

namespace quelt {

QStringList RepairFamily::choices()
{
    return {QStringLiteral("維修費用"), QStringLiteral("維修收款")};
}

QString RepairFamily::choice() const
{
    // Index 0 is charges and 1 is payments, so choice() always matches the order of choices().
    return choices().value(m_kind == Kind::Charges ? 0 : 1);
}

QString RepairFamily::table() const
{
    return m_kind == Kind::Charges ? QStringLiteral("service_m") : QStringLiteral("service_ar");
}

QStringList RepairFamily::keyColumns() const
{
    if (m_kind == Kind::Charges)
        return {QStringLiteral("ser_no")};
    return {QStringLiteral("ser_no"), QStringLiteral("sn")};
}

QString RepairFamily::listOrder() const
{
    return m_kind == Kind::Charges ? QStringLiteral("ser_date, ser_no") : QStringLiteral("ser_date, ser_no, sn");
}

Result RepairFamily::prepare(const QString &choice, const QString &)
{
    // Only this family's own choice is accepted, not the other kind's; then charges read the S2
    // rules and payments read the S1 rules.
    if (Result chosen = checkChoice(choice, {this->choice()}); !chosen)
        return chosen;
    return readTerms(m_kind == Kind::Charges ? QStringLiteral("S2") : QStringLiteral("S1"));
}

Expected<TransferVoucher> RepairFamily::voucherFor(const qdb::Dataset &record) const
{
    const QString currency = recordText(record, "ser_cash");
    const Expected<TransferCurrencies::Terms> terms = currencyTerms(currency);
    if (!terms)
        return terms.result();
    const QString date = recordText(record, "ser_date");
    const QString number = recordText(record, "ser_no");
    const QString memo = date + choice() + QLatin1Char(' ') + number + QStringLiteral(" 轉入");
    const double rate = recordNumber(record, "ser_cash1");
    const QString rateText = transferRateText(rate);
    // The total is the column named for each kind, and every accepted rule line takes it whole.
    const double total = recordNumber(record, m_kind == Kind::Charges ? "ser_total" : "ser_num");
    static const QStringList takingTotal{QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("0003"),
                                         QStringLiteral("0004")};

    TransferVoucher made;
    Voucher &voucher = made.voucher;
    voucher = ruleVoucher(date, memo, currency, rate, terms->pattern);
    const double local = transferLocalAmount(total, rateText);
    for (const TransferRule &rule : m_rules) {
        // Rules with other codes give no line, and when the local amount is 0 no rule gives one,
        // so such a voucher has no lines.
        if (!takingTotal.contains(rule.code) || local == 0)
            continue;
        Expected<VoucherLine> charted = chartedRuleLine(rule, total, local);
        if (!charted)
            return charted.result();
        VoucherLine line = *charted;
        // Line numbers run from 1 in the order lines are added, whatever the rule's place in
        // m_rules.
        line.sn = int(voucher.lines.size()) + 1;
        line.summary = memo;
        line.origin = number;
        voucher.lines.push_back(line);
    }
    setTransferTotals(voucher);
    return made;
}

QString RepairFamily::recordName(const qdb::Dataset &record) const
{
    QString name = choice() + QLatin1Char(' ') + recordText(record, "ser_no");
    // A payment is keyed by number and sequence, so its name carries both, e.g. number R7 with
    // sequence 2 gives "維修收款 R7-2".
    if (m_kind == Kind::Payments)
        name += QLatin1Char('-') + recordText(record, "sn");
    return name;
}

} // namespace quelt
