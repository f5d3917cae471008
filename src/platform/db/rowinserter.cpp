#include "platform/db/rowinserter.h"

#include "platform/db/connection.h"

#include <QSqlDriver>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace qdb {

namespace {

constexpr int kServerBoundValues = 65535;
constexpr int kMostRowsPerInsert = 1000;

QString quoted(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

} // namespace

int boundValueLimit(Connection &connection)
{
    if (connection.engine() == Engine::PostgreSQL)
        return kServerBoundValues;
    const QVariant handle = connection.database().driver()->handle();
    if (handle.isValid() && std::strcmp(handle.typeName(), "sqlite3*") == 0) {
        if (sqlite3 *db = *static_cast<sqlite3 *const *>(handle.constData()))
            return sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, -1);
    }
    return 999; // the least any SQLite library binds
}

int rowsPerInsert(Connection &connection, int columns)
{
    return std::clamp(boundValueLimit(connection) / std::max(1, columns), 1, kMostRowsPerInsert);
}

QString multiRowInsert(const QString &singleRowInsert, int rows)
{
    const qsizetype values = singleRowInsert.lastIndexOf(QStringLiteral(" VALUES ("));
    if (values < 0 || rows < 2)
        return singleRowInsert;
    const QString tuple = QStringLiteral(", ") + singleRowInsert.mid(values + 8);
    QString sql = singleRowInsert;
    sql.reserve(singleRowInsert.size() + tuple.size() * (rows - 1));
    for (int i = 1; i < rows; ++i)
        sql += tuple;
    return sql;
}

RowInserter::RowInserter(Connection &connection, const QString &table, const QStringList &columns)
    : m_connection(connection), m_table(table)
{
    QStringList names;
    for (const QString &column : columns)
        names << quoted(column);
    m_singleRow = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(quoted(table), names.join(QStringLiteral(", ")),
                           QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    m_rowsPerStatement = rowsPerInsert(connection, int(columns.size()));
}

bool RowInserter::add(const QVariantList &values)
{
    m_values += values;
    ++m_held;
    return m_held < m_rowsPerStatement || flush();
}

bool RowInserter::flush()
{
    if (m_held == 0)
        return true;
    // Full statements are the same text each time: prepared once.
    if (!m_connection.exec(multiRowInsert(m_singleRow, m_held), m_values, Prepare::Reuse)) {
        m_error = QStringLiteral("新增 %1 的資料失敗: %2").arg(m_table, m_connection.lastError());
        return false;
    }
    m_written += m_held;
    m_held = 0;
    m_values.clear();
    return true;
}

} // namespace qdb
