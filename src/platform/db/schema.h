#pragma once

#include "platform/db/connection.h"

#include <QString>

namespace qdb {

/// Makes a new database: applies every schema file of `database/` and then
/// the delivered rows, in one transaction, on either engine. `databaseDir`
/// is the folder holding the files (the project's `database/`, installed
/// beside the program). False with `error` set on the first failure.
bool createDatabase(Connection &connection, const QString &databaseDir, QString *error = nullptr);

/// Makes the zip-code file's table and rows on an SQLite connection.
bool createZipcodeDatabase(Connection &connection, const QString &databaseDir,
                           QString *error = nullptr);

} // namespace qdb
