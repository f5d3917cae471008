#include "ledger/standardentries.h"

#include "common/dbread.h"
#include "common/numbering.h"

#include <QDate>

namespace quelt {

const EntryKind &standardEntryKind()
{
    static const EntryKind kind{QStringLiteral("常用"), QStringLiteral("finc_samF"), QStringLiteral("AC09"),
                                QStringLiteral("常用分錄設定"), false};
    return kind;
}

const EntryKind &adjustingEntryKind()
{
    static const EntryKind kind{QStringLiteral("調整"), QStringLiteral("finc_samF1"), QStringLiteral("AC10"),
                                QStringLiteral("調整分錄設定"), true};
    return kind;
}

Expected<bool> entryNumberTaken(qdb::Connection &connection, const QString &comp, const QString &kind,
                                const QString &number)
{
    const auto rows = readRows(
        connection, QStringLiteral("select count(*) from finsam_m where comp = ? and sam_type = ? and sam_no = ?"),
        {comp, kind, number}, QStringLiteral("分錄讀取失敗!"));
    if (!rows)
        return rows.result();
    return !rows->empty() && rows->front().value(0).toInt() > 0;
}

Result deleteEntry(qdb::Connection &connection, const QString &comp, const QString &kind, const QString &number)
{
    const QVariantList key{comp, kind, number};
    qdb::Transaction transaction(connection);
    const auto scheduled = readRows(
        connection, QStringLiteral("select count(*) from finsam_p where comp = ? and sam_type = ? and sam_no = ?"), key,
        QStringLiteral("分攤明細讀取失敗!"));
    if (!scheduled)
        return scheduled.result();
    if (!scheduled->empty() && scheduled->front().value(0).toInt() > 0)
        return Result::refused(QStringLiteral("已有分攤明細不可以刪除！"));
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
    const QDate start = QDate::fromString(from.trimmed(), QStringLiteral("yyyy/MM/dd"));
    QStringList dates;
    for (int i = 0; i < std::max(periods, 1); ++i) {
        const QDate month = QDate(start.year(), start.month(), 1).addMonths(i);
        const int day = std::min(start.day(), month.daysInMonth());
        dates << QDate(month.year(), month.month(), day).toString(QStringLiteral("yyyy/MM/dd"));
    }
    return dates;
}

Result writeEntryApproval(qdb::Connection &connection, const QString &comp, const QString &kind, const QString &number,
                          const QString &by, const QString &on)
{
    if (!connection.exec(QStringLiteral("update finsam_m set sam_lock = ?, sam_locktime = ? "
                                        "where comp = ? and sam_type = ? and sam_no = ?"),
                         {by, on, comp, kind, number}))
        return Result::refused(connection.lastError());
    return Result();
}

} // namespace quelt
