#pragma once

// The memory a read frees, kept in the process for the next read, up to a
// bound.
//
// A year's ledger read to its last line holds hundreds of megabytes of rows
// (the row store's chunks, the texts' blocks, the row lists). With glibc's
// sliding thresholds, freeing them gives the top of the heap back to the
// system, and the next read faults every page in again: on a virtual machine
// that cost more than the read itself. The data layer sets glibc's malloc
// once, when its first connection is made, so that every program reading
// through it keeps that memory for its next read.

#include <cstddef>

namespace qdb {

/// What keepFreedMemory() set for the process.
struct FreedMemorySetting {
    /// False where malloc is not glibc's own (a sanitizer's replaces it):
    /// nothing was changed.
    bool applied = false;
    /// Freed memory at the top of the heap stays while it is less than this
    /// (glibc's trim threshold); a free that makes it more gives it back.
    std::size_t bound = 0;
    /// Blocks of this size and more come from the system and go back to it
    /// on their own (glibc's mmap threshold).
    std::size_t ownBlocksFrom = 0;
};

/// The most freed memory kept on a machine of `physicalBytes`: a sixteenth
/// of it, no less than the 64 MB glibc's own sliding reaches and no more
/// than 1 GB (a year's ledger of a million voucher lines frees about 750 MB).
std::size_t freedMemoryBound(std::size_t physicalBytes);

/// Sets the process's malloc to keep freed memory up to
/// freedMemoryBound() of this machine, once: later calls return what the
/// first set. Every Connection calls it as it is made.
const FreedMemorySetting &keepFreedMemory();

} // namespace qdb
