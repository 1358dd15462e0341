// engine/storage/table/field_defs.h
// TVSXFieldDefs: the fields of a table (or of a cursor's view of it) in
// order, and the record layout they give.
//
// Record layout (CalcOffsets), the same shape in the stored and the memory
// form of a row (record_forms.h):
//   offset 0  size B = (n + 7) / 8   the null bitmap of the n fields
//   offset B  the values in field order, no alignment, no padding: field i's
//             MemoryOffset / StoredOffset is B plus the MemoryDataSize /
//             StoredDataSize of the fields before it.
// GetMemoryRecordSize = B + the sum of MemoryDataSize, GetStoredRecordSize =
// B + the sum of StoredDataSize; an empty list lays out nothing and has size 0.
// A layout beyond kMaxRecordSize (one engine memory block) raises 10160
// "Record size %d exceeds the limit of %d bytes".
//
// Stream form: the list form of meta_object_defs.h with field definitions.
// Loading does not lay the list out; the owner calls CalcOffsets.
// Threads: see meta_object_defs.h.
#pragma once

#include <cstdint>

#include "engine/storage/base/memory_manager.h"
#include "engine/storage/table/field_def.h"
#include "engine/storage/table/meta_object_defs.h"

namespace vsx {

inline constexpr std::int64_t kMaxRecordSize = TVSXMemoryManager::kMaxBlockSize;

// Bytes of the null bitmap of fieldCount fields.
constexpr std::int32_t NullBitmapSize(std::int32_t fieldCount) noexcept {
  return static_cast<std::int32_t>((static_cast<std::int64_t>(fieldCount) + 7) / 8);
}

class TVSXFieldDefs : public TVSXDefList<TVSXFieldDef> {
 public:
  TVSXFieldDef& GetFieldDef(std::int32_t index) const { return Get(index); }
  TVSXFieldDef& AddCreated() { return static_cast<TVSXFieldDef&>(InternalAddCreated()); }

  void CalcOffsets();
  std::int32_t GetMemoryRecordSize() const;
  std::int32_t GetStoredRecordSize() const;

 protected:
  std::unique_ptr<TVSXMetaObjectDef> CreateDef() const override { return std::make_unique<TVSXFieldDef>(); }
  std::string ClassName() const override { return "TVSXFieldDefs"; }
  std::int64_t MinStoredDef() const override;
};

}  // namespace vsx
