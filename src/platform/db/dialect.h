#pragma once

#include "platform/db/connection.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace qdb {

/// Adapts the few SQL forms that differ between the engines, leaving quoted
/// texts alone: "select top N ..." becomes "select ... limit N"; LIKE matches
/// without regard to case on both engines (ILIKE on PostgreSQL); isnull(a,b)
/// becomes coalesce(a,b). Everything else keeps the shape it was written in.
QString adaptSql(Engine engine, const QString &sql);

/// A list of keys in a statement, with the values it binds.
struct KeyList {
    QString sql;
    QVariantList values;
};

/// `expression` is one of `keys` (not empty). On the server the keys travel
/// as one array value, so that the statement's text, prepared once on the
/// connection, is the same for any number of keys; they are joined as rows
/// (`in (select unnest(cast(? as text[])))`), which the plan kept for every
/// value finds by a hash or the key's index, where `= any(...)` would
/// compare each row with every key. On SQLite, whose statements cost no
/// round trip to prepare, `in (?, ?, ...)`.
KeyList keysIn(Engine engine, const QString &expression, const QStringList &keys);

/// The same keys as the rows of one column, for a union or an `in`
/// (`select unnest(cast(? as text[]))`; on SQLite `values (?), (?), ...`).
KeyList keyRows(Engine engine, const QStringList &keys);

/// Values as one server array literal: {"a","b\"c",NULL}.
QString serverArrayLiteral(const QVariantList &values);

} // namespace qdb
