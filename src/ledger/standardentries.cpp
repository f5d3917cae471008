/*
 * Reads, guards and removes the standard and adjusting entries stored in finsam_m, finsam_d and
 * finsam_p, and computes the dates of an adjusting entry's schedule. A window's save runs inside
 * its own transaction. For a new entry it calls claimEntryNumber, and for a stored one
 * holdShownEntry. Both take a lock or a held read first, so a second clerk's save of the same
 * entry waits until the first transaction ends. deleteEntry and writeEntryApproval open their own
 * transaction and reach commit only when every earlier step succeeded. The two EntryKind values
 * are function-local statics built on first call.
 */
#include "ledger/standardentries.h"

#include "common/dbread.h"
#include "common/numbering.h"
#include "ledger/voucherwriter.h"

#include <QDate>

namespace quelt {

const EntryKind &standardEntryKind()
{
    // The final false marks the kind without currency, amount, periods or schedule, so the window
    // builds no schedule page for it.
    static const EntryKind kind{QStringLiteral("常用"), QStringLiteral("finc_samF"), QStringLiteral("AC09"),
                                QStringLiteral("常用分錄設定"), false};
    return kind;
}

const EntryKind &adjustingEntryKind()
{
    // The final true turns on the schedule page and the start date, periods, amount and currency
    // fields in the window.
    static const EntryKind kind{QStringLiteral("調整"), QStringLiteral("finc_samF1"), QStringLiteral("AC10"),
                                QStringLiteral("調整分錄設定"), true};
    return kind;
}

Expected<bool> entryNumberTaken(qdb::Connection &connection, const QString &comp, const QString &kind,
                                const QString &number)
{
    // A count rather than the rows themselves, so the answer is one number for this company, kind
    // and number.
    const auto rows = readRows(
        connection, QStringLiteral("select count(*) from finsam_m where comp = ? and sam_type = ? and sam_no = ?"),
        {comp, kind, number}, QStringLiteral("分錄讀取失敗!"));
    if (!rows)
        return rows.result();
    // An empty result counts as not taken; any count above zero means the number is already stored
    // for this kind.
    return !rows->empty() && rows->front().value(0).toInt() > 0;
}

namespace {

// The review lock of the stored header, held till the transaction ends.
Result holdOpenEntry(qdb::Connection &connection, const QVariantList &key, bool deleting)
{
    // Read with the row held, so another save or delete of the same entry waits here until this
    // transaction ends.
    const auto held = readHeldRows(
        connection, QStringLiteral("select sam_lock from finsam_m where comp = ? and sam_type = ? and sam_no = ?"), key,
        QStringLiteral("分錄讀取失敗!"));
    if (!held)
        return held.result();
    // No row at all means another clerk deleted the entry after it was shown.
    if (held->empty())
        return Result::refused(kGoneMeanwhile);
    // A sam_lock holding only blanks counts as unapproved because of trimmed(); the message
    // depends on whether a delete or a save asked.
    if (!held->front().value(0).toString().trimmed().isEmpty())
        return Result::refused(deleting ? QStringLiteral("已審核不可以刪除!") : QStringLiteral("已審核不可以存檔!"));
    return Result();
}

// Header, lines and schedule of the entry `key` still stored as shown.
Result storedAsShown(qdb::Connection &connection, const QVariantList &key, const ShownEntry &shown)
{
    const QString where = QStringLiteral("comp = ? and sam_type = ? and sam_no = ?");
    // Each triple gives the rows as read, the table, the key condition and the column the rows are
    // keyed by (sam_no, sam_sn, sam_date).
    return keptAsShown(connection, key,
                       {{&shown.header, QStringLiteral("finsam_m"), where, QStringLiteral("sam_no")},
                        {&shown.lines, QStringLiteral("finsam_d"), where, QStringLiteral("sam_sn")},
                        {&shown.schedule, QStringLiteral("finsam_p"), where, QStringLiteral("sam_date")}});
}

} // namespace

Result holdShownEntry(qdb::Connection &connection, const QString &comp, const QString &kind, const QString &number,
                      const ShownEntry &shown, const QStringList &keptDates)
{
    const QVariantList key{comp, kind, number};
    // The header is held and checked first, so the schedule is read only for an entry that still
    // exists and is open.
    if (Result open = holdOpenEntry(connection, key, false); !open)
        return open;
    // Held too: a transfer putting a row into a voucher meanwhile is waited for.
    const auto schedule = readHeldRows(
        connection,
        QStringLiteral("select sam_date, finc_no from finsam_p where comp = ? and sam_type = ? and sam_no = ?"), key,
        QStringLiteral("分攤明細讀取失敗!"));
    if (!schedule)
        return schedule.result();
    // A row carrying a voucher number must stay among the dates the window keeps; a row
    // transferred meanwhile whose date the window dropped refuses the save.
    for (const QVariantList &row : *schedule)
        if (!row.value(1).toString().trimmed().isEmpty() && !keptDates.contains(row.value(0).toString()))
            return Result::refused(QStringLiteral("已拋轉傳票不刪除！"));
    return storedAsShown(connection, key, shown);
}

Result claimEntryNumber(qdb::Connection &connection, const QString &comp, const QString &kind, const QString &number)
{
    // The lock comes before the count, so two clerks claiming one number are decided one after the
    // other.
    if (Result locked = lockForSave(connection, {QStringLiteral("finsam_m"), comp, kind, number}); !locked)
        return locked;
    const Expected<bool> taken = entryNumberTaken(connection, comp, kind, number);
    if (!taken)
        return taken.result();
    return *taken ? Result::refused(QStringLiteral("分錄編號重複！")) : Result();
}

Result deleteEntry(qdb::Connection &connection, const QString &comp, const QString &kind, const QString &number)
{
    const QVariantList key{comp, kind, number};
    qdb::Transaction transaction(connection);
    if (Result open = holdOpenEntry(connection, key, true); !open)
        return open;
    // Any schedule row blocks the delete, whether transferred or not.
    const auto scheduled = readRows(
        connection, QStringLiteral("select count(*) from finsam_p where comp = ? and sam_type = ? and sam_no = ?"), key,
        QStringLiteral("分攤明細讀取失敗!"));
    if (!scheduled)
        return scheduled.result();
    if (!scheduled->empty() && scheduled->front().value(0).toInt() > 0)
        return Result::refused(QStringLiteral("已有分攤明細不可以刪除！"));
    // Lines go before the header; each of the two deletes and the commit must succeed, else the
    // connection's last error is returned.
    if (!connection.exec(QStringLiteral("delete from finsam_d where comp = ? and sam_type = ? and sam_no = ?"), key)
        || !connection.exec(QStringLiteral("delete from finsam_m where comp = ? and sam_type = ? and sam_no = ?"), key)
        || !transaction.commit())
        return Result::refused(connection.lastError());
    return Result();
}

Expected<QStringList> scheduleDates(const QString &from, int periods)
{
    if (!checkDate(from))
        return Result::refused(QStringLiteral("日期格式錯誤"));
    // Parsed after trimming, in the yyyy/MM/dd form.
    const QDate start = QDate::fromString(from.trimmed(), QStringLiteral("yyyy/MM/dd"));
    QStringList dates;
    // Zero or negative periods still give one date.
    for (int i = 0; i < std::max(periods, 1); ++i) {
        // Each month is counted from the first of the start month, so a clamped day never carries
        // on: from 2012/01/30 over 3 periods the days are min(30,31), min(30,29), min(30,31),
        // giving 2012/01/30, 2012/02/29, 2012/03/30.
        const QDate month = QDate(start.year(), start.month(), 1).addMonths(i);
        const int day = std::min(start.day(), month.daysInMonth());
        dates << QDate(month.year(), month.month(), day).toString(QStringLiteral("yyyy/MM/dd"));
    }
    return dates;
}

Result writeEntryApproval(qdb::Connection &connection, const QString &comp, const QString &kind, const QString &number,
                          const QString &by, const QString &on, const ShownEntry *shown)
{
    // An empty `by` withdraws, so the stored row must be approved now; a non-empty one approves,
    // so it must still be unapproved. Appended to the update, this keeps a row in the other state
    // untouched.
    const QString shownState =
        by.isEmpty() ? QStringLiteral("coalesce(sam_lock, '') <> ''") : QStringLiteral("coalesce(sam_lock, '') = ''");
    const QVariantList key{comp, kind, number};
    qdb::Transaction transaction(connection);
    // With a window's rows, the header is held and all three parts compared with what was read
    // before anything is stamped.
    if (shown) {
        const auto held = readHeldRows(
            connection, QStringLiteral("select sam_no from finsam_m where comp = ? and sam_type = ? and sam_no = ?"),
            key, QStringLiteral("分錄讀取失敗!"));
        if (!held)
            return held.result();
        if (held->empty())
            return Result::refused(kGoneMeanwhile);
        if (Result same = storedAsShown(connection, key, *shown); !same)
            return same;
    }
    // The update's values are `by`, `on` and then the three key columns, in the order of its
    // placeholders.
    Result marked = setShownMark(
        connection,
        QStringLiteral("update finsam_m set sam_lock = ?, sam_locktime = ? "
                       "where comp = ? and sam_type = ? and sam_no = ? and ")
            + shownState,
        QVariantList{by, on} + key,
        QStringLiteral("select count(*) from finsam_m where comp = ? and sam_type = ? and sam_no = ?"), key);
    // Commits only after a successful mark; a refused mark is returned unchanged.
    if (marked && !transaction.commit())
        marked = Result::refused(connection.lastError());
    return marked;
}

} // namespace quelt
