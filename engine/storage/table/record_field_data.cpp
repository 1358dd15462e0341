/*
 * Copies one field's value between a row buffer and a caller's buffer laid out for the field's
 * platform type. Reading and writing check the field number first, then the record buffer, then
 * settle NULL before any value byte is touched. Both test for integers first and then for floats
 * that need converting, so each conversion on writing has its counterpart on reading. BLOB
 * contents do not pass through here; such a field only has its NULL state read or set.
 */
#include "engine/storage/table/record_field_data.h"

#include <cstring>

#include "engine/sql/values/value_bytes.h"
#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/field_defs.h"
#include "engine/storage/table/record_forms.h"
#include "platform/field_data_form.h"

namespace vsx {
namespace {

// The caller's code tells the direction of the failed call: 10000 for reading, 10004 for writing.
const TVSXFieldDef& CheckedField(std::int32_t fieldNo, const TVSXFieldDefs& fieldDefs, int code) {
  if (fieldNo < 0 || fieldNo >= fieldDefs.GetCount()) {
    throw EVSXException::CreateFmt(code, "Invalid field number - FieldNo = %d, FieldCount = %d",
                                   {fieldNo, fieldDefs.GetCount()});
  }
  return fieldDefs.GetFieldDef(fieldNo);
}

// The integer type whose width and sign an integer field type's form has, or
// 0 when the field type is not an integer one.
std::uint8_t IntegerFormType(platform::TFieldType fieldType) noexcept {
  switch (fieldType) {
    case platform::ftSmallint:
      return btSmallint;
    case platform::ftWord:
      return btWord;
    case platform::ftInteger:
    case platform::ftAutoInc:
      return btInteger;
    case platform::ftLargeint:
      return btLargeint;
    default:
      return 0;
  }
}

// These two base types are exchanged as 8-byte doubles; other non-integer numbers are copied as
// they are stored.
bool IsFloatNeedingConversion(std::uint8_t baseType) noexcept {
  return baseType == btSingle || baseType == btExtended;
}

// Copies a text up to its terminator, at most MemoryDataSize - 1 characters,
// and zero-fills the rest of the field.
void CopyText(const TVSXFieldDef& field, const std::byte* source, std::byte* value) {
  const std::int32_t unit = IsWideStringBaseType(field.BaseType()) ? 2 : 1;
  // One character is kept back for the terminator: a wide field of 22 bytes takes at most 10
  // characters.
  const std::int32_t maxUnits = field.MemoryDataSize() / unit - 1;
  std::int32_t units = 0;
  if (unit == 2) {
    units = static_cast<std::int32_t>(WideLength(source, maxUnits));
  } else {
    while (units < maxUnits && source[units] != std::byte{0}) ++units;
  }
  const auto bytes = static_cast<std::size_t>(units * unit);
  std::memcpy(value, source, bytes);
  // The fill supplies the terminator and removes the tail of a longer earlier value: "ab" in an
  // 11-byte field copies 2 bytes and clears 9.
  std::memset(value + bytes, 0, static_cast<std::size_t>(field.MemoryDataSize()) - bytes);
}

// An empty text is stored as NULL. Other types are never empty here, so a number 0 stays a value.
bool IsEmptyText(std::uint8_t advancedType, const std::byte* source) noexcept {
  if (advancedType == atChar || advancedType == atString || advancedType == atGuid) return source[0] == std::byte{0};
  // Both bytes are tested, because a character such as U+0100 has a zero low byte.
  if (advancedType == atWideChar || advancedType == atWideString) return codec::LoadU16LE(source) == 0;
  return false;
}

}  // namespace

bool GetRecordFieldData(std::int32_t fieldNo, const TVSXFieldDefs& fieldDefs, void* dest,
                        const std::byte* recordBuffer) {
  const TVSXFieldDef& field = CheckedField(fieldNo, fieldDefs, 10000);
  if (recordBuffer == nullptr) RaiseNilPointer(10003);
  // For a NULL field dest is left unwritten, so the caller must look at the result before using
  // it.
  if (IsFieldNull(fieldNo, recordBuffer)) return false;
  // A null dest only asks whether the field has a value. A BLOB field also answers true without
  // writing anything.
  if (dest == nullptr || IsBLOBAdvancedType(field.AdvancedType())) return true;

  auto* out = static_cast<std::byte*>(dest);
  const std::byte* value = recordBuffer + field.MemoryOffset();
  const platform::TFieldType fieldType = AdvancedTypeToFieldType(field.AdvancedType());
  if (const std::uint8_t form = IntegerFormType(fieldType); form != 0 && IsNumericBaseType(field.BaseType())) {
    // The value is loaded in the width of the stored type and written in the width of the platform
    // type, which may differ.
    StoreIntegerValue(form, out, LoadIntegerValue(field.BaseType(), value));
  } else if (IsFloatNeedingConversion(field.BaseType())) {
    codec::StoreF64LE(out, static_cast<double>(LoadFloatValue(field.BaseType(), value)));
  } else {
    // dest must have room for the whole MemoryDataSize, for a text its zero padding included.
    std::memcpy(out, value, static_cast<std::size_t>(field.MemoryDataSize()));
  }
  return true;
}

void SetRecordFieldData(std::int32_t fieldNo, const TVSXFieldDefs& fieldDefs, const void* source,
                        std::byte* recordBuffer) {
  const TVSXFieldDef& field = CheckedField(fieldNo, fieldDefs, 10004);
  if (recordBuffer == nullptr) RaiseNilPointer(10001);
  const auto* in = static_cast<const std::byte*>(source);
  // Tested before the BLOB case, so a null source sets a BLOB field to NULL as well.
  if (in == nullptr || IsEmptyText(field.AdvancedType(), in)) {
    SetFieldNull(fieldNo, recordBuffer, true);
    return;
  }
  // A BLOB field given a source keeps its NULL state unchanged.
  if (IsBLOBAdvancedType(field.AdvancedType())) return;

  SetFieldNull(fieldNo, recordBuffer, false);
  std::byte* value = recordBuffer + field.MemoryOffset();
  const platform::TFieldType fieldType = AdvancedTypeToFieldType(field.AdvancedType());
  if (const std::uint8_t form = IntegerFormType(fieldType); form != 0 && IsNumericBaseType(field.BaseType())) {
    // The reverse of reading: the platform type's form is loaded and the stored type's is written.
    StoreIntegerValue(field.BaseType(), value, LoadIntegerValue(form, in));
  } else if (IsFloatNeedingConversion(field.BaseType())) {
    StoreFloatValue(field.BaseType(), value, codec::LoadF64LE(in));
  } else if (IsStringBaseType(field.BaseType())) {
    // A text source may end right after its terminator, so copying the full field size could read
    // beyond it.
    CopyText(field, in, value);
  } else {
    std::memcpy(value, in, static_cast<std::size_t>(field.MemoryDataSize()));
  }
}

}  // namespace vsx
