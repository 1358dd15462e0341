// engine/storage/btree/btree_key_ref.h
// TVSXBTreeKeyRef: a key layout. It says how long an entry's key and its leaf
// reference are and how two keys compare; the B-tree pages see nothing else
// of a key. Two layouts exist: the record layout (record_key_ref.h) for the
// indexes of a table's rows and the page layout (page_key_ref.h) for the page
// maps.
//
// Sizes: KeySize (bytes of a key on a page), FullKeySize (every column at
// full width), RefSize (bytes of a leaf reference). A column record tells
// where a column lies in the on-page key, in the full key and in a record
// buffer (TVSXKeyColumn below). ColumnCount is how many leading columns the
// comparisons use; it equals the number of columns except while an
// operation narrows it, and that operation restores it.
//
// Compare results are -1, 0 or 1. Equal keys are ordered by CompareRefs of
// their references, so (key, reference) pairs are totally ordered.
//
// CompareRefs(Ref1, Ref2, Size): a 6-byte reference is a TVSXRecordID,
// compared by PageNo as signed 32-bit and then SlotNo as unsigned 16-bit;
// any other size compares byte by byte as unsigned bytes.
// Threads: a layout carries the working state of one operation at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/storage/base/memory_manager.h"

namespace vsx {

struct TVSXKeyColumn {
  std::int32_t KeyOffset = 0;       // in the on-page key
  std::int32_t FullOffset = 0;      // in the full key
  std::int32_t RecordOffset = 0;    // of the field's value in a record buffer
  std::int32_t FieldNo = 0;         // the field's position; its null bit
  std::int32_t KeyColumnSize = 0;   // on-page bytes, null flag and pad included
  std::int32_t FullColumnSize = 0;  // the field's MemoryDataSize + 1
  std::int32_t PadSize = 0;         // 0 for a whole column, 2 for a prefix column
  std::uint8_t DataType = 0;        // the field's base type
  bool Descending = false;
  bool CaseInsensitive = false;

  // Value bytes of the column in an on-page key (without flag and pad).
  std::int32_t KeyValueSize() const noexcept { return KeyColumnSize - PadSize - 1; }
  bool IsPrefix() const noexcept { return PadSize != 0; }
};

class TVSXBTreeKeyRef {
 public:
  TVSXBTreeKeyRef() = default;
  virtual ~TVSXBTreeKeyRef() = default;
  TVSXBTreeKeyRef(const TVSXBTreeKeyRef&) = delete;
  TVSXBTreeKeyRef& operator=(const TVSXBTreeKeyRef&) = delete;

  virtual void SetKeyColumnCount(std::int32_t count);
  // Key1 is the key searched for; Key2 the key of a page entry whose
  // reference is Ref2 (null when not known); Record1Ref the reference of the
  // row Key1 was made from (null: the layout's own record buffer).
  virtual int CompareSearchKey(const std::byte* key1, const std::byte* key2, const std::byte* ref2,
                               const std::byte* record1Ref, std::int32_t sessionID, bool leafMode) = 0;
  virtual int CompareFullKeys(const std::byte* key1, const std::byte* key2) = 0;

  std::int32_t GetKeyColumnCount() const noexcept { return static_cast<std::int32_t>(m_columns.size()); }
  // Zero-filled engine blocks of KeySize / FullKeySize bytes (at least one).
  EngineBuffer AllocKey() const;
  EngineBuffer AllocFullKey() const;

  std::int32_t KeySize() const noexcept { return m_keySize; }
  std::int32_t FullKeySize() const noexcept { return m_fullKeySize; }
  std::uint16_t RefSize() const noexcept { return m_refSize; }
  void SetRefSize(std::uint16_t value) noexcept { m_refSize = value; }
  // Some column keeps only a prefix of its value on the page. Asked of the
  // columns, not the sizes: a prefix with its pad can be exactly as long as
  // the whole value (a 21-character text under a 20-byte prefix).
  bool HasPrefixColumns() const noexcept {
    for (const TVSXKeyColumn& column : m_columns)
      if (column.IsPrefix()) return true;
    return false;
  }
  std::int32_t ColumnCount() const noexcept { return m_columnCount; }
  // Working state of a removal (DeleteKey): the leaf its pair was taken
  // from when that leaf is still in the tree afterwards (no merge took it),
  // -1 when a merge did. Set by the leaf; its caller sets -1 first.
  std::int32_t RemovedFromLeaf = -1;
  void SetColumnCount(std::int32_t value) noexcept { m_columnCount = value; }
  const TVSXKeyColumn& Column(std::int32_t index) const { return m_columns.at(static_cast<std::size_t>(index)); }

 protected:
  std::int32_t m_keySize = 0;
  std::int32_t m_fullKeySize = 0;
  std::uint16_t m_refSize = 0;
  std::int32_t m_columnCount = 0;
  std::vector<TVSXKeyColumn> m_columns;
};

int CompareRefs(const std::byte* ref1, const std::byte* ref2, std::int32_t size) noexcept;

}  // namespace vsx
