#include "ledger/tradedocumentvouchers.h"

#include "common/dbread.h"

namespace quelt {

namespace {

const QString kTransferVoucher = QStringLiteral("轉帳傳票");

QString text(const qdb::Dataset &ds, const char *name)
{
    return ds.fieldByName(QString::fromLatin1(name)).asString();
}

double amount(const qdb::Dataset &ds, const char *name)
{
    return storedNumber(ds.fieldByName(QString::fromLatin1(name)).value());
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
    if (code == QLatin1String("10001") || code == QLatin1String("10002"))
        return total < 0 ? total : 0;
    if (code == QLatin1String("10003") || code == QLatin1String("10004"))
        return total > 0 ? total : 0;
    return 0;
}

} // namespace

const std::vector<TradeVoucherKind> &tradeVoucherKinds()
{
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
    for (const TradeVoucherKind &kind : tradeVoucherKinds())
        if (kind.word == word)
            return kind;
    return std::nullopt;
}

QString transferRateText(double rate)
{
    return QString::asprintf("%.2f", rate);
}

double transferLocalAmount(double amount, const QString &rateText)
{
    return QString::number(amount * rateText.toDouble(), 'g', 15).toDouble();
}

TradeDocumentFamily::TradeDocumentFamily(qdb::Connection &connection, const QString &comp)
    : m_connection(connection), m_comp(comp)
{}

Result TradeDocumentFamily::prepare(const QString &choice)
{
    const std::optional<TradeVoucherKind> kind = tradeVoucherKind(choice);
    if (!kind)
        return Result::refused(QStringLiteral("單據別錯誤: ") + choice);
    m_kind = *kind;
    const auto rules = readTransferRules(m_connection, m_comp, m_kind.ruleKind);
    if (!rules)
        return rules.result();
    m_rules = *rules;
    const auto currencies =
        readRows(m_connection, QStringLiteral("select cuery_no, cuery_for from cuery where comp = ?"), {m_comp},
                 QStringLiteral("幣別讀取失敗"));
    if (!currencies)
        return currencies.result();
    m_patterns.clear();
    for (const QVariantList &row : *currencies)
        if (!m_patterns.contains(row.value(0).toString()))
            m_patterns.insert(row.value(0).toString(), row.value(1).toString());
    return Result();
}

Voucher TradeDocumentFamily::voucherFor(const qdb::Dataset &document) const
{
    const QString date = text(document, "stock_date");
    const QString number = text(document, "stock_no");
    const QString memo = date + text(document, "stock_type") + QLatin1Char(' ') + number + QStringLiteral(" 轉入");
    const double rate = amount(document, "stock_cash1");
    const QString rateText = transferRateText(rate);

    Voucher voucher;
    voucher.date = date;
    voucher.enteredOn = date;
    voucher.savedOn = date;
    voucher.kind = kTransferVoucher;
    voucher.summary = memo;
    voucher.currency = text(document, "stock_cash");
    voucher.rate = rate;
    voucher.linesRate = rateText.toDouble();
    voucher.pattern = m_patterns.value(voucher.currency);
    voucher.blankEmptySides = true;
    for (const TransferRule &rule : m_rules) {
        const double taken = ruleAmount(rule.code, document);
        const double local = transferLocalAmount(taken, rateText);
        if (local == 0)
            continue;
        VoucherLine line;
        line.sn = int(voucher.lines.size()) + 1;
        line.account = rule.account;
        line.accountName = rule.accountName;
        line.summary = memo;
        line.partyKind = m_kind.partyKind;
        line.party = text(document, "stock_ip");
        line.origin = number;
        if (rule.side == QLatin1String("D")) {
            line.debit = taken;
            line.localDebit = local;
        } else if (rule.side == QLatin1String("C")) {
            line.credit = taken;
            line.localCredit = local;
        }
        voucher.lines.push_back(line);
    }
    sumTransferTotals(voucher);
    return voucher;
}

QString TradeDocumentFamily::recordName(const qdb::Dataset &document) const
{
    return text(document, "stock_type") + QLatin1Char(' ') + text(document, "stock_no");
}

} // namespace quelt
