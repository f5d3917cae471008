#include "common/dbread.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <cmath>

namespace quelt {

double storedNumber(const QVariant &value)
{
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0;
}

Expected<std::vector<QVariantList>> readRows(qdb::Connection &connection, const QString &sql,
                                             const QVariantList &values, const QString &failure, qdb::Prepare prepare)
{
    bool ok = false;
    std::vector<QVariantList> rows = connection.rows(sql, values, &ok, prepare);
    if (!ok)
        return Result::refused(failure + QStringLiteral("\n") + connection.lastError());
    return rows;
}

Expected<std::vector<QVariantList>> readHeldRows(qdb::Connection &connection, const QString &sql,
                                                 const QVariantList &values, const QString &failure)
{
    const bool server = connection.engine() == qdb::Engine::PostgreSQL;
    return readRows(connection, server ? sql + QStringLiteral(" for update") : sql, values, failure);
}

Result lockForSave(qdb::Connection &connection, const QStringList &name)
{
    if (!connection.inTransaction())
        return Result::refused(QStringLiteral("資料鎖定失敗: 不在交易中"));
    if (connection.engine() != qdb::Engine::PostgreSQL)
        return Result();
    const QByteArray digest = QCryptographicHash::hash(
        (QStringLiteral("quelt-save") + QChar(0x1F) + name.join(QChar(0x1F))).toUtf8(), QCryptographicHash::Sha256);
    if (!connection.exec(QStringLiteral("select pg_advisory_xact_lock(?)"),
                         {qFromBigEndian<qint64>(digest.constData())}))
        return Result::refused(QStringLiteral("資料鎖定失敗: ") + connection.lastError());
    return Result();
}

Result holdAsShown(qdb::Connection &connection, const ShownRecord &record, std::initializer_list<ShownList> lists)
{
    if (Result locked = lockForSave(connection, record.lockName); !locked)
        return locked;
    const QString failure = QStringLiteral("資料讀取失敗");
    const auto held = readHeldRows(connection, record.approvalSql, record.key, failure);
    if (!held)
        return held.result();
    if (held->empty())
        return Result::refused(kGoneMeanwhile);
    if (!record.approvedRefusal.isEmpty() && !held->front().value(0).toString().trimmed().isEmpty())
        return Result::refused(record.approvedRefusal);
    for (const ShownList &list : lists) {
        if (!list.rows->isActive())
            continue;
        const std::optional<bool> same = list.rows->storesRowsAsRead(list.sql, list.params, true, list.currentOnly);
        if (!same)
            return Result::refused(failure + QStringLiteral("\n") + connection.lastError());
        if (!*same)
            return Result::refused(kChangedMeanwhile);
    }
    return Result();
}

bool refusedAsShownNoMore(const Result &refusal)
{
    static const QStringList meanwhile{kChangedMeanwhile, kGoneMeanwhile, QStringLiteral("已審核不可以存檔!"),
                                       QStringLiteral("已審核不可以刪除!")};
    return !refusal && meanwhile.contains(refusal.message());
}

QString homeCurrency(qdb::Connection &connection, const QString &company)
{
    return connection.scalar(QStringLiteral("select comp_cur from company where comp_name = ?"), {company}).toString();
}

} // namespace quelt
