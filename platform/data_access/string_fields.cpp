// platform/data_access/string_fields.cpp
#include "platform/data_access/string_fields.h"

#include <vector>

#include "platform/code_page.h"
#include "platform/data_access/database_error.h"
#include "platform/date_time_text.h"
#include "platform/integer_text.h"
#include "platform/number_text.h"

namespace platform {
namespace {

constexpr int kMaxStringSize = 8192;
constexpr int kGuidSize = 38;

// Conversions shared by both text fields: they read and write the 8-bit text.
std::int64_t TextToInt64(const std::string& text) {
  if (text.empty()) return 0;
  std::int64_t value = 0;
  if (!TryStrToInt64(text, value)) throw EConvertError("'" + text + "' is not a valid integer value");
  return value;
}

std::int32_t TextToInt32(const std::string& text) { return text.empty() ? 0 : StrToInt(text); }

double TextToFloat(const std::string& text) { return text.empty() ? 0 : StrToFloat(text); }

bool TextToBoolean(const std::string& text) {
  if (text.empty()) return false;
  const char c = text.front();
  return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

TDateTime TextToDateTime(const std::string& text) { return text.empty() ? 0 : StrToDateTime(text); }

}  // namespace

TStringField::TStringField(TComponent* owner) : TField(owner) {
  SetDataType(ftString);
  SetSize(20);
}

void TStringField::SetFixedChar(bool value) { SetDataType(value ? ftFixedChar : ftString); }

void TStringField::CheckTypeSize(int size) const {
  if (size < 0 || size > kMaxStringSize) DatabaseError(db_text::kInvalidFieldSize);
}

bool TStringField::GetValue(std::string& value) const {
  std::vector<char> buffer(static_cast<std::size_t>(DataSize()) + 1, '\0');
  if (!GetData(buffer.data())) return false;
  std::size_t length = 0;
  while (length < static_cast<std::size_t>(Size()) && buffer[length] != '\0') ++length;
  value.assign(buffer.data(), length);
  if (FixedChar()) {
    while (!value.empty() && value.back() == ' ') value.pop_back();
  }
  return true;
}

std::string TStringField::GetAsString() const {
  std::string value;
  return GetValue(value) ? value : std::string();
}

void TStringField::SetAsString(const std::string& value) {
  std::vector<char> buffer(static_cast<std::size_t>(DataSize()), '\0');
  const std::size_t length = std::min(value.size(), static_cast<std::size_t>(Size()));
  std::copy_n(value.data(), length, buffer.data());
  SetData(buffer.data());
}

std::int32_t TStringField::GetAsInteger() const { return TextToInt32(GetAsString()); }
void TStringField::SetAsInteger(std::int32_t value) { SetAsString(std::to_string(value)); }
std::int64_t TStringField::GetAsLargeint() const { return TextToInt64(GetAsString()); }
void TStringField::SetAsLargeint(std::int64_t value) { SetAsString(std::to_string(value)); }
double TStringField::GetAsFloat() const { return TextToFloat(GetAsString()); }
void TStringField::SetAsFloat(double value) { SetAsString(FloatToStr(value)); }
bool TStringField::GetAsBoolean() const { return TextToBoolean(GetAsString()); }
void TStringField::SetAsBoolean(bool value) { SetAsString(value ? "T" : "F"); }
TDateTime TStringField::GetAsDateTime() const { return TextToDateTime(GetAsString()); }
void TStringField::SetAsDateTime(TDateTime value) { SetAsString(DateTimeToStr(value)); }

TPlatformVariant TStringField::GetAsVariant() const {
  std::string value;
  return GetValue(value) ? VarFromString(value) : VarNull();
}

void TStringField::SetVarValue(const TPlatformVariant& value) { SetAsString(VarToStr(value)); }

TWideStringField::TWideStringField(TComponent* owner) : TStringField(owner) { SetDataType(ftWideString); }

bool TWideStringField::GetValue(std::u16string& value) const {
  std::vector<char16_t> buffer(static_cast<std::size_t>(Size()) + 2, u'\0');
  if (!GetData(buffer.data())) return false;
  std::size_t length = 0;
  while (length < static_cast<std::size_t>(Size()) && buffer[length] != u'\0') ++length;
  value.assign(buffer.data(), length);
  return true;
}

bool TWideStringField::GetValue(std::string& value) const {
  std::u16string wide;
  if (!GetValue(wide)) return false;
  value = Utf16ToCp1252(wide);
  return true;
}

std::u16string TWideStringField::GetAsWideString() const {
  std::u16string value;
  return GetValue(value) ? value : std::u16string();
}

void TWideStringField::SetAsWideString(const std::u16string& value) {
  std::vector<char16_t> buffer(static_cast<std::size_t>(Size()) + 1, u'\0');
  const std::size_t length = std::min(value.size(), static_cast<std::size_t>(Size()));
  std::copy_n(value.data(), length, buffer.data());
  SetData(buffer.data());
}

std::string TWideStringField::GetAsString() const { return Utf16ToCp1252(GetAsWideString()); }
void TWideStringField::SetAsString(const std::string& value) { SetAsWideString(Cp1252ToUtf16(value)); }

TPlatformVariant TWideStringField::GetAsVariant() const {
  std::u16string value;
  return GetValue(value) ? VarFromWideString(value) : VarNull();
}

void TWideStringField::SetVarValue(const TPlatformVariant& value) { SetAsWideString(VarToWideStr(value)); }

TGuidField::TGuidField(TComponent* owner) : TStringField(owner) {
  SetDataType(ftGuid);
  SetSize(kGuidSize);
}

void TGuidField::CheckTypeSize(int size) const {
  if (size != kGuidSize) DatabaseError(db_text::kInvalidFieldSize);
}

}  // namespace platform
