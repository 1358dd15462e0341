// engine/storage/table/btree_record_index_p.h
// Helpers the files of the record index share (btree_record_index.h).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/storage/base/memory_manager.h"
#include "engine/storage/btree/btree_path_walker.h"
#include "engine/storage/table/record_forms.h"
#include "engine/storage/table/record_key_ref.h"
#include "engine/storage/table/scan_search_condition.h"

namespace vsx::record_index {

inline constexpr TVSXPathWalkErrors kPathErrors{
    {20121, "Invalid page number"},
    {20122, "Invalid page number"},
    {20069, "Index error: invalid position"},
    {20069, "Index error: invalid position"},
    {20070, "Index error: invalid page number"},
    {20071, "Index error: invalid page number"},
};

// A row's TVSXRecordID as a leaf reference.
inline std::array<std::byte, TVSXRecordID::kSize> RefOf(const TVSXRecordID& recordID) noexcept {
  std::array<std::byte, TVSXRecordID::kSize> ref{};
  recordID.Store(std::span<std::byte, TVSXRecordID::kSize>(ref));
  return ref;
}

inline TVSXRecordID RecordIDOf(const std::byte* ref) noexcept {
  return TVSXRecordID::Load(std::span<const std::byte, TVSXRecordID::kSize>(ref, TVSXRecordID::kSize));
}

// The key of one record, made for one operation. The layout remembers the
// record for the comparisons that must read whole values, so the record must
// outlive the key's use. Without a record (a condition over no column) the
// key stays zero.
class TVSXRecordKey {
 public:
  TVSXRecordKey(TVSXRecordKeyRef& keyRef, const std::byte* record) : m_key(keyRef.AllocKey()) {
    if (record) {
      keyRef.MakeKey(record, m_key.data());
    } else {
      keyRef.SetRecordBuffer(nullptr);
    }
  }
  const std::byte* data() const noexcept { return m_key.data(); }

 private:
  EngineBuffer m_key;
};

// Narrows the columns comparisons use (and, on request, their lengths) for
// one operation; all columns and whole lengths come back however it ends.
class TVSXKeyNarrowing {
 public:
  TVSXKeyNarrowing(TVSXRecordKeyRef& keyRef, std::int32_t columnCount) noexcept : m_keyRef(keyRef) {
    m_keyRef.SetColumnCount(std::clamp(columnCount, 0, m_keyRef.GetKeyColumnCount()));
  }
  ~TVSXKeyNarrowing() {
    m_keyRef.SetColumnCount(m_keyRef.GetKeyColumnCount());
    m_keyRef.SetCompareLengths(nullptr, false);
  }
  TVSXKeyNarrowing(const TVSXKeyNarrowing&) = delete;
  TVSXKeyNarrowing& operator=(const TVSXKeyNarrowing&) = delete;

  void SetCompareLengths(const std::byte* record, bool partialKey) { m_keyRef.SetCompareLengths(record, partialKey); }

 private:
  TVSXRecordKeyRef& m_keyRef;
};

}  // namespace vsx::record_index
