#pragma once

// The process's peak resident memory and CPU time, for benchmarks that show
// what a streamed read costs in memory as well as in time.

#include <sys/resource.h>

namespace qbench {

/// The highest resident set size the process has reached, in megabytes.
inline double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

/// The CPU seconds (user and system) the process has used so far.
inline double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace qbench
