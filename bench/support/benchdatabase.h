#pragma once

// A fresh database for a benchmark: an SQLite file in a new temporary
// folder, or the PostgreSQL database a connection string names, emptied
// first; the schema and delivered rows of database/ applied. Each target
// defines QUELT_SOURCE_DIR.

#include <QString>
#include <QTemporaryDir>

#include <memory>

#include "platform/db/connection.h"
#include "platform/db/schema.h"

namespace qbench {

/// Opens the database on `conn` (an SQLite file when `pg` is empty; `dir`
/// then keeps its folder) and returns the connection string windows open it
/// by, or an empty text when it could not be made.
inline QString openBenchDatabase(qdb::Connection &conn, const QString &pg, std::unique_ptr<QTemporaryDir> &dir)
{
    QString connectionString;
    if (pg.isEmpty()) {
        dir = std::make_unique<QTemporaryDir>();
        const QString path = dir->filePath(QStringLiteral("basedb.db"));
        if (!conn.openSqlite(path, true))
            return {};
        connectionString = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path;
    } else {
        if (!conn.open(pg))
            return {};
        conn.exec(QStringLiteral("drop schema public cascade"));
        conn.exec(QStringLiteral("create schema public"));
        connectionString = pg;
    }
    QString error;
    if (!qdb::createDatabase(conn, QStringLiteral(QUELT_SOURCE_DIR "/database"), &error))
        return {};
    return connectionString;
}

} // namespace qbench
