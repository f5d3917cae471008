/*
 * Writes vouchers to the header table fincm and the lines table fincd: it derives number stems
 * from dates, rounds amounts and totals, inserts a new voucher under a claimed number, and
 * replaces, deletes or approves a stored one inside a transaction. Before any change to a stored
 * voucher, holdShown reads the stored header's approval and posted marks and compares the stored
 * rows with those the user was shown, refusing when they differ. writeLines gives unnumbered lines
 * serial numbers and inserts them in batches, with the first batch carrying the accounts hold.
 * ShownRows records a dataset's data columns and rows so that stillStored and keptAsShown can
 * compare them later.
 */
#include "ledger/voucherwriter.h"

#include "common/dbread.h"
#include "common/numfmt.h"
#include "platform/db/dataset.h"
#include "platform/db/values.h"

#include <QDate>
#include <QSet>

#include <algorithm>

namespace quelt {

namespace {

// Pattern that rounds local-currency amounts to whole units in localAmount.
const QString kWholeNumber = QStringLiteral("%.0f");
// Each line binds 20 values, so a full batch binds 800; for example, 95 lines go out as three
// statements of 40, 40 and 15 rows.
constexpr size_t kLinesPerInsert = 40;

// Falls back to the connection's last error when the message is empty, as with the empty refusal
// replaceVoucher starts from or a failed commit.
Result refusedBy(const QString &error, qdb::Connection &connection)
{
    return Result::refused(error.isEmpty() ? connection.lastError() : error);
}

} // namespace

// Two-digit year, zero-padded, after "F", then seven nines; for example, 2024 gives "F249999999"
// and 2005 gives "F059999999".
QString closingVoucherNumber(int year)
{
    return QStringLiteral("F%1").arg(year % 100, 2, 10, QLatin1Char('0')) + QStringLiteral("9999999");
}

// Expects "yyyy/MM/dd"; for example, "2024/03/05" gives "F240305". The result is empty for any
// other length or separator, a non-digit, or a date that does not exist, such as "2023/02/29", and
// addVoucher refuses an empty stem.
QString voucherStem(const QString &date)
{
    // Read by hand: a parse by format cost more than the rest of a
    // transferred record's voucher.
    if (date.size() != 10 || date.at(4) != u'/' || date.at(7) != u'/')
        return QString();
    // Reads a fixed run of ASCII digits and returns -1 at the first non-digit; with at most four
    // digits the value cannot overflow.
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
    // QDate checks the ranges of month and day, leap years included.
    if (year < 0 || month < 0 || day < 0 || !QDate(year, month, day).isValid())
        return QString();
    // The validated text is reused as is: characters 2–3 are the two-digit year.
    return QStringLiteral("F") + date.mid(2, 2) + date.mid(5, 2) + date.mid(8, 2);
}

double voucherAmount(const QString &pattern, double amount)
{
    return roundFmt(pattern, amount);
}

// The product is rounded to a whole number; the voucher's own pattern is not used here.
double localAmount(double amount, double rate)
{
    return roundFmt(kWholeNumber, amount * rate);
}

// The raw amounts are summed first and rounded once with the voucher's pattern. A line counts as a
// debit or credit line only when that side is non-zero, so a line with both sides counts on both.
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

// Compares the formatted text, so float residue below the pattern's precision does not make a
// balanced voucher unbalanced.
bool Voucher::balances() const
{
    return fmtText(pattern, debitTotal) == fmtText(pattern, creditTotal);
}

Expected<QString> nextVoucherNumber(qdb::Connection &connection, const QString &comp, const QString &date)
{
    return nextNumber(connection, NumberSource::voucher(comp), voucherStem(date));
}

// One account per line, duplicates kept, held against table acct through column acct_4.
ReferenceHold VoucherWriter::accountsHold(const Voucher &voucher) const
{
    QStringList accounts;
    accounts.reserve(qsizetype(voucher.lines.size()));
    for (const VoucherLine &line : voucher.lines)
        accounts << line.account;
    return ReferenceHold(m_connection, voucher.comp, {{QStringLiteral("acct"), QStringLiteral("acct_4"), accounts}});
}

// Only the first list is read, since accountsHold builds a single entry. Lines whose account came
// from a settings name are skipped. The first other line with a missing account decides: a typed
// account gets the plain refusal, and any other account gets it prefixed with the account code.
Result VoucherWriter::refuseMissingAccounts(const Voucher &voucher, const std::vector<QStringList> &missing)
{
    if (missing.empty())
        return Result();
    const QString refusal = QStringLiteral("無此會計科目，請重新輸入！");
    for (const VoucherLine &line : voucher.lines) {
        if (line.accountFrom == VoucherLine::Account::AsSettingsName || !missing.front().contains(line.account))
            continue;
        if (line.accountFrom == VoucherLine::Account::Typed)
            return Result::refused(refusal);
        return Result::refused(QStringLiteral("科目 %1: ").arg(line.account) + refusal);
    }
    return Result();
}

Result VoucherWriter::writeLines(Voucher &voucher)
{
    // The lines' accounts held against their delete, with the first lines'
    // insert (on the server in its statement, at no round trip of its own);
    // a refusal rolls the lines back with the rest of the save.
    const ReferenceHold hold = benchmarkFloorWithoutHolds ? ReferenceHold() : accountsHold(voucher);
    // Lines without a positive serial get numbers above the current highest, in line order; for
    // example, serials {3, 0, 1, 0} become {3, 4, 1, 5}.
    int highest = 0;
    for (const VoucherLine &line : voucher.lines)
        highest = std::max(highest, line.sn);
    for (VoucherLine &line : voucher.lines)
        if (line.sn <= 0)
            line.sn = ++highest;

    // The lines' own date and rate override the header's when set; the month is the first seven
    // characters, "yyyy/MM".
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
            // Twenty placeholders, matching the twenty columns below and the value order above.
            rows << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            values << voucher.comp << voucher.number << line.sn << lineDate << month << line.account
                   << line.account.left(4) << line.accountName << line.summary << line.debit << line.localDebit
                   << line.credit << line.localCredit << line.department << line.partyKind << line.party << line.origin
                   << voucher.currency << lineRate << voucher.pattern;
        }
        const QString insert =
            QStringLiteral("insert into fincd (comp, find_no, find_sn, find_dat, find_mon, find_acc, "
                           "find_acct, find_name, find_pre, find_dec, find_tdec, find_cre, find_tcre, "
                           "find_dep, find_obj1, find_obj, find_orgn, find_cur, find_num, find_for) "
                           "values ")
            + rows.join(QStringLiteral(", "));
        // Only the first batch runs through the hold, which also reports which accounts are
        // missing. Later batches reuse the prepared statement, and every full batch has the same
        // text.
        if (first == 0) {
            const auto missing = hold.runWith(m_connection, insert, values);
            if (!missing)
                return missing.result();
            if (Result found = refuseMissingAccounts(voucher, *missing); !found)
                return found;
        } else if (!m_connection.exec(insert, values, qdb::Prepare::Reuse)) {
            return Result::refused(m_connection.lastError());
        }
    }
    return Result();
}

// A stored header is updated where it stands, not deleted and inserted
// again: a second save waiting on its row would then find it gone.
Result VoucherWriter::writeHeader(const Voucher &voucher, bool stored)
{
    // The order must match the values list below, one for one.
    static const QStringList every{
        QStringLiteral("finm_dat"),     QStringLiteral("finm_type"),     QStringLiteral("finm_cur"),
        QStringLiteral("finm_num"),     QStringLiteral("finm_for"),      QStringLiteral("finm_pre"),
        QStringLiteral("finm_dat2"),    QStringLiteral("finm_user"),     QStringLiteral("finm_deb"),
        QStringLiteral("finm_dcou"),    QStringLiteral("finm_cre"),      QStringLiteral("finm_ccou"),
        QStringLiteral("finm_memo1"),   QStringLiteral("finm_memo2"),    QStringLiteral("finm_memo3"),
        QStringLiteral("finm_save"),    QStringLiteral("finm_savetime"), QStringLiteral("finm_lock"),
        QStringLiteral("finm_locktime")};
    QStringList columns = every;
    QVariantList values{voucher.date,       voucher.kind,       voucher.currency,    voucher.rate,
                        voucher.pattern,    voucher.summary,    voucher.enteredOn,   voucher.user,
                        voucher.debitTotal, voucher.debitCount, voucher.creditTotal, voucher.creditCount,
                        voucher.memo1,      voucher.memo2,      voucher.memo3,       voucher.savedBy,
                        voucher.savedOn,    voucher.approvedBy, voucher.approvedOn};
    // The posted mark is the opening entry's: a writer that does not set it
    // leaves the stored one.
    if (voucher.temp || !stored) {
        columns << QStringLiteral("finm_temp");
        values << voucher.temp.value_or(QStringLiteral(""));
    }
    // The key values come last, matching the where clause of the update and the last two
    // placeholders of the insert.
    values << voucher.comp << voucher.number;
    // The update's join gives "finm_dat = ?, …, finm_locktime = ?". The insert gives one "?, " for
    // each column, followed by the placeholders for comp and finm_no.
    const QString sql =
        stored ? QStringLiteral("update fincm set %1 = ? where comp = ? and finm_no = ?")
                     .arg(columns.join(QStringLiteral(" = ?, ")))
               : QStringLiteral("insert into fincm (%1, comp, finm_no) values (%2?, ?)")
                     .arg(columns.join(QStringLiteral(", ")), QStringLiteral("?, ").repeated(columns.size()));
    if (!m_connection.exec(sql, values))
        return Result::refused(m_connection.lastError());
    return Result();
}

// Sets *stored from whether the header exists. A missing header is refused as gone only when the
// shown voucher was stored; otherwise the voucher is new. An approved header is refused when
// approvalStops is set, and a posted mark "lock" is refused when a locked refusal is given. The
// shown header and lines, ordered by finm_no and find_sn, are then compared with the stored ones.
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
    if (!shown.asShown)
        return Result();
    return keptAsShown(m_connection, {comp, number},
                       {{&shown.asShown->header, QStringLiteral("fincm"), QStringLiteral("comp = ? and finm_no = ?"),
                         QStringLiteral("finm_no")},
                        {&shown.asShown->lines, QStringLiteral("fincd"), QStringLiteral("comp = ? and find_no = ?"),
                         QStringLiteral("find_sn")}});
}

// A proposed number is tried as given; otherwise the next one for the date's stem is used.
// saveNumbered calls back with the number it claims. Writing goes to a copy, so a failed attempt
// leaves the caller's voucher untouched, and only on success are the lines, with their new
// serials, copied back.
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
        // Runs after the header is written, with the claimed number, so it fails or succeeds
        // together with the save.
        if (done && alongside)
            done = alongside(claimed);
        if (done)
            voucher.lines = written.lines;
        return done;
    });
    if (!saved)
        return refusedBy(saved.message(), m_connection);
    voucher.number = saved->number;
    // Reported only when a proposed number had to be changed.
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
    // Starts refused with an empty message, so a failed delete reports the connection's error
    // through refusedBy.
    Result written = Result::refused(QString());
    // Lines are deleted and reinserted as a whole, while the header is updated in place.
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

// Lines go before their header, and both deletes and the commit must succeed.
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

Result VoucherWriter::setApproval(const QString &comp, const QString &number, const QString &by, const QString &on,
                                  const ShownVoucherRows &shown)
{
    qdb::Transaction transaction(m_connection);
    // Only stored and the shown rows are set, so a header gone meanwhile, or one whose rows differ
    // from those shown, is refused.
    ShownVoucher asShown;
    asShown.stored = true;
    asShown.asShown = &shown;
    bool stored = false;
    if (Result held = holdShown(comp, number, asShown, false, &stored); !held)
        return held;
    if (!m_connection.exec(
            QStringLiteral("update fincm set finm_lock = ?, finm_locktime = ? where comp = ? and finm_no = ?"),
            {by, on, comp, number})
        || !transaction.commit())
        return Result::refused(m_connection.lastError());
    return Result();
}

// Only Data-kind fields are kept, and rows are read from 1 to recordCount. An inactive dataset
// gives no columns, which stillStored treats as nothing to check.
ShownRows ShownRows::of(const qdb::Dataset &ds)
{
    ShownRows shown;
    if (!ds.isActive())
        return shown;
    for (int i = 0; i < ds.fieldCount(); ++i)
        if (ds.field(i).kind() == qdb::FieldKind::Data)
            shown.columns << ds.field(i).name();
    for (int row = 1; row <= ds.recordCount(); ++row) {
        QVariantList values;
        values.reserve(shown.columns.size());
        for (const QString &column : shown.columns)
            values << ds.valueAt(row, column);
        shown.rows.push_back(std::move(values));
    }
    return shown;
}

Expected<bool> ShownRows::stillStored(qdb::Connection &connection, const QString &table, const QString &where,
                                      const QVariantList &values, const QString &order) const
{
    if (columns.isEmpty())
        return true; // nothing was shown to decide on
    // Reads back the same columns in the given order. A different row count or any unequal value
    // means the rows are no longer as shown.
    const auto stored = readHeldRows(connection,
                                     QStringLiteral("select %1 from %2 where %3 order by %4")
                                         .arg(columns.join(QStringLiteral(", ")), table, where, order),
                                     values, QStringLiteral("資料讀取失敗"));
    if (!stored)
        return stored.result();
    if (stored->size() != rows.size())
        return false;
    for (size_t row = 0; row < rows.size(); ++row)
        for (qsizetype column = 0; column < columns.size(); ++column)
            if (qdb::compareValues(rows[row].value(column), stored->at(row).value(column), false) != 0)
                return false;
    return true;
}

// Tables are checked in the given order, and the first read failure or difference stops the check.
Result keptAsShown(qdb::Connection &connection, const QVariantList &key, std::initializer_list<ShownTable> tables)
{
    for (const ShownTable &shown : tables) {
        const Expected<bool> same = shown.rows->stillStored(connection, shown.table, shown.where, key, shown.order);
        if (!same)
            return same.result();
        if (!*same)
            return Result::refused(kChangedMeanwhile);
    }
    return Result();
}

bool refusedAsChangedMeanwhile(const Result &refusal)
{
    // A delete refused for its approval keeps the voucher shown as it is.
    if (refusal.message() == QStringLiteral("已審核不可以刪除!"))
        return false;
    // Besides the refusals of refusedAsShownNoMore, a delete refused as already posted also
    // counts.
    return refusedAsShownNoMore(refusal) || (!refusal && refusal.message() == QStringLiteral("已拋轉傳票不刪除！"));
}

// Success is exactly one affected row. Otherwise the exists query decides: no row, or a first
// value of 0, means the record is gone; anything else means it changed meanwhile.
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
