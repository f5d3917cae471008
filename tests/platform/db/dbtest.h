#pragma once

#include "platform/db/connection.h"

#include <QString>

namespace dbtest {

/// The hidden row id column as each engine declares it.
inline QString rowIdColumn(qdb::Engine engine)
{
    return engine == qdb::Engine::SQLite ? QStringLiteral("qrowid integer primary key autoincrement")
                                         : QStringLiteral("qrowid serial primary key");
}

} // namespace dbtest
