#include "engine/storage/base/memory_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/storage/base/memory_manager.h"

namespace vsx {
namespace {
constexpr std::int64_t kMaxInt32 = std::numeric_limits<std::int32_t>::max();
}

TVSXMemoryStream::TVSXMemoryStream(void* memory, std::int32_t capacity) {
  if (memory != nullptr) {
    m_memory = static_cast<std::byte*>(memory);
    m_size = m_capacity = static_cast<std::int32_t>(EngineMemoryManager().GetMemSize(memory));
  } else if (capacity > 0) {
    m_memory = static_cast<std::byte*>(EngineMemoryManager().GetMem(capacity));
    m_capacity = capacity;
  }
}

TVSXMemoryStream::~TVSXMemoryStream() {
  if (m_memory == nullptr) return;
  try {
    EngineMemoryManager().FreeAndNillMem(m_memory);
  } catch (...) {
    // An overrun found now can only be reported by Clear(); the block is
    // released either way.
  }
}

std::byte* TVSXMemoryStream::ReleaseMemory() noexcept {
  std::byte* memory = m_memory;
  m_memory = nullptr;
  m_size = m_capacity = 0;
  m_position = 0;
  return memory;
}

void TVSXMemoryStream::Resize(std::int64_t newSize, std::int64_t zeroFrom) {
  TVSXMemoryManager& manager = EngineMemoryManager();
  if (newSize <= 0) {
    if (m_memory != nullptr) {
      m_size = m_capacity = 0;
      m_position = 0;
      manager.FreeAndNillMem(m_memory);
    }
    m_size = m_capacity = 0;
    m_position = 0;
    return;
  }
  if (m_memory == nullptr) {
    m_memory = static_cast<std::byte*>(manager.GetMem(newSize));
    m_capacity = static_cast<std::int32_t>(newSize);
  } else if (m_capacity < newSize) {
    // Doubling keeps appends linear; a doubled size the manager cannot hold
    // falls back to the exact size.
    const std::int64_t doubled = 2 * newSize;
    const std::int64_t capacity = doubled <= TVSXMemoryManager::kMaxBlockSize ? doubled : newSize;
    manager.ReallocMem(m_memory, capacity);
    m_capacity = static_cast<std::int32_t>(capacity);
  }
  if (newSize > zeroFrom) std::memset(m_memory + zeroFrom, 0, static_cast<std::size_t>(newSize - zeroFrom));
  m_size = static_cast<std::int32_t>(newSize);
  m_position = std::min<std::int64_t>(m_position, m_size);
}

void TVSXMemoryStream::SetSize(std::int64_t newSize) {
  Resize(newSize, m_size);
}

std::int32_t TVSXMemoryStream::Read(void* buffer, std::int32_t count) {
  if (m_position >= m_size || count < 1 || m_position < 0) return 0;
  const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(count, m_size - m_position));
  std::memcpy(buffer, m_memory + m_position, static_cast<std::size_t>(n));
  m_position += n;
  return n;
}

std::int32_t TVSXMemoryStream::Write(const void* buffer, std::int32_t count) {
  if (count < 1 || m_position < 0) return 0;
  const std::int64_t end = m_position + count;
  if (end > m_size) {
    if (end > kMaxInt32) return 0;
    const std::int64_t position = m_position;
    const std::int64_t oldSize = m_size;
    Resize(end, end);
    // Only the gap between the old end and the write is zeroed; the written
    // bytes follow at once.
    if (position > oldSize) std::memset(m_memory + oldSize, 0, static_cast<std::size_t>(position - oldSize));
    m_position = position;
  }
  std::memcpy(m_memory + m_position, buffer, static_cast<std::size_t>(count));
  m_position = end;
  return count;
}

std::int64_t TVSXMemoryStream::Seek(std::int64_t offset, int origin) {
  switch (origin) {
    case kFromBeginning:
      m_position = offset;
      break;
    case kFromCurrent:
      m_position += offset;
      break;
    case kFromEnd:
      m_position = m_size + offset;
      break;
    default:
      break;
  }
  return m_position;
}

}  // namespace vsx
