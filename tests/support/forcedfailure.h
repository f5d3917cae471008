#pragma once

// A write refused by the database, to cut a save after its first writes: a
// trigger on one table (both engines).

#include "platform/db/connection.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace qtest {

/// From now on the database refuses every insert and update of `table`
/// with "forced failure" (a trigger; both engines).
inline void refuseWrites(qdb::Connection &connection, const QString &table)
{
    const bool sqlite = connection.engine() == qdb::Engine::SQLite;
    QStringList statements;
    if (sqlite) {
        for (const char *event : {"insert", "update"})
            statements << QStringLiteral("create trigger forced_failure_%1_%2 before %2 on %1 "
                                         "begin select raise(abort, 'forced failure'); end")
                              .arg(table, QLatin1String(event));
    } else {
        statements << QStringLiteral("create or replace function forced_failure() returns trigger as $$ begin "
                                     "raise exception 'forced failure'; end $$ language plpgsql")
                   << QStringLiteral("create trigger forced_failure_%1 before insert or update on %1 "
                                     "for each row execute function forced_failure()")
                          .arg(table);
    }
    for (const QString &sql : std::as_const(statements))
        ASSERT_TRUE(connection.exec(sql, {}, qdb::Prepare::Once)) << connection.lastError().toStdString();
}

/// Takes refuseWrites() back.
inline void acceptWrites(qdb::Connection &connection, const QString &table)
{
    QStringList statements;
    if (connection.engine() == qdb::Engine::SQLite)
        statements << QStringLiteral("drop trigger forced_failure_%1_insert").arg(table)
                   << QStringLiteral("drop trigger forced_failure_%1_update").arg(table);
    else
        statements << QStringLiteral("drop trigger forced_failure_%1 on %1").arg(table);
    for (const QString &sql : std::as_const(statements))
        ASSERT_TRUE(connection.exec(sql, {}, qdb::Prepare::Once)) << connection.lastError().toStdString();
}

} // namespace qtest
