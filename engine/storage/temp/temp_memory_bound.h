// engine/storage/temp/temp_memory_bound.h
// How much of TEMP's storage stays in memory before it moves to temporary
// files: a tenth of the available physical memory (the guarded memory
// manager's answer, engine/storage/base/memory_manager.h), measured when a
// temporary table is made, and at most the process-wide limit
// (kMaxTemporaryMemoryBytes unless SetTemporaryMemoryLimit gives another).
// Without the limit a result of millions of rows would stay whole in memory
// on a large machine, so that a query's memory grew with the table's size
// for ever; past the limit its rows go to a temporary file the operating
// system caches, written and read back in blocks when scanned
// (temp_record_manager.h). The limit is generous because a result read in
// another order than it was filled (ORDER BY walks its index) reads the
// file one record at a time: a 64 MB limit made ORDER BY over a million
// rows (a 113 MB result) 1.8 times slower. The
// record and page managers take the bound as a constructor argument, so that
// a caller (and a test) can give its own.
// Threads: any thread; the measurement reads the memory manager and one
// atomic limit.
#pragma once

#include <cstdint>

namespace vsx {

inline constexpr std::int64_t kTemporaryMemoryShare = 10;
inline constexpr std::int64_t kMaxTemporaryMemoryBytes = std::int64_t{128} << 20;
// By default a result's rows stay in memory up to its bound. A smaller budget
// (SetTemporaryRowsKeptLimit) sends the rest to the file as they come: a
// scanned result then holds less memory, but each result pays the trip
// through the file (a full scan of 100,000 rows and a join about 6 % more
// time at 4 MB), and one read in index order (ORDER BY) comes back whole
// before it is read (half again as long over 1,000,000 rows).
inline constexpr std::int64_t kTemporaryRowsKeptBytes = kMaxTemporaryMemoryBytes;

// Bytes: min(GetAvailableMemory div 10, TemporaryMemoryLimit()), never
// negative.
std::int64_t TemporaryMemoryBound();

// The limit of every temporary table made from now on; 0 (or less)
// restores kMaxTemporaryMemoryBytes.
void SetTemporaryMemoryLimit(std::int64_t bytes) noexcept;
std::int64_t TemporaryMemoryLimit() noexcept;

// What each temporary table made from now on keeps of its rows as they come;
// 0 (or less) restores kTemporaryRowsKeptBytes.
void SetTemporaryRowsKeptLimit(std::int64_t bytes) noexcept;
std::int64_t TemporaryRowsKeptBytes() noexcept;

}  // namespace vsx
