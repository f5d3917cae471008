/*
 * Turns one trade-document header into a transfer voucher. prepare must run first: it resolves the
 * chosen kind word into m_kind and reads the terms of that kind's rule kind, which voucherFor then
 * uses. voucherFor takes the document's currency terms, date, type, number and rate, adds one line
 * per rule in m_rules whose amount converts to a nonzero local amount, and sets the totals.
 * Charges or settled amounts that no rule takes do not fail the voucher; they come back as text in
 * its unruled list.
 */
#include "ledger/tradedocumentvouchers.h"

namespace quelt {

namespace {

QString text(const qdb::Dataset &ds, const char *name)
{
    return recordText(ds, name);
}

double amount(const qdb::Dataset &ds, const char *name)
{
    return recordNumber(ds, name);
}

// The amount a rule's code takes from the header; 0 yields no line.
double ruleAmount(const QString &code, const qdb::Dataset &document)
{
    const double total = amount(document, "stock_total");
    if (code == QLatin1String("0001"))
        return total;
    if (code == QLatin1String("0002"))
        return amount(document, "stock_sum");
    if (code == QLatin1String("0003"))
        return amount(document, "stock_text");
    if (code == QLatin1String("0004"))
        return amount(document, "stock_option");
    if (code == QLatin1String("0005") || code == QLatin1String("0006"))
        return amount(document, "stock_re1");
    // A negative total keeps its sign: a total of -500 gives -500 here, while 300 gives 0 and so
    // no line; the next branch does the reverse.
    if (code == QLatin1String("10001") || code == QLatin1String("10002"))
        return total < 0 ? total : 0;
    if (code == QLatin1String("10003") || code == QLatin1String("10004"))
        return total > 0 ? total : 0;
    // Any other code yields 0, so a rule with an unknown code adds no line and raises no error.
    return 0;
}

} // namespace

const std::vector<TradeVoucherKind> &tradeVoucherKinds()
{
    // Built once on first call; stock counts ("D5") carry the "廠商" party kind, like purchases.
    static const std::vector<TradeVoucherKind> kinds{
        {QStringLiteral("銷貨"), QStringLiteral("D1"), QStringLiteral("客戶")},
        {QStringLiteral("進貨"), QStringLiteral("D3"), QStringLiteral("廠商")},
        {QStringLiteral("銷貨退回"), QStringLiteral("D2"), QStringLiteral("客戶")},
        {QStringLiteral("進貨退回"), QStringLiteral("D4"), QStringLiteral("廠商")},
        {QStringLiteral("庫存盤點"), QStringLiteral("D5"), QStringLiteral("廠商")},
    };
    return kinds;
}

std::optional<TradeVoucherKind> tradeVoucherKind(const QString &word)
{
    // Exact match on the word; the first kind found is returned.
    for (const TradeVoucherKind &kind : tradeVoucherKinds())
        if (kind.word == word)
            return kind;
    return std::nullopt;
}

Result TradeDocumentFamily::prepare(const QString &choice, const QString &)
{
    const std::optional<TradeVoucherKind> kind = tradeVoucherKind(choice);
    // An unknown word is refused with the word in the message, and m_kind keeps its earlier value.
    if (!kind)
        return Result::refused(QStringLiteral("單據別錯誤: ") + choice);
    m_kind = *kind;
    // m_kind is set before this read, so it holds the new kind even if the read fails.
    return readTerms(m_kind.ruleKind);
}

Expected<TransferVoucher> TradeDocumentFamily::voucherFor(const qdb::Dataset &document) const
{
    const QString currency = text(document, "stock_cash");
    const Expected<TransferCurrencies::Terms> terms = currencyTerms(currency);
    // A currency without terms fails the whole document before any line is made.
    if (!terms)
        return terms.result();
    const QString date = text(document, "stock_date");
    const QString number = text(document, "stock_no");
    // Every line's summary reuses this memo: date, type, a space, number, then " 轉入".
    const QString memo = date + text(document, "stock_type") + QLatin1Char(' ') + number + QStringLiteral(" 轉入");
    const double rate = amount(document, "stock_cash1");

    TransferVoucher made;
    Voucher &voucher = made.voucher;
    voucher = ruleVoucher(date, memo, currency, rate, terms->pattern);
    // The lines' rate is the rate's text read back, worked out once: reading
    // the text cost more than the rest of the voucher.
    const double textRate = voucher.linesRate.value_or(rate);
    // Lines follow m_rules order, skipping each rule whose local amount is 0.
    for (const TransferRule &rule : m_rules) {
        const double taken = ruleAmount(rule.code, document);
        const double local = transferLocalAmount(taken, textRate);
        if (local == 0)
            continue;
        // An account the chart lacks fails the whole voucher, not just this line.
        Expected<VoucherLine> charted = chartedRuleLine(rule, taken, local);
        if (!charted)
            return charted.result();
        VoucherLine line = *charted;
        // Numbers count only kept lines: if the first of three rules yields 0, the other two get 1
        // and 2.
        line.sn = int(voucher.lines.size()) + 1;
        line.summary = memo;
        line.partyKind = m_kind.partyKind;
        line.party = text(document, "stock_ip");
        line.origin = number;
        voucher.lines.push_back(line);
    }
    setTransferTotals(voucher);
    // The same text rate as the lines is used, so an amount whose local value is 0 is not
    // reported.
    made.unruled = unruledAmounts(document, textRate);
    return made;
}

// Charges and the amount settled on the document reach the ledger only
// through their rules; without them the voucher leaves the amount out.
QStringList TradeDocumentFamily::unruledAmounts(const qdb::Dataset &document, double textRate) const
{
    QStringList unruled;
    auto check = [&](const char *column, const QString &label, const QStringList &codes) {
        const double taken = amount(document, column);
        if (transferLocalAmount(taken, textRate) == 0)
            return;
        QStringList missing;
        for (const QString &code : codes)
            if (!hasRule(code))
                missing << code;
        // For the settled amount, only the missing codes are listed: charges of 12.5 with no
        // "0004" rule give "費用 12.5 沒有轉入設定 (0004)".
        if (!missing.isEmpty())
            unruled << QStringLiteral("%1 %2 沒有轉入設定 (%3)")
                           .arg(label, QString::number(taken, 'g', 15), missing.join(QLatin1Char('/')));
    };
    check("stock_option", QStringLiteral("費用"), {QStringLiteral("0004")});
    check("stock_re1", QStringLiteral("結帳金額"), {QStringLiteral("0005"), QStringLiteral("0006")});
    return unruled;
}

QString TradeDocumentFamily::recordName(const qdb::Dataset &document) const
{
    return text(document, "stock_type") + QLatin1Char(' ') + text(document, "stock_no");
}

} // namespace quelt
