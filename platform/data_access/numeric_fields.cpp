// platform/data_access/numeric_fields.cpp
#include "platform/data_access/numeric_fields.h"

#include <cmath>
#include <cstring>

#include "platform/data_access/database_error.h"
#include "platform/float_format.h"
#include "platform/format_settings.h"
#include "platform/integer_text.h"
#include "platform/number_text.h"

namespace platform {
namespace {

// Blanks around a number are allowed in what users type.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Rounds halves away from zero; false when the result is no 64-bit integer.
bool RoundToInt64(double value, std::int64_t& result) {
  const double rounded = std::round(value);
  if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0)) return false;
  result = static_cast<std::int64_t>(rounded);
  return true;
}

}  // namespace

void TNumericField::ResetProperties() {
  TField::ResetProperties();
  DisplayFormat.clear();
  EditFormat.clear();
}

void TIntegerField::ResetProperties() {
  TNumericField::ResetProperties();
  MinValue = 0;
  MaxValue = 0;
}

TIntegerField::TIntegerField(TComponent* owner) : TIntegerField(owner, ftInteger, INT32_MIN, INT32_MAX) {}

TIntegerField::TIntegerField(TComponent* owner, TFieldType type, std::int64_t minRange, std::int64_t maxRange)
    : TNumericField(owner), m_minRange(minRange), m_maxRange(maxRange) {
  SetDataType(type);
}

bool TIntegerField::GetValue(std::int32_t& value) const {
  std::byte buffer[4] = {};
  if (!GetData(buffer)) return false;
  switch (DataType()) {
    case ftSmallint: {
      std::int16_t v;
      std::memcpy(&v, buffer, 2);
      value = v;
      break;
    }
    case ftWord: {
      std::uint16_t v;
      std::memcpy(&v, buffer, 2);
      value = v;
      break;
    }
    default:
      std::memcpy(&value, buffer, 4);
      break;
  }
  return true;
}

void TIntegerField::CheckRange(std::int64_t value) const {
  std::int64_t minimum = MinValue;
  std::int64_t maximum = MaxValue;
  if (minimum == 0 && maximum == 0) {
    minimum = m_minRange;
    maximum = m_maxRange;
  }
  if (value < minimum || value > maximum)
    RangeError(static_cast<double>(value), static_cast<double>(minimum), static_cast<double>(maximum));
}

std::string TIntegerField::GetAsString() const {
  std::int32_t value = 0;
  return GetValue(value) ? std::to_string(value) : std::string();
}

void TIntegerField::SetAsString(const std::string& value) {
  if (value.empty()) {
    Clear();
    return;
  }
  std::int64_t number = 0;
  if (!TryStrToInt64(Trimmed(value), number)) DatabaseErrorFmt(db_text::kInvalidIntegerValue, {value, DisplayName()});
  CheckRange(number);
  SetAsInteger(static_cast<std::int32_t>(number));
}

std::int32_t TIntegerField::GetAsInteger() const {
  std::int32_t value = 0;
  return GetValue(value) ? value : 0;
}

void TIntegerField::SetAsInteger(std::int32_t value) {
  CheckRange(value);
  std::byte buffer[4] = {};
  switch (DataType()) {
    case ftSmallint: {
      const auto v = static_cast<std::int16_t>(value);
      std::memcpy(buffer, &v, 2);
      break;
    }
    case ftWord: {
      const auto v = static_cast<std::uint16_t>(value);
      std::memcpy(buffer, &v, 2);
      break;
    }
    default:
      std::memcpy(buffer, &value, 4);
      break;
  }
  SetData(buffer);
}

double TIntegerField::GetAsFloat() const { return GetAsInteger(); }

void TIntegerField::SetAsFloat(double value) {
  std::int64_t rounded = 0;
  if (!RoundToInt64(value, rounded)) RangeError(value, static_cast<double>(m_minRange), static_cast<double>(m_maxRange));
  CheckRange(rounded);
  SetAsInteger(static_cast<std::int32_t>(rounded));
}

TPlatformVariant TIntegerField::GetAsVariant() const {
  std::int32_t value = 0;
  return GetValue(value) ? VarFromInteger(value) : VarNull();
}

void TIntegerField::SetVarValue(const TPlatformVariant& value) {
  if (VarIsFloat(value)) {
    SetAsFloat(value.Real);
    return;
  }
  const std::int64_t number = VarAsInt64(value);
  CheckRange(number);
  SetAsInteger(static_cast<std::int32_t>(number));
}

void TIntegerField::GetText(std::string& text, bool displayText) const {
  std::int32_t value = 0;
  if (!GetValue(value)) {
    text.clear();
    return;
  }
  const std::string& format = FormatFor(displayText);
  text = format.empty() ? std::to_string(value) : FormatFloat(format, value);
}

TLargeintField::TLargeintField(TComponent* owner) : TNumericField(owner) { SetDataType(ftLargeint); }

void TLargeintField::ResetProperties() {
  TNumericField::ResetProperties();
  MinValue = 0;
  MaxValue = 0;
}

bool TLargeintField::GetValue(std::int64_t& value) const {
  std::byte buffer[8] = {};
  if (!GetData(buffer)) return false;
  std::memcpy(&value, buffer, 8);
  return true;
}

std::string TLargeintField::GetAsString() const {
  std::int64_t value = 0;
  return GetValue(value) ? std::to_string(value) : std::string();
}

void TLargeintField::SetAsString(const std::string& value) {
  if (value.empty()) {
    Clear();
    return;
  }
  std::int64_t number = 0;
  if (!TryStrToInt64(Trimmed(value), number)) DatabaseErrorFmt(db_text::kInvalidIntegerValue, {value, DisplayName()});
  SetAsLargeint(number);
}

std::int32_t TLargeintField::GetAsInteger() const {
  const std::int64_t value = GetAsLargeint();
  if (value < INT32_MIN || value > INT32_MAX) RangeError(static_cast<double>(value), INT32_MIN, INT32_MAX);
  return static_cast<std::int32_t>(value);
}

std::int64_t TLargeintField::GetAsLargeint() const {
  std::int64_t value = 0;
  return GetValue(value) ? value : 0;
}

void TLargeintField::SetAsLargeint(std::int64_t value) {
  if ((MinValue != 0 || MaxValue != 0) && (value < MinValue || value > MaxValue))
    RangeError(static_cast<double>(value), static_cast<double>(MinValue), static_cast<double>(MaxValue));
  SetData(&value);
}

double TLargeintField::GetAsFloat() const { return static_cast<double>(GetAsLargeint()); }

void TLargeintField::SetAsFloat(double value) {
  std::int64_t rounded = 0;
  if (!RoundToInt64(value, rounded)) RangeError(value, -9223372036854775808.0, 9223372036854775807.0);
  SetAsLargeint(rounded);
}

TPlatformVariant TLargeintField::GetAsVariant() const {
  std::int64_t value = 0;
  return GetValue(value) ? VarFromInt64(value) : VarNull();
}

void TLargeintField::SetVarValue(const TPlatformVariant& value) {
  if (VarIsFloat(value)) {
    SetAsFloat(value.Real);
  } else {
    SetAsLargeint(VarAsInt64(value));
  }
}

void TLargeintField::GetText(std::string& text, bool displayText) const {
  std::int64_t value = 0;
  if (!GetValue(value)) {
    text.clear();
    return;
  }
  const std::string& format = FormatFor(displayText);
  text = format.empty() ? std::to_string(value) : FormatFloat(format, static_cast<double>(value));
}

TFloatField::TFloatField(TComponent* owner) : TFloatField(owner, ftFloat) {}

TFloatField::TFloatField(TComponent* owner, TFieldType type) : TNumericField(owner) { SetDataType(type); }

void TFloatField::ResetProperties() {
  TNumericField::ResetProperties();
  MinValue = 0;
  MaxValue = 0;
  Precision = 15;
  Currency = false;
}

bool TFloatField::GetValue(double& value) const {
  std::byte buffer[8] = {};
  if (!GetData(buffer)) return false;
  std::memcpy(&value, buffer, 8);
  return true;
}

std::string TFloatField::GetAsString() const {
  double value = 0;
  return GetValue(value) ? FloatToStr(value) : std::string();
}

void TFloatField::SetAsString(const std::string& value) {
  if (value.empty()) {
    Clear();
    return;
  }
  double number = 0;
  if (!TryTextToFloat(value, number, FormatSettingsSnapshot()->DecimalSeparator))
    DatabaseErrorFmt(db_text::kInvalidFloatValue, {value, DisplayName()});
  SetAsFloat(number);
}

std::int32_t TFloatField::GetAsInteger() const {
  const double value = GetAsFloat();
  std::int64_t rounded = 0;
  if (!RoundToInt64(value, rounded) || rounded < INT32_MIN || rounded > INT32_MAX)
    RangeError(value, INT32_MIN, INT32_MAX);
  return static_cast<std::int32_t>(rounded);
}

double TFloatField::GetAsFloat() const {
  double value = 0;
  return GetValue(value) ? value : 0;
}

void TFloatField::SetAsFloat(double value) {
  if ((MinValue != 0 || MaxValue != 0) && (value < MinValue || value > MaxValue))
    RangeError(value, MinValue, MaxValue);
  SetData(&value);
}

TPlatformVariant TFloatField::GetAsVariant() const {
  double value = 0;
  if (!GetValue(value)) return VarNull();
  return DataType() == ftCurrency ? VarFromCurrency(value) : VarFromDouble(value);
}

void TFloatField::SetVarValue(const TPlatformVariant& value) { SetAsFloat(VarAsDouble(value)); }

void TFloatField::GetText(std::string& text, bool displayText) const {
  double value = 0;
  if (!GetValue(value)) {
    text.clear();
    return;
  }
  const std::string& format = FormatFor(displayText);
  if (!format.empty()) {
    text = FormatFloat(format, value);
  } else if (Currency && displayText) {
    text = FloatToStrF(value, ffCurrency, Precision, FormatSettingsSnapshot()->CurrencyDecimals);
  } else {
    text = FloatToStrF(value, ffGeneral, Precision, 0);
  }
}

TCurrencyField::TCurrencyField(TComponent* owner) : TFloatField(owner, ftCurrency) { Currency = true; }

void TCurrencyField::ResetProperties() {
  TFloatField::ResetProperties();
  Currency = true;
}

}  // namespace platform
