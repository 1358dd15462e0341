#include "engine/storage/temp/temp_memory_bound.h"

#include <algorithm>

#include "engine/storage/base/memory_manager.h"

namespace vsx {

std::int64_t TemporaryMemoryBound() {
  return std::max<std::int64_t>(EngineMemoryManager().GetAvailableMemory(), 0) / kTemporaryMemoryShare;
}

}  // namespace vsx
