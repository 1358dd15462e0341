#include "engine/storage/table/field_defs.h"

#include "engine/storage/base/engine_error.h"

namespace vsx {
namespace {

enum class Form { Memory, Stored };

// B plus the data sizes of all fields of one form, checked against the limit.
std::int32_t RecordSize(const TVSXFieldDefs& defs, Form form) {
  const std::int32_t count = defs.GetCount();
  if (count == 0) return 0;
  std::int64_t size = NullBitmapSize(count);
  for (std::int32_t i = 0; i < count; ++i) {
    const TVSXFieldDef& field = defs.GetFieldDef(i);
    size += form == Form::Memory ? field.MemoryDataSize() : field.StoredDataSize();
  }
  if (size > kMaxRecordSize) {
    throw EVSXException::CreateFmt(10160, "Record size %d exceeds the limit of %d bytes", {size, kMaxRecordSize});
  }
  return static_cast<std::int32_t>(size);
}

}  // namespace

std::int64_t TVSXFieldDefs::MinStoredDef() const {
  // Header (empty name, id), both types, size, five autoinc items, a NULL default.
  return 1 + 4 + 1 + 1 + 4 + 4 * 8 + 1 + 2;
}

void TVSXFieldDefs::CalcOffsets() {
  // Both sizes first: a layout that does not fit changes no offset.
  RecordSize(*this, Form::Memory);
  RecordSize(*this, Form::Stored);
  std::int32_t memoryOffset = NullBitmapSize(GetCount());
  std::int32_t storedOffset = memoryOffset;
  for (std::int32_t i = 0; i < GetCount(); ++i) {
    TVSXFieldDef& field = GetFieldDef(i);
    field.SetOffsets(storedOffset, memoryOffset);
    memoryOffset += field.MemoryDataSize();
    storedOffset += field.StoredDataSize();
  }
}

std::int32_t TVSXFieldDefs::GetMemoryRecordSize() const {
  return RecordSize(*this, Form::Memory);
}

std::int32_t TVSXFieldDefs::GetStoredRecordSize() const {
  return RecordSize(*this, Form::Stored);
}

}  // namespace vsx
