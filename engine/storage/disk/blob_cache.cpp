/*
 * Holds BLOB values under numeric handles. Add files an entry and issues its handle, Find lends a
 * pointer while the cache keeps ownership, and Take moves the entry out. An entry's byte block and
 * stored length change together through AdoptBytes.
 */
#include "engine/storage/disk/blob_cache.h"

#include <cstring>
#include <stdexcept>

namespace vsx {

// The copy is complete before the old block is replaced, so data may point into this entry's own
// bytes.
void TVSXBlobCacheEntry::SetBytes(const std::byte* data, std::int64_t count) {
  EngineBuffer copy;
  if (count > 0) {
    copy = EngineBuffer(count);
    std::memcpy(copy.data(), data, static_cast<std::size_t>(count));
  }
  AdoptBytes(std::move(copy), count > 0 ? count : 0);
}

void TVSXBlobCacheEntry::AdoptBytes(EngineBuffer bytes, std::int64_t count) noexcept {
  m_bytes = std::move(bytes);
  m_storedLength = m_bytes ? count : 0;
}

std::uint32_t TVSXBlobCache::Add(std::unique_ptr<TVSXBlobCacheEntry> entry) {
  if (!entry) throw std::invalid_argument("TVSXBlobCache: no entry");
  if (m_entries.size() >= 0xFFFFFFFEu) throw std::length_error("TVSXBlobCache: no free handle");
  // After the counter wraps, 0 and handles still in use are skipped; the size limit above
  // guarantees a free one.
  do {
    ++m_lastHandle;
  } while (m_lastHandle == 0 || m_entries.count(m_lastHandle) != 0);
  m_entries.emplace(m_lastHandle, std::move(entry));
  return m_lastHandle;
}

TVSXBlobCacheEntry* TVSXBlobCache::Find(std::uint32_t handle, std::int32_t fieldNo) const noexcept {
  if (handle == 0) return nullptr;
  const auto it = m_entries.find(handle);
  if (it == m_entries.end() || it->second->FieldNo != fieldNo) return nullptr;
  return it->second.get();
}

std::unique_ptr<TVSXBlobCacheEntry> TVSXBlobCache::Take(std::uint32_t handle) {
  const auto it = m_entries.find(handle);
  if (it == m_entries.end()) return nullptr;
  std::unique_ptr<TVSXBlobCacheEntry> entry = std::move(it->second);
  m_entries.erase(it);
  return entry;
}

}  // namespace vsx
