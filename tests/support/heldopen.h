#pragma once

// Two clerks at the point of decision. whileHeldOpen: the second clerk
// prepares on its own connection and thread (loads, runs, reads what its save will decide on);
// then the first clerk's save runs inside a transaction held open while the
// second clerk saves, so the second decides while the first has written and
// not yet committed; then the first commits and the second finishes.
// bothAtOnce: both clerks on threads of their own save at the same moment.

#include "platform/db/connection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace qtest {

/// Runs `secondPrepares` on another thread (it opens its own connection
/// there); once it is done runs `first` on `holder` in a transaction that
/// stays open for a moment while that thread goes on with `secondSaves`;
/// then commits and waits for the thread.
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

/// Two clerks on two threads, each running `clerk(index, atTheMark)` with
/// its own connection opened there: a clerk calls `atTheMark()` once it has
/// prepared, and goes on only when the other has prepared too, so both save
/// at the same moment. Waits for both.
inline void bothAtOnce(const std::function<void(int index, const std::function<void()> &atTheMark)> &clerk)
{
    std::atomic<int> ready{0};
    const std::function<void()> atTheMark = [&ready] {
        ++ready;
        while (ready.load() < 2)
            std::this_thread::yield();
    };
    std::thread first([&] { clerk(0, atTheMark); });
    std::thread second([&] { clerk(1, atTheMark); });
    first.join();
    second.join();
}

} // namespace qtest
