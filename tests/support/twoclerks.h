#pragma once

// Two clerks (or more) on one database at the point of decision, each on a
// connection of its own. twoClerksAtOnce, clerksAtOnce: all load what they
// decide from, wait until the others have loaded too, then save at the same
// moment. whileHeldOpen: the second saves while the first has written and
// not yet committed; whileAnotherHoldsWrites the same with the waiting clerk
// on this thread.

#include "platform/db/connection.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace qtest {

/// One clerk's work on its own `connection` (`clerk` counts from 0): load,
/// call `allLoaded()`, save. A clerk that returns without calling it (a
/// failed assertion) still releases the others.
using ClerkWork = std::function<void(qdb::Connection &connection, int clerk, const std::function<void()> &allLoaded)>;

/// `clerks` clerks, each on a thread and connection of its own: all load
/// what they decide from, wait until every other has loaded too, then save
/// at the same moment.
inline void clerksAtOnce(const TestDatabase &database, int clerks, const ClerkWork &work)
{
    std::atomic<int> loaded{0};
    std::vector<std::atomic<bool>> arrived(static_cast<std::size_t>(clerks));
    std::vector<std::thread> threads;
    for (int clerk = 0; clerk < clerks; ++clerk) {
        threads.emplace_back([&, clerk] {
            std::atomic<bool> &mine = arrived[std::size_t(clerk)];
            const auto allLoaded = [&] {
                if (!mine.exchange(true))
                    ++loaded;
                while (loaded.load() < clerks)
                    std::this_thread::yield();
            };
            {
                std::unique_ptr<qdb::Connection> connection = database.connectAgain();
                if (connection && connection->isOpen())
                    work(*connection, clerk, allLoaded);
                else
                    ADD_FAILURE() << "clerk " << clerk << " has no connection";
            }
            if (!mine.exchange(true))
                ++loaded;
        });
    }
    for (std::thread &thread : threads)
        thread.join();
}

/// Two clerks at once (`clerk` 0 or 1).
inline void twoClerksAtOnce(const TestDatabase &database, const ClerkWork &work)
{
    clerksAtOnce(database, 2, work);
}

/// Runs `secondPrepares` on another thread (it opens its own connection
/// there); once it is done runs `first` on `holder` in a transaction that
/// stays open for a moment while that thread goes on with `secondSaves`;
/// then commits and waits for the thread. So the second clerk decides while
/// the first has written and not yet committed.
inline void whileHeldOpen(qdb::Connection &holder, const std::function<void()> &first,
                          const std::function<void()> &secondPrepares, const std::function<void()> &secondSaves)
{
    std::atomic<bool> prepared{false};
    std::atomic<bool> go{false};
    std::thread second([&] {
        secondPrepares();
        prepared = true;
        while (!go.load())
            std::this_thread::yield();
        secondSaves();
    });
    while (!prepared.load())
        std::this_thread::yield();
    {
        qdb::Transaction held(holder);
        first();
        go = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        EXPECT_TRUE(held.commit()) << holder.lastError().toStdString();
    }
    second.join();
}

/// Another clerk, on a connection and thread of its own, runs `writes` in a
/// transaction held open for a moment; `meanwhile` runs here once those
/// writes are made, so it decides while they are not yet committed (a
/// window's save, which must stay on this thread). Waits for the other.
inline void whileAnotherHoldsWrites(const TestDatabase &database,
                                    const std::function<void(qdb::Connection &other)> &writes,
                                    const std::function<void()> &meanwhile)
{
    std::atomic<bool> written{false};
    std::thread other([&] {
        std::unique_ptr<qdb::Connection> mine = database.connectAgain();
        if (!mine || !mine->isOpen()) {
            ADD_FAILURE() << "the other clerk has no connection";
            written = true;
            return;
        }
        qdb::Transaction held(*mine);
        writes(*mine);
        written = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        EXPECT_TRUE(held.commit()) << mine->lastError().toStdString();
    });
    while (!written.load())
        std::this_thread::yield();
    meanwhile();
    other.join();
}

} // namespace qtest
