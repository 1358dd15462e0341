/*
 * Keeps two process-wide byte settings in atomics, where a stored 0 means the built-in default
 * applies, and works out a temporary table's memory bound from the limit and the memory available
 * at the moment of the call.
 */
#include "engine/storage/temp/temp_memory_bound.h"

#include <algorithm>
#include <atomic>

#include "engine/storage/base/memory_manager.h"

namespace vsx {
namespace {
std::atomic<std::int64_t> g_temporaryMemoryLimit{0};
std::atomic<std::int64_t> g_temporaryRowsKept{0};
}  // namespace

void SetTemporaryRowsKeptLimit(std::int64_t bytes) noexcept {
  g_temporaryRowsKept = std::max<std::int64_t>(bytes, 0);
}

std::int64_t TemporaryRowsKeptBytes() noexcept {
  const std::int64_t kept = g_temporaryRowsKept.load();
  return kept > 0 ? kept : kTemporaryRowsKeptBytes;
}

void SetTemporaryMemoryLimit(std::int64_t bytes) noexcept {
  g_temporaryMemoryLimit = std::max<std::int64_t>(bytes, 0);
}

std::int64_t TemporaryMemoryLimit() noexcept {
  const std::int64_t limit = g_temporaryMemoryLimit.load();
  return limit > 0 ? limit : kMaxTemporaryMemoryBytes;
}

std::int64_t TemporaryMemoryBound() {
  // A negative answer counts as 0. With 640 MiB available the tenth, 64 MiB, wins; with 4 GiB the
  // default limit of 128 MiB does.
  const std::int64_t share = std::max<std::int64_t>(EngineMemoryManager().GetAvailableMemory(), 0) / kTemporaryMemoryShare;
  return std::min(share, TemporaryMemoryLimit());
}

}  // namespace vsx
