// Field access on record buffers: the dataset's field-data form, typed
// values, and the zeroed text tails that make equal values equal bytes.
#include <cstring>

#include "engine/sql/values/variant.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/record_field_data.h"
#include "engine/storage/table/record_field_value.h"

namespace vsx {
namespace {

constexpr const char* kInvalidFieldNo = "Invalid field number - FieldNo = %d, FieldCount = %d";

// A list that was never created counts as empty, so CheckFieldNo rejects the number before a
// caller dereferences the null pointer.
std::int32_t CountOf(const std::unique_ptr<TVSXFieldDefs>& defs) noexcept {
  return defs ? defs->GetCount() : 0;
}

// Valid numbers run from 0 to count - 1: with count 3, 2 passes, while 3 and -1 throw. The caller
// passes the error code, so one message can be raised under several codes.
void CheckFieldNo(std::int32_t fieldNo, std::int32_t count, int code) {
  if (fieldNo < 0 || fieldNo >= count) throw EVSXException::CreateFmt(code, kInvalidFieldNo, {fieldNo, count});
}

}  // namespace

// Turns either kind of number into a table field, and returns its position through tableFieldNo
// because the value readers and writers need both. tableCode reports a bad table number, and
// shownCode a bad shown one.
const TVSXFieldDef& TVSXCursor::TableFieldOf(std::int32_t fieldNo, bool byTableFieldNo, int tableCode,
                                             int shownCode, std::int32_t& tableFieldNo) const {
  if (byTableFieldNo) {
    CheckFieldNo(fieldNo, CountOf(TableFieldDefs), tableCode);
    tableFieldNo = fieldNo;
  } else {
    CheckFieldNo(fieldNo, CountOf(FieldDefs), shownCode);
    tableFieldNo = FieldDefs->GetFieldDef(fieldNo).FieldNo();
    // A shown field whose table field is gone is as invalid as a bad number.
    CheckFieldNo(tableFieldNo, CountOf(TableFieldDefs), shownCode);
  }
  return TableFieldDefs->GetFieldDef(tableFieldNo);
}

bool TVSXCursor::GetFieldData(std::int32_t fieldNo, void* dest, const std::byte* buffer) const {
  CheckFieldNo(fieldNo, CountOf(FieldDefs), 10005);
  return GetRecordFieldData(FieldDefs->GetFieldDef(fieldNo).FieldNo(), *TableFieldDefs, dest, buffer);
}

void TVSXCursor::SetFieldData(std::int32_t fieldNo, const void* source, std::byte* buffer) const {
  CheckFieldNo(fieldNo, CountOf(FieldDefs), 10006);
  SetRecordFieldData(FieldDefs->GetFieldDef(fieldNo).FieldNo(), *TableFieldDefs, source, buffer);
}

void TVSXCursor::GetFieldValue(TVSXVariant& value, std::int32_t fieldNo, bool byTableFieldNo) const {
  std::int32_t tableFieldNo = 0;
  // The field number is checked before the record, so a bad number raises its own error even when
  // no record buffer is set.
  const TVSXFieldDef& field = TableFieldOf(fieldNo, byTableFieldNo, 20191, 10317, tableFieldNo);
  if (!CurrentRecord) RaiseNilPointer(20251);
  ReadFieldValue(field, tableFieldNo, CurrentRecord, value);
}

void TVSXCursor::SetFieldValue(const TVSXVariant& value, std::int32_t fieldNo, bool byTableFieldNo,
                               std::byte* buffer) const {
  std::int32_t tableFieldNo = 0;
  const TVSXFieldDef& field = TableFieldOf(fieldNo, byTableFieldNo, 20192, 20193, tableFieldNo);
  // A null buffer means the current record, so the nil error is raised only when both are null.
  std::byte* record = buffer ? buffer : CurrentRecord;
  if (!record) RaiseNilPointer(20252);
  WriteFieldValue(field, tableFieldNo, record, value);
}

// Clears the bytes behind each string's terminator, which an earlier, longer value may have left
// there. Fields of other base types stay untouched.
void TVSXCursor::ZeroStringTails(std::byte* buffer) const {
  for (std::int32_t i = 0; i < CountOf(TableFieldDefs); ++i) {
    const TVSXFieldDef& field = TableFieldDefs->GetFieldDef(i);
    if (!IsStringBaseType(field.BaseType())) continue;
    std::byte* value = buffer + field.MemoryOffset();
    const auto size = static_cast<std::size_t>(field.MemoryDataSize());
    // A null field has no meaningful text, so its whole area is cleared and two nulls match byte
    // for byte.
    if (IsFieldNull(i, buffer)) {
      std::memset(value, 0, size);
      continue;
    }
    const std::size_t unit = IsWideStringBaseType(field.BaseType()) ? 2 : 1;
    std::size_t end = 0;  // the terminator's offset
    // Steps by whole characters, so a wide terminator is found only on a character boundary. For a
    // wide field of 6 bytes holding "A", end stops at 2 and the 2 bytes from offset 4 are cleared.
    // Without a terminator, end runs up to the size and nothing is cleared.
    while (end + unit <= size && !(value[end] == std::byte{0} && (unit == 1 || value[end + 1] == std::byte{0})))
      end += unit;
    if (end + unit < size) std::memset(value + end + unit, 0, size - end - unit);
  }
}

}  // namespace vsx
