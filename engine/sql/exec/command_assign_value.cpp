#include "engine/sql/exec/command_assign_value.h"

#include <span>
#include <string>

#include "engine/sql/values/variant.h"
#include "engine/storage/base/engine_error.h"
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

}  // namespace vsx
