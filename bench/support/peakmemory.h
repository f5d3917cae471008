#pragma once

// The process's peak resident memory and CPU time, for benchmarks that show
// what a streamed read costs in memory as well as in time.

#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>

namespace qbench {

/// The highest resident set size the process has reached, in megabytes.
inline double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

/// Starts the process's peak memory afresh (Linux: its high-water mark), so
/// that a file made for a run does not count towards the run's peak.
inline void resetPeakMemory()
{
    malloc_trim(0); // what the maker freed leaves the process first
    if (FILE *refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
}

/// The peak resident memory since resetPeakMemory(), in megabytes (the
/// process's whole peak where the system does not tell).
inline double peakMegabytesSinceReset()
{
    if (FILE *status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        long kilobytes = -1;
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "VmHWM: %ld kB", &kilobytes) == 1)
                break;
        std::fclose(status);
        if (kilobytes >= 0)
            return double(kilobytes) / 1024;
    }
    return peakMegabytes();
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
