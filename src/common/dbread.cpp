#include "common/dbread.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace quelt {

double storedNumber(const QVariant &value)
{
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0;
}

std::optional<std::vector<QVariantList>> readRows(qdb::Connection &connection, const QString &sql,
                                                  const QVariantList &values,
                                                  const QString &failure, QString *error)
{
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    if (!connection.select(query, sql, values)) {
        if (error)
            *error = failure + QStringLiteral("\n") + connection.lastError();
        return std::nullopt;
    }
    std::vector<QVariantList> rows;
    const int columns = query.record().count();
    while (query.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row << query.value(i);
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace quelt
