// platform/memory_stream.cpp
#include "platform/memory_stream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/exception.h"

namespace platform {

void TMemoryStream::SetSize(std::int64_t newSize) {
  if (newSize < 0) throw Exception("Stream size cannot be negative");
  m_data.resize(static_cast<std::size_t>(newSize));
  if (m_position > newSize) m_position = newSize;
}

std::int32_t TMemoryStream::Read(void* buffer, std::int32_t count) {
  const std::int64_t size = GetSize();
  if (count <= 0 || m_position >= size) return 0;
  const std::int32_t moved = static_cast<std::int32_t>(std::min<std::int64_t>(count, size - m_position));
  std::memcpy(buffer, m_data.data() + m_position, static_cast<std::size_t>(moved));
  m_position += moved;
  return moved;
}

std::int32_t TMemoryStream::Write(const void* buffer, std::int32_t count) {
  if (count <= 0) return 0;
  const std::int64_t end = m_position + count;
  if (end > GetSize()) m_data.resize(static_cast<std::size_t>(end));
  std::memcpy(m_data.data() + m_position, buffer, static_cast<std::size_t>(count));
  m_position = end;
  return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, int origin) {
  std::int64_t base = 0;
  if (origin == kFromCurrent) base = m_position;
  if (origin == kFromEnd) base = GetSize();
  const std::int64_t target = base + offset;
  if (target >= 0) m_position = target;
  return m_position;
}

std::vector<std::byte> TMemoryStream::TakeBytes() noexcept {
  m_position = 0;
  return std::exchange(m_data, {});
}

void TMemoryStream::Clear() {
  m_data.clear();
  m_position = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
  Clear();
  CopyStreamToEnd(source, *this);
  m_position = 0;
}

void TMemoryStream::SaveToStream(TStream& dest) const {
  std::size_t done = 0;
  while (done < m_data.size()) {
    const std::int32_t chunk = static_cast<std::int32_t>(std::min<std::size_t>(m_data.size() - done, 1 << 20));
    const std::int32_t written = dest.Write(m_data.data() + done, chunk);
    if (written <= 0) throw Exception("Stream write error");
    done += static_cast<std::size_t>(written);
  }
}

std::int64_t CopyStreamToEnd(TStream& source, TStream& dest) {
  // Not zero-filled: every byte is read before it is written, and zeroing
  // 64 KiB for each small value (a memo field read) cost more than the copy.
  constexpr std::int32_t kBlockBytes = 64 * 1024;
  const auto block = std::make_unique_for_overwrite<std::byte[]>(kBlockBytes);
  std::int64_t total = 0;
  for (;;) {
    const std::int32_t got = source.Read(block.get(), kBlockBytes);
    if (got <= 0) return total;
    std::int32_t done = 0;
    while (done < got) {
      const std::int32_t written = dest.Write(block.get() + done, got - done);
      if (written <= 0) throw Exception("Stream write error");
      done += written;
    }
    total += got;
  }
}

}  // namespace platform
