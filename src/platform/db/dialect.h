#pragma once

#include "platform/db/connection.h"

#include <QString>

namespace qdb {

/// Adapts the few SQL forms that differ between the engines, leaving quoted
/// texts alone: "select top N ..." becomes "select ... limit N"; LIKE matches
/// without regard to case on both engines (ILIKE on PostgreSQL); isnull(a,b)
/// becomes coalesce(a,b). Everything else keeps the shape it was written in.
QString adaptSql(Engine engine, const QString &sql);

} // namespace qdb
