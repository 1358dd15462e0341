// engine/storage/memory/memory_blob_store.h
// TVSXMemoryBlobStore: the BLOB values of one table of the in-memory
// database, each one engine memory block, and how many stored rows use it.
//
// Block layout (little-endian, no padding):
//   offset 0   size 4  block count of the value's compressed BLOB stream (i32)
//   offset 4   size 8  logical (uncompressed) size (i64)
//   offset 12          the stored bytes as the compressed BLOB stream wrote
//                      them; their length is the block's size minus 12
//
// A BLOB field of a memory-form record refers to its value by a 32-bit
// handle in the field's first 4 bytes (0 with the null bit set: NULL).
// Record buffers are copied freely (a row read into a cursor, the cursor's
// old and new record, scratch copies), so a value is shared between the row
// that stores it and every buffer read from that row:
//  * References counts the stored rows that hold the handle. The table adds
//    one when a row is stored with it and drops one when a row stops
//    holding it; at 0 the value goes (FreeUnused).
//  * A value made for a record buffer that no row stores yet (References 0,
//    "pending") belongs to that buffer: releasing the buffer's field frees
//    it. Releasing a field whose value a row stores only clears the
//    buffer's field: an edit that is cancelled, or whose post fails, never
//    frees a value a row still uses.
//  * Handles come from a 32-bit counter that skips handles in use and does
//    not return to one until some 4 billion more values were made, and a
//    value answers only for the field it was made for: a buffer that kept a
//    handle after its value went finds nothing, never another value.
// Errors: none of its own; blocks come from the engine memory manager.
// Threads: under the table's database lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "engine/storage/base/memory_manager.h"

namespace vsx {

class TVSXMemoryBlobStore {
 public:
  static constexpr std::int32_t kBlockHeaderSize = 12;

  // A new block for a value of storedLength bytes with its header filled.
  static EngineBuffer NewBlock(std::int32_t blockCount, std::int64_t logicalSize, std::int64_t storedLength);
  static std::int32_t BlockCountOf(const EngineBuffer& block) noexcept;
  static std::int64_t LogicalSizeOf(const EngineBuffer& block) noexcept;
  static std::int64_t StoredLengthOf(const EngineBuffer& block) { return block.size() - kBlockHeaderSize; }
  static std::byte* StoredBytesOf(const EngineBuffer& block) noexcept { return block.data() + kBlockHeaderSize; }

  // Files a pending value of field fieldNo; its handle (never 0).
  std::uint32_t Add(std::int32_t fieldNo, EngineBuffer block);
  // The block of handle when it was made for fieldNo; null otherwise.
  const EngineBuffer* Find(std::uint32_t handle, std::int32_t fieldNo) const noexcept;
  // Rows storing the value; -1 when handle names none.
  std::int32_t References(std::uint32_t handle) const noexcept;
  void AddReference(std::uint32_t handle) noexcept;
  // True when no row stores the value any more.
  bool DropReference(std::uint32_t handle) noexcept;
  // Frees the value; nothing when handle names none.
  void Free(std::uint32_t handle) noexcept;
  // Frees the value when no row stores it.
  void FreeUnused(std::uint32_t handle) noexcept;
  // Frees every value some row stores (the table was emptied); pending
  // values stay with their buffers.
  void FreeStored() noexcept;
  void Clear() noexcept { m_entries.clear(); }

  std::size_t Count() const noexcept { return m_entries.size(); }

 private:
  struct TEntry {
    EngineBuffer Block;
    std::int32_t FieldNo = 0;
    std::int32_t References = 0;
  };

  std::unordered_map<std::uint32_t, TEntry> m_entries;
  std::uint32_t m_lastHandle = 0;
};

}  // namespace vsx
