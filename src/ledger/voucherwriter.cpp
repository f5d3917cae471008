#include "ledger/voucherwriter.h"

#include "common/numfmt.h"

#include <QDate>

#include <algorithm>

namespace quelt {

namespace {

const QString kWholeNumber = QStringLiteral("%.0f");
constexpr size_t kLinesPerInsert = 40;

Result refusedBy(const QString &error, qdb::Connection &connection)
{
    return Result::refused(error.isEmpty() ? connection.lastError() : error);
}

} // namespace

QString closingVoucherNumber(int year)
{
    return QStringLiteral("F%1").arg(year % 100, 2, 10, QLatin1Char('0')) + QStringLiteral("9999999");
}

QString voucherStem(const QString &date)
{
    // Read by hand: a parse by format cost more than the rest of a
    // transferred record's voucher.
    if (date.size() != 10 || date.at(4) != u'/' || date.at(7) != u'/')
        return QString();
    const auto number = [&date](qsizetype at, qsizetype length) {
        int value = 0;
        for (qsizetype i = at; i < at + length; ++i) {
            const char16_t digit = date.at(i).unicode();
            if (digit < u'0' || digit > u'9')
                return -1;
            value = value * 10 + (digit - u'0');
        }
        return value;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    if (year < 0 || month < 0 || day < 0 || !QDate(year, month, day).isValid())
        return QString();
    return QStringLiteral("F") + date.mid(2, 2) + date.mid(5, 2) + date.mid(8, 2);
}

double voucherAmount(const QString &pattern, double amount)
{
    return roundFmt(pattern, amount);
}

double localAmount(double amount, double rate)
{
    return roundFmt(kWholeNumber, amount * rate);
}

void Voucher::computeTotals()
{
    double debits = 0, credits = 0;
    debitCount = creditCount = 0;
    for (const VoucherLine &line : lines) {
        debits += line.debit;
        credits += line.credit;
        debitCount += line.debit != 0 ? 1 : 0;
        creditCount += line.credit != 0 ? 1 : 0;
    }
    debitTotal = roundFmt(pattern, debits);
    creditTotal = roundFmt(pattern, credits);
}

bool Voucher::balances() const
{
    return fmtText(pattern, debitTotal) == fmtText(pattern, creditTotal);
}

Expected<QString> nextVoucherNumber(qdb::Connection &connection, const QString &comp, const QString &date)
{
    return nextNumber(connection, NumberSource::voucher(comp), voucherStem(date));
}

Result VoucherWriter::writeRows(Voucher &voucher)
{
    int highest = 0;
    for (const VoucherLine &line : voucher.lines)
        highest = std::max(highest, line.sn);
    for (VoucherLine &line : voucher.lines)
        if (line.sn <= 0)
            line.sn = ++highest;

    const QString lineDate = voucher.linesDate.isEmpty() ? voucher.date : voucher.linesDate;
    const QString month = lineDate.left(7);
    const double lineRate = voucher.linesRate.value_or(voucher.rate);
    // Up to kLinesPerInsert lines a statement: on the server a round trip a
    // line cost more than the rows themselves.
    for (size_t first = 0; first < voucher.lines.size(); first += kLinesPerInsert) {
        const size_t end = std::min(voucher.lines.size(), first + kLinesPerInsert);
        QStringList rows;
        QVariantList values;
        values.reserve(qsizetype(end - first) * 20);
        for (size_t i = first; i < end; ++i) {
            const VoucherLine &line = voucher.lines[i];
            rows << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            values << voucher.comp << voucher.number << line.sn << lineDate << month << line.account
                   << line.account.left(4) << line.accountName << line.summary << line.debit << line.localDebit
                   << line.credit << line.localCredit << line.department << line.partyKind << line.party << line.origin
                   << voucher.currency << lineRate << voucher.pattern;
        }
        if (!m_connection.exec(
                QStringLiteral("insert into fincd (comp, find_no, find_sn, find_dat, find_mon, find_acc, "
                               "find_acct, find_name, find_pre, find_dec, find_tdec, find_cre, find_tcre, "
                               "find_dep, find_obj1, find_obj, find_orgn, find_cur, find_num, find_for) "
                               "values ")
                    + rows.join(QStringLiteral(", ")),
                values, qdb::Prepare::Reuse))
            return Result::refused(m_connection.lastError());
    }
    if (!m_connection.exec(QStringLiteral("insert into fincm (comp, finm_no, finm_dat, finm_type, finm_cur, finm_num, "
                                          "finm_for, finm_pre, finm_dat2, finm_user, finm_deb, finm_dcou, finm_cre, "
                                          "finm_ccou, finm_memo1, finm_memo2, finm_memo3, finm_temp, finm_save, "
                                          "finm_savetime, finm_lock, finm_locktime) "
                                          "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           {voucher.comp,        voucher.number,      voucher.date,       voucher.kind,
                            voucher.currency,    voucher.rate,        voucher.pattern,    voucher.summary,
                            voucher.enteredOn,   voucher.user,        voucher.debitTotal, voucher.debitCount,
                            voucher.creditTotal, voucher.creditCount, voucher.memo1,      voucher.memo2,
                            voucher.memo3,       voucher.temp,        voucher.savedBy,    voucher.savedOn,
                            voucher.approvedBy,  voucher.approvedOn}))
        return Result::refused(m_connection.lastError());
    return Result();
}

Result VoucherWriter::addVoucher(Voucher &voucher, bool *renumbered,
                                 const std::function<Result(const QString &)> &alongside)
{
    const QString stem = voucherStem(voucher.date);
    if (stem.isEmpty())
        return Result::refused(QStringLiteral("日期格式錯誤"));
    const NumberSource source = NumberSource::voucher(voucher.comp);
    const bool proposed = !voucher.number.isEmpty();
    QString number = voucher.number;
    if (!proposed) {
        const Expected<QString> next = nextNumber(m_connection, source, stem);
        if (!next)
            return next.result();
        number = *next;
    }
    const Expected<NumberClaim> saved = saveNumbered(m_connection, source, number, stem, [&](const QString &claimed) {
        Voucher written = voucher;
        written.number = claimed;
        Result done = writeRows(written);
        if (done && alongside)
            done = alongside(claimed);
        if (done)
            voucher.lines = written.lines;
        return done;
    });
    if (!saved)
        return refusedBy(saved.message(), m_connection);
    voucher.number = saved->number;
    if (renumbered)
        *renumbered = proposed && saved->renumbered;
    return Result();
}

Result VoucherWriter::replaceVoucher(Voucher &voucher)
{
    if (voucher.number.isEmpty())
        return Result::refused(QStringLiteral("請輸入傳票號碼！"));
    qdb::Transaction transaction(m_connection);
    Result written = Result::refused(QString());
    if (m_connection.exec(QStringLiteral("delete from fincd where comp = ? and find_no = ?"),
                          {voucher.comp, voucher.number})
        && m_connection.exec(QStringLiteral("delete from fincm where comp = ? and finm_no = ?"),
                             {voucher.comp, voucher.number}))
        written = writeRows(voucher);
    if (!written || !transaction.commit())
        return refusedBy(written.message(), m_connection);
    return Result();
}

Result VoucherWriter::deleteVoucher(const QString &comp, const QString &number)
{
    qdb::Transaction transaction(m_connection);
    if (!m_connection.exec(QStringLiteral("delete from fincd where comp = ? and find_no = ?"), {comp, number})
        || !m_connection.exec(QStringLiteral("delete from fincm where comp = ? and finm_no = ?"), {comp, number})
        || !transaction.commit())
        return Result::refused(m_connection.lastError());
    return Result();
}

Result VoucherWriter::setApproval(const QString &comp, const QString &number, const QString &by, const QString &on)
{
    if (!m_connection.exec(
            QStringLiteral("update fincm set finm_lock = ?, finm_locktime = ? where comp = ? and finm_no = ?"),
            {by, on, comp, number}))
        return Result::refused(m_connection.lastError());
    return Result();
}

} // namespace quelt
