#include "platform/db/freedmemory.h"

#include <unistd.h>

#include <algorithm>
#include <mutex>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace qdb {

namespace {

constexpr std::size_t kMegabyte = std::size_t(1) << 20;
constexpr std::size_t kLeastKept = 64 * kMegabyte, kMostKept = 1024 * kMegabyte;
// glibc's largest mmap threshold (its sliding stops there too): the row
// store's chunks, the text blocks and the row lists of up to four million
// rows come from the heap, so what they free can be kept.
constexpr std::size_t kOwnBlocksFrom = 32 * kMegabyte;

std::size_t physicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? std::size_t(pages) * std::size_t(pageSize) : 0;
}

FreedMemorySetting apply()
{
    FreedMemorySetting setting;
    setting.bound = freedMemoryBound(physicalMemory());
    setting.ownBlocksFrom = kOwnBlocksFrom;
#ifdef __GLIBC__
    // Either call alone stops glibc's sliding of both thresholds, so both
    // are set. A sanitizer's malloc answers 0 and keeps its own ways.
    setting.applied =
        mallopt(M_MMAP_THRESHOLD, int(kOwnBlocksFrom)) == 1 && mallopt(M_TRIM_THRESHOLD, int(setting.bound)) == 1;
#endif
    return setting;
}

} // namespace

std::size_t freedMemoryBound(std::size_t physicalBytes)
{
    return std::clamp(physicalBytes / 16, kLeastKept, kMostKept);
}

const FreedMemorySetting &keepFreedMemory()
{
    static std::once_flag once;
    static FreedMemorySetting setting;
    std::call_once(once, [] { setting = apply(); });
    return setting;
}

} // namespace qdb
