#include "common/dbread.h"

#include <cmath>

namespace quelt {

double storedNumber(const QVariant &value)
{
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0;
}

Expected<std::vector<QVariantList>> readRows(qdb::Connection &connection, const QString &sql,
                                             const QVariantList &values, const QString &failure)
{
    bool ok = false;
    std::vector<QVariantList> rows = connection.rows(sql, values, &ok);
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

QString homeCurrency(qdb::Connection &connection, const QString &company)
{
    return connection.scalar(QStringLiteral("select comp_cur from company where comp_name = ?"), {company}).toString();
}

} // namespace quelt
