#pragma once

// What a benchmark program must release while Qt is still running (data
// modules, connections): the shared main runs these after the benchmarks,
// before the application goes.

#include <functional>
#include <vector>

namespace qbench {

inline std::vector<std::function<void()>> &shutdownActions()
{
    static std::vector<std::function<void()>> actions;
    return actions;
}

/// Runs `action` after the last benchmark, before Qt shuts down.
inline void atShutdown(std::function<void()> action)
{
    shutdownActions().push_back(std::move(action));
}

} // namespace qbench
