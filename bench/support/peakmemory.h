#pragma once

// The process's peak resident memory, for benchmarks that show what a
// streamed read costs in memory as well as in time.

#include <sys/resource.h>

namespace qbench {

/// The highest resident set size the process has reached, in megabytes.
inline double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

} // namespace qbench
