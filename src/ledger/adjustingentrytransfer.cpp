/*
 * Turns stored adjusting entries into transfer vouchers. prepare reads the terms and every
 * finsam_d template line of one sam_type, grouping them by sam_no in m_entryLines. voucherFor then
 * builds one voucher per source row by splitting its amount over its template's lines by
 * percentage. prepare must run first, since voucherFor reads only the lines prepare stored;
 * recordName labels a source row.
 */
#include "ledger/adjustingentrytransfer.h"

#include "common/dbread.h"
#include "common/numfmt.h"
#include "ledger/tradedocumentvouchers.h"

namespace quelt {

namespace {

QString text(const qdb::Dataset &ds, const char *name)
{
    return ds.fieldByName(QString::fromLatin1(name)).asString();
}

} // namespace

AdjustingEntryFamily::AdjustingEntryFamily(qdb::Connection &connection, const QString &comp, const QString &user,
                                           const QString &today)
    : TransferFamilyBase(connection, comp), m_user(user), m_today(today)
{}

Result AdjustingEntryFamily::prepare(const QString &choice, const QString &)
{
    // A failed terms read stops preparation before any lines are read.
    if (Result read = readTerms(); !read)
        return read;
    const auto lines =
        readRows(m_connection,
                 QStringLiteral("select sam_no, sam_acc, sam_name, sam_cd, sam_num, sam_dep from finsam_d "
                                "where comp = ? and sam_type = ? order by sam_no, sam_sn"),
                 {m_comp, choice}, QStringLiteral("調整分錄讀取失敗!"));
    if (!lines)
        return lines.result();
    // Clearing keeps lines from an earlier choice from mixing into this one.
    m_entryLines.clear();
    // Each line is kept under its sam_no in sam_sn order as account, name, side, percent and
    // department.
    for (const QVariantList &row : *lines)
        m_entryLines[row.value(0).toString()].push_back({row.value(1).toString(), row.value(2).toString(),
                                                         row.value(3).toString(), storedNumber(row.value(4)),
                                                         row.value(5).toString()});
    return Result();
}

Expected<TransferVoucher> AdjustingEntryFamily::voucherFor(const qdb::Dataset &row) const
{
    // The row's currency gives the rate and pattern; an unknown or failed currency fails the
    // voucher.
    const auto currency = currencyTerms(text(row, "sam_cur"));
    if (!currency)
        return currency.result();
    const QString date = text(row, "sam_date");
    // The summary is the date, the memo and " 轉入", and it is used for the voucher and for every
    // line.
    const QString summary = date + text(row, "sam_memo") + QStringLiteral(" 轉入");
    const QString rateText = transferRateText(currency->rate);
    const double amount = storedNumber(row.fieldByName(QStringLiteral("sam_num")).value());

    TransferVoucher made;
    Voucher &voucher = made.voucher;
    voucher.date = date;
    voucher.enteredOn = date;
    voucher.user = m_user;
    voucher.savedOn = m_today;
    voucher.kind = kTransferVoucherKind;
    voucher.summary = summary;
    voucher.currency = text(row, "sam_cur");
    voucher.rate = currency->rate;
    voucher.pattern = currency->pattern;
    // A sam_no with no stored lines yields a voucher with no lines.
    for (const EntryLine &entry : m_entryLines.value(text(row, "sam_no"))) {
        // An amount of 1000 at 30 percent gives a share of 300 before significantDigits and the
        // rate are applied.
        const double share = significantDigits(amount * entry.percent / 100);
        const double local = transferLocalAmount(share, rateText);
        // Lines that come to zero in local currency are dropped, and sn counts only the kept
        // lines, so it stays consecutive.
        if (local == 0)
            continue;
        VoucherLine line;
        line.sn = int(voucher.lines.size()) + 1;
        line.account = entry.account;
        line.accountName = entry.name;
        line.summary = summary;
        line.department = entry.department;
        // A side that is neither "借" nor "貸" leaves the line with no amounts, but it is still
        // added.
        if (entry.side == QStringLiteral("借")) {
            line.debit = share;
            line.localDebit = local;
        } else if (entry.side == QStringLiteral("貸")) {
            line.credit = share;
            line.localCredit = local;
        }
        voucher.lines.push_back(line);
    }
    // Totals are set only after all lines are in place.
    setTransferTotals(voucher);
    return made;
}

QString AdjustingEntryFamily::recordName(const qdb::Dataset &row) const
{
    return QStringLiteral("調整 ") + text(row, "sam_no") + QLatin1Char(' ') + text(row, "sam_date");
}

} // namespace quelt
