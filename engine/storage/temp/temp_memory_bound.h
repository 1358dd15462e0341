// engine/storage/temp/temp_memory_bound.h
// How much of TEMP's storage stays in memory before it moves to temporary
// files: a tenth of the available physical memory (the guarded memory
// manager's answer, engine/storage/base/memory_manager.h), measured when a
// temporary table is made. The record and page managers take the bound as a
// constructor argument, so that a caller (and a test) can give its own.
// Threads: any thread; the measurement reads the memory manager only.
#pragma once

#include <cstdint>

namespace vsx {

inline constexpr std::int64_t kTemporaryMemoryShare = 10;

// Bytes: GetAvailableMemory div 10, never negative.
std::int64_t TemporaryMemoryBound();

}  // namespace vsx
