// engine/storage/disk/blob_cache.h
// TVSXBlobCache: the BLOB values a disk table's cursors have loaded or
// written, each held whole in its stored form until the row is stored or the
// buffer lets it go.
//
// A memory-form record refers to an entry by the 4-byte handle after the
// field's TVSXBlobRef (record_forms.h). Record buffers are copied freely
// (scratch copies, old and new records), so a buffer may keep a handle
// after its entry is gone. Handles are therefore drawn from a 32-bit counter
// that does not return to a handle until some 4 billion more entries were
// made, and an entry answers only for the field it was made for: a stale
// handle finds no entry rather than another value.
//
// TVSXBlobCacheEntry: the value's block count and logical size (as the
// BLOB header has them, blob_format.h), the stored bytes (an engine memory
// block of StoredLength bytes, none when 0), and Modified: written through
// a stream or from memory and not yet stored.
// Ownership: the cache owns its entries; Take hands one out.
// Threads: under the table's database lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/storage/base/memory_manager.h"

namespace vsx {

struct TVSXBlobCacheEntry {
  explicit TVSXBlobCacheEntry(std::int32_t fieldNo) noexcept : FieldNo(fieldNo) {}

  // Replaces the stored bytes by a copy of count bytes (none when 0).
  void SetBytes(const std::byte* data, std::int64_t count);
  // Takes over an engine block of count bytes.
  void AdoptBytes(EngineBuffer bytes, std::int64_t count) noexcept;
  const std::byte* Data() const noexcept { return m_bytes.data(); }
  std::byte* Data() noexcept { return m_bytes.data(); }
  std::int64_t StoredLength() const noexcept { return m_storedLength; }

  std::int32_t FieldNo;
  std::int32_t BlockCount = 0;
  std::int64_t LogicalSize = 0;
  bool Modified = false;

 private:
  EngineBuffer m_bytes;
  std::int64_t m_storedLength = 0;
};

class TVSXBlobCache {
 public:
  // Files the entry and gives its handle (never 0).
  std::uint32_t Add(std::unique_ptr<TVSXBlobCacheEntry> entry);
  // The entry of handle when it was made for fieldNo; null otherwise.
  TVSXBlobCacheEntry* Find(std::uint32_t handle, std::int32_t fieldNo) const noexcept;
  // Takes the entry out of the cache; null when handle names none.
  std::unique_ptr<TVSXBlobCacheEntry> Take(std::uint32_t handle);
  std::size_t Count() const noexcept { return m_entries.size(); }
  void Clear() noexcept { m_entries.clear(); }

 private:
  std::unordered_map<std::uint32_t, std::unique_ptr<TVSXBlobCacheEntry>> m_entries;
  std::uint32_t m_lastHandle = 0;
};

}  // namespace vsx
