#pragma once

// Two clerks on one database at once, each on a connection of its own: both
// load what they decide from, wait until the other has loaded too, then
// save at the same moment, so each save decides while the other may be
// deciding as well. And a write refused by the database, to cut a save
// after its first writes.

#include "platform/db/connection.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace qtest {

/// One clerk's work on its own `connection` (`clerk` is 0 or 1): load,
/// call `bothLoaded()`, save. A clerk that returns without calling it (a
/// failed assertion) still releases the other.
using ClerkWork = std::function<void(qdb::Connection &connection, int clerk, const std::function<void()> &bothLoaded)>;

inline void twoClerksAtOnce(const TestDatabase &database, const ClerkWork &work)
{
    std::atomic<int> loaded{0};
    std::array<std::atomic<bool>, 2> arrived{};
    std::array<std::thread, 2> clerks;
    for (int clerk = 0; clerk < 2; ++clerk) {
        clerks[clerk] = std::thread([&, clerk] {
            const auto bothLoaded = [&, clerk] {
                if (!arrived[clerk].exchange(true))
                    ++loaded;
                while (loaded.load() < 2)
                    std::this_thread::yield();
            };
            {
                std::unique_ptr<qdb::Connection> mine = database.connectAgain();
                if (mine && mine->isOpen())
                    work(*mine, clerk, bothLoaded);
                else
                    ADD_FAILURE() << "clerk " << clerk << " has no connection";
            }
            if (!arrived[clerk].exchange(true))
                ++loaded;
        });
    }
    for (std::thread &clerk : clerks)
        clerk.join();
}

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
