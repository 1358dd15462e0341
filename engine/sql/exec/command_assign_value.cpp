/*
 * Writes an engine value into a dataset field, and cuts text too wide for a table column. The two
 * functions don't call each other and keep no state between calls. AssignValueToField settles
 * missing and NULL values first, then lets the field's type, not the value's, pick the setter.
 * CutTextToField measures in the column's type, so it converts first where the types differ.
 */
#include "engine/sql/exec/command_assign_value.h"

#include <span>
#include <string>
#include <vector>

#include "engine/sql/values/convert_value.h"
#include "engine/sql/values/value_bytes.h"
#include "engine/sql/values/variant.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/field_def.h"
#include "platform/data_access/field.h"

namespace vsx {

void AssignValueToField(const TVSXVariant* value, platform::TField& field) {
  if (!value) throw EVSXException(30359, "Value is Null");
  if (value->IsNull()) {
    field.Clear();
    return;
  }
  const auto bytes = [&] {
    return std::span<const std::byte>(value->Data(), static_cast<std::size_t>(value->Size()));
  };
  switch (field.DataType()) {
    case platform::ftSmallint:
    case platform::ftInteger:
    case platform::ftWord:
    case platform::ftAutoInc: field.SetAsInteger(value->GetAsInteger()); break;
    case platform::ftDate: field.SetAsDateTime(value->GetAsDate()); break;
    case platform::ftTime: field.SetAsDateTime(value->GetAsTime()); break;
    case platform::ftDateTime:
    case platform::ftTimeStamp: field.SetAsDateTime(value->GetAsDateTime()); break;
    case platform::ftBlob:
    case platform::ftGraphic: field.SetAsBytes(bytes()); break;
    case platform::ftMemo:
    case platform::ftFmtMemo: {
      const std::span<const std::byte> all = bytes();
      // The last stored byte is the terminator, so 6 bytes give 5 of text. An empty value has none
      // to drop, and size() - 1 would wrap around.
      const std::span<const std::byte> text = all.empty() ? all : all.first(all.size() - 1);
      field.SetAsString(std::string(reinterpret_cast<const char*>(text.data()), text.size()));
      break;
    }
    case platform::ftLargeint: field.SetAsLargeint(value->GetAsLargeint()); break;
    default: {
      TPlatformVariant variant;
      value->GetAsVariant(variant);
      field.SetAsVariant(variant);
      break;
    }
  }
}

bool CutTextToField(const TVSXVariant& value, const TVSXFieldDef& field, TVSXVariant& cut) {
  const std::uint8_t type = field.BaseType();
  if (value.IsNull() || !IsStringBaseType(type) || !value.Data()) return false;
  const std::int32_t unit = IsWideStringBaseType(type) ? 2 : 1;
  // The column keeps room for a terminator after its characters.
  const std::int32_t room = field.MemoryDataSize() - unit;
  // Declared outside the if because bytes may point into it until the text is copied.
  TVSXValueBytes converted;
  const std::byte* bytes = value.Data();
  std::int32_t size = value.Size();
  if (value.DataType() != type) {
    ConvertValueInto(value.Data(), value.Size(), value.DataType(), type, converted);
    bytes = converted.Data();
    size = converted.Size();
  }
  std::int32_t length = 0;  // in bytes, up to the first terminator
  // Steps by whole units, so one zero byte inside a wide character doesn't end the text: 41 00 42
  // 00 00 00 gives a length of 4.
  while (length + unit <= size) {
    bool zero = true;
    for (std::int32_t k = 0; k < unit; ++k) zero = zero && bytes[length + k] == std::byte{0};
    if (zero) break;
    length += unit;
  }
  // An exact fit is left alone. With room for 10 single-byte characters and a length of 12, 10
  // bytes are copied and a zero is added, which makes 11, the column's MemoryDataSize.
  if (length <= room || room < 0) return false;
  std::vector<std::byte> text(bytes, bytes + room);
  text.resize(static_cast<std::size_t>(room + unit), std::byte{0});
  cut.SetData(text.data(), static_cast<std::int32_t>(text.size()), type, true);
  return true;
}

}  // namespace vsx
