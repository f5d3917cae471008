#pragma once

// What the data layer does with the SQLite library itself, past the Qt
// driver: reads of many rows and inserts of many rows go this way.

#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace qdb {

class Connection;

namespace detail {

/// The library's handle of `connection`; nullptr when it is not SQLite.
sqlite3 *sqliteHandle(Connection &connection);

/// Binds `v` to parameter `index` as the Qt driver would (text as UTF-8);
/// false for what only the driver binds (dates and the like).
bool bindSqliteValue(sqlite3_stmt *statement, int index, const QVariant &v);

} // namespace detail
} // namespace qdb
