// platform/data_access/bytes_fields.cpp
#include "platform/data_access/bytes_fields.h"

#include <cstring>

#include "platform/data_access/database_error.h"

namespace platform {

TBinaryField::TBinaryField(TComponent* owner, TFieldType type) : TField(owner) {
  SetDataType(type);
  SetSize(16);
}

void TBinaryField::CheckTypeSize(int size) const {
  if (size <= 0 || size > 65535) DatabaseError(db_text::kInvalidFieldSize);
}

bool TBinaryField::GetValue(std::vector<std::byte>& value) const {
  std::vector<std::byte> buffer(static_cast<std::size_t>(DataSize()));
  if (!GetData(buffer.data())) return false;
  buffer.resize(static_cast<std::size_t>(Size()));
  value = std::move(buffer);
  return true;
}

std::vector<std::byte> TBinaryField::GetAsBytes() const {
  std::vector<std::byte> value;
  return GetValue(value) ? value : std::vector<std::byte>();
}

void TBinaryField::SetAsBytes(std::span<const std::byte> value) {
  if (value.size() > static_cast<std::size_t>(Size())) DatabaseErrorFmt(db_text::kInvalidVarByteArray, {DisplayName()});
  std::vector<std::byte> buffer(static_cast<std::size_t>(DataSize()));
  if (!value.empty()) std::memcpy(buffer.data(), value.data(), value.size());
  SetData(buffer.data());
}

std::string TBinaryField::GetAsString() const {
  const std::vector<std::byte> bytes = GetAsBytes();
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void TBinaryField::SetAsString(const std::string& value) {
  SetAsBytes(std::span<const std::byte>(reinterpret_cast<const std::byte*>(value.data()), value.size()));
}

TPlatformVariant TBinaryField::GetAsVariant() const {
  std::vector<std::byte> value;
  return GetValue(value) ? VarFromBytes(value) : VarNull();
}

void TBinaryField::SetVarValue(const TPlatformVariant& value) {
  if (!VarIsArray(value) && !VarIsStr(value)) DatabaseErrorFmt(db_text::kInvalidVarByteArray, {DisplayName()});
  SetAsBytes(VarToBytes(value));
}

void TBinaryField::GetText(std::string& text, bool displayText) const {
  if (!displayText) {
    text = GetAsString();
    return;
  }
  const bool isNull = IsNull();
  if (DataType() == ftBytes) {
    text = isNull ? "(Bytes)" : "(BYTES)";
  } else {
    text = isNull ? "(VarBytes)" : "(VARBYTES)";
  }
}

}  // namespace platform
