/*
 * Moves a single field between a memory-form record and a variant, and compares that field across
 * two records. Each function locates the value bytes through the field definition's offset and
 * size, while the null state comes from the separately passed bit in the record's bitmap. The
 * caller must therefore pass a definition and a bit that belong to the same field.
 */
#include "engine/storage/table/record_field_value.h"

#include <algorithm>
#include <cstring>

#include "engine/sql/values/compare_values.h"
#include "engine/sql/values/convert_value.h"
#include "engine/sql/values/variant.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/field_def.h"
#include "engine/storage/table/record_forms.h"

namespace vsx {

void ReadFieldValue(const TVSXFieldDef& field, std::int32_t nullBit, const std::byte* record, TVSXVariant& value) {
  if (IsFieldNull(nullBit, record)) {
    value.SetNull();
    return;
  }
  value.SetData(record + field.MemoryOffset(), field.MemoryDataSize(), field.BaseType(), true);
}

void WriteFieldValue(const TVSXFieldDef& field, std::int32_t nullBit, std::byte* record, const TVSXVariant& value) {
  if (value.IsNull()) {
    SetFieldNull(nullBit, record, true);
    return;
  }
  SetFieldNull(nullBit, record, false);
  const std::byte* bytes = value.Data();
  std::int32_t size = value.Size();
  // Declared outside the branch because bytes may point into it until the copy below is done.
  TVSXValueBytes converted;
  if (value.DataType() != field.BaseType()) {
    ConvertValueInto(value.Data(), value.Size(), value.DataType(), field.BaseType(), converted);
    bytes = converted.Data();
    size = converted.Size();
  }
  // Checked before the copy, so a throw leaves the field's old value bytes in place and
  // neighbouring fields untouched.
  if (size > field.MemoryDataSize()) throw EVSXException(20056, "Buffer size exceeded");
  std::byte* at = record + field.MemoryOffset();
  if (size > 0) std::memcpy(at, bytes, static_cast<std::size_t>(size));
  // With an 11-byte field and size 3, bytes 3 to 10 are cleared; a size of zero or less clears all
  // 11.
  std::memset(at + std::max(size, 0), 0, static_cast<std::size_t>(field.MemoryDataSize() - std::max(size, 0)));
}

int CompareFieldValues(const TVSXFieldDef& field, std::int32_t nullBit, const std::byte* recordA,
                       const std::byte* recordB, bool caseInsensitive) {
  const std::uint8_t type = field.BaseType();
  // Texts are bounded by the field's size in characters.
  std::int32_t length = -1;
  // Wide types are tested first because their bound counts 16-bit units: 42 bytes give 21. Types
  // matching neither test keep -1.
  if (IsWideStringBaseType(type))
    length = field.MemoryDataSize() / 2;
  else if (IsStringBaseType(type) || type == btBytes)
    length = field.MemoryDataSize();
  return CompareValueBuffers(recordA + field.MemoryOffset(), recordB + field.MemoryOffset(), type, type,
                             IsFieldNull(nullBit, recordA), IsFieldNull(nullBit, recordB), length, caseInsensitive);
}

}  // namespace vsx
