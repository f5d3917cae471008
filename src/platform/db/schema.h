#pragma once

#include "platform/db/connection.h"

#include <QString>
#include <QStringList>

namespace qdb {

/// Makes a new database: applies every schema file of `database/` and then
/// the delivered rows, in one transaction, on either engine. `databaseDir`
/// is the folder holding the files (the project's `database/`, installed
/// beside the program). False with `error` set on the first failure.
bool createDatabase(Connection &connection, const QString &databaseDir, QString *error = nullptr);

/// Applies the schema files of `databaseDir` whose names match `pattern`
/// ("11-stock-balance*") for the connection's engine, in one transaction:
/// a table added later to a database made before it.
bool applySchemaFiles(Connection &connection, const QString &databaseDir, const QString &pattern,
                      QString *error = nullptr);

/// Makes the zip-code file's table and rows on an SQLite connection.
bool createZipcodeDatabase(Connection &connection, const QString &databaseDir, QString *error = nullptr);

/// One statement of a script file, with the line it starts on.
struct ScriptStatement {
    QString text;
    int line = 0;
};

/// Splits a script into statements: a statement ends with ';' as the last
/// character of a line; "--" comments are dropped; quoted texts are kept
/// as they stand (a ';' or "--" inside quotes does not count).
QList<ScriptStatement> splitSqlScript(const QString &script);

/// The portable types of the schema files in the engine's words: QROWID
/// becomes the hidden auto-increment row id, blob becomes bytea on
/// PostgreSQL, and PostgreSQL tables compare their texts by bytes
/// (collation "C"). Quoted texts are left alone.
QString mapSchemaTypes(Engine engine, const QString &sql);

} // namespace qdb
