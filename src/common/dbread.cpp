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

QString homeCurrency(qdb::Connection &connection, const QString &company)
{
    return connection.scalar(QStringLiteral("select comp_cur from company where comp_name = ?"), {company}).toString();
}

} // namespace quelt
