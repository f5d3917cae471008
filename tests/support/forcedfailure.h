#pragma once

// A write cut by the database: a trigger that refuses every insert into one
// table, so a save fails after the writes it made before that insert.

#include "platform/db/connection.h"

#include <QString>

#include <gtest/gtest.h>

namespace qtest {

/// Refuses from now on every insert into `table` with "forced failure".
inline void failInsertsInto(qdb::Connection &db, const QString &table)
{
    const QString trigger = QStringLiteral("forced_failure_") + table;
    if (db.engine() == qdb::Engine::SQLite) {
        ASSERT_TRUE(db.exec(QStringLiteral("create trigger %1 before insert on %2 "
                                           "begin select raise(abort, 'forced failure'); end")
                                .arg(trigger, table)))
            << db.lastError().toStdString();
        return;
    }
    ASSERT_TRUE(db.exec(QStringLiteral("create or replace function forced_failure() returns trigger as $$ begin "
                                       "raise exception 'forced failure'; end $$ language plpgsql")))
        << db.lastError().toStdString();
    ASSERT_TRUE(db.exec(QStringLiteral("create trigger %1 before insert on %2 "
                                       "for each row execute function forced_failure()")
                            .arg(trigger, table)))
        << db.lastError().toStdString();
}

} // namespace qtest
