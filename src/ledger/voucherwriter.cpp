#include "ledger/voucherwriter.h"

#include "common/dbread.h"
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

Result VoucherWriter::writeLines(Voucher &voucher)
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
    return Result();
}

// A stored header is updated where it stands, not deleted and inserted
// again: a second save waiting on its row would then find it gone.
Result VoucherWriter::writeHeader(const Voucher &voucher, bool stored)
{
    static const QStringList columns{
        QStringLiteral("finm_dat"),   QStringLiteral("finm_type"),    QStringLiteral("finm_cur"),
        QStringLiteral("finm_num"),   QStringLiteral("finm_for"),     QStringLiteral("finm_pre"),
        QStringLiteral("finm_dat2"),  QStringLiteral("finm_user"),    QStringLiteral("finm_deb"),
        QStringLiteral("finm_dcou"),  QStringLiteral("finm_cre"),     QStringLiteral("finm_ccou"),
        QStringLiteral("finm_memo1"), QStringLiteral("finm_memo2"),   QStringLiteral("finm_memo3"),
        QStringLiteral("finm_temp"),  QStringLiteral("finm_save"),    QStringLiteral("finm_savetime"),
        QStringLiteral("finm_lock"),  QStringLiteral("finm_locktime")};
    QVariantList values{voucher.date,       voucher.kind,       voucher.currency,    voucher.rate,
                        voucher.pattern,    voucher.summary,    voucher.enteredOn,   voucher.user,
                        voucher.debitTotal, voucher.debitCount, voucher.creditTotal, voucher.creditCount,
                        voucher.memo1,      voucher.memo2,      voucher.memo3,       voucher.temp,
                        voucher.savedBy,    voucher.savedOn,    voucher.approvedBy,  voucher.approvedOn};
    values << voucher.comp << voucher.number;
    const QString sql =
        stored ? QStringLiteral("update fincm set %1 = ? where comp = ? and finm_no = ?")
                     .arg(columns.join(QStringLiteral(" = ?, ")))
               : QStringLiteral("insert into fincm (%1, comp, finm_no) values (%2?, ?)")
                     .arg(columns.join(QStringLiteral(", ")), QStringLiteral("?, ").repeated(columns.size()));
    if (!m_connection.exec(sql, values))
        return Result::refused(m_connection.lastError());
    return Result();
}

Result VoucherWriter::holdShown(const QString &comp, const QString &number, const ShownVoucher &shown, bool deleting,
                                bool *stored)
{
    const auto held = readHeldRows(
        m_connection, QStringLiteral("select finm_lock, finm_temp from fincm where comp = ? and finm_no = ?"),
        {comp, number}, QStringLiteral("傳票讀取失敗"));
    if (!held)
        return held.result();
    *stored = !held->empty();
    if (held->empty())
        return shown.stored ? Result::refused(kGoneMeanwhile) : Result();
    const QVariantList &header = held->front();
    if (shown.approvalStops && !header.value(0).toString().trimmed().isEmpty())
        return Result::refused(deleting ? QStringLiteral("已審核不可以刪除!") : QStringLiteral("已審核不可以存檔!"));
    if (!shown.lockedRefusal.isEmpty() && header.value(1).toString() == QStringLiteral("lock"))
        return Result::refused(shown.lockedRefusal);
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
        Result done = writeLines(written);
        if (done)
            done = writeHeader(written, false);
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

Result VoucherWriter::replaceVoucher(Voucher &voucher, const ShownVoucher &shown)
{
    if (voucher.number.isEmpty())
        return Result::refused(QStringLiteral("請輸入傳票號碼！"));
    qdb::Transaction transaction(m_connection);
    // The header first: a second writer of this voucher waits here, before
    // it touches a line. The named lock makes one that finds no header yet
    // wait too, for a header another writer is about to insert.
    if (Result locked = lockForSave(m_connection, {QStringLiteral("fincm"), voucher.comp, voucher.number}); !locked)
        return locked;
    bool stored = false;
    if (Result held = holdShown(voucher.comp, voucher.number, shown, false, &stored); !held)
        return held;
    Result written = Result::refused(QString());
    if (m_connection.exec(QStringLiteral("delete from fincd where comp = ? and find_no = ?"),
                          {voucher.comp, voucher.number})) {
        written = writeLines(voucher);
        if (written)
            written = writeHeader(voucher, stored);
    }
    if (!written || !transaction.commit())
        return refusedBy(written.message(), m_connection);
    return Result();
}

Result VoucherWriter::deleteVoucher(const QString &comp, const QString &number, const ShownVoucher &shown)
{
    qdb::Transaction transaction(m_connection);
    bool stored = false;
    if (Result held = holdShown(comp, number, shown, true, &stored); !held)
        return held;
    if (!m_connection.exec(QStringLiteral("delete from fincd where comp = ? and find_no = ?"), {comp, number})
        || !m_connection.exec(QStringLiteral("delete from fincm where comp = ? and finm_no = ?"), {comp, number})
        || !transaction.commit())
        return Result::refused(m_connection.lastError());
    return Result();
}

Result VoucherWriter::setApproval(const QString &comp, const QString &number, const QString &by, const QString &on)
{
    const QString shownState =
        by.isEmpty() ? QStringLiteral("coalesce(finm_lock, '') <> ''") : QStringLiteral("coalesce(finm_lock, '') = ''");
    return setShownMark(m_connection,
                        QStringLiteral("update fincm set finm_lock = ?, finm_locktime = ? "
                                       "where comp = ? and finm_no = ? and ")
                            + shownState,
                        {by, on, comp, number},
                        QStringLiteral("select count(*) from fincm where comp = ? and finm_no = ?"), {comp, number});
}

Result setShownMark(qdb::Connection &connection, const QString &update, const QVariantList &values,
                    const QString &exists, const QVariantList &key)
{
    if (!connection.exec(update, values))
        return Result::refused(connection.lastError());
    if (connection.affectedRows() == 1)
        return Result();
    const auto found = readRows(connection, exists, key, QStringLiteral("資料讀取失敗"));
    if (!found)
        return found.result();
    const bool gone = found->empty() || found->front().value(0).toInt() == 0;
    return Result::refused(gone ? kGoneMeanwhile : kChangedMeanwhile);
}

} // namespace quelt
