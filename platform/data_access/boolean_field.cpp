// platform/data_access/boolean_field.cpp
#include "platform/data_access/boolean_field.h"

#include <cstring>

#include "platform/collation.h"
#include "platform/data_access/database_error.h"

namespace platform {
namespace {

// Whether text (not empty) starts name, ignoring case.
bool StartsName(const std::string& text, const std::string& name) {
  return text.size() <= name.size() && CollateA(text, std::string_view(name).substr(0, text.size()), true) == 0;
}

}  // namespace

TBooleanField::TBooleanField(TComponent* owner) : TField(owner) {
  SetDataType(ftBoolean);
  SetDisplayValues("");
}

void TBooleanField::ResetProperties() {
  TField::ResetProperties();
  // The texts change only with DisplayValues: empty, they are the defaults.
  if (!m_displayValues.empty()) SetDisplayValues("");
}

void TBooleanField::SetDisplayValues(const std::string& values) {
  m_displayValues = values;
  if (values.empty()) {
    m_trueText = db_text::kTextTrue;
    m_falseText = db_text::kTextFalse;
    return;
  }
  const std::size_t separator = values.find(';');
  m_trueText = values.substr(0, separator);
  m_falseText = separator == std::string::npos ? std::string() : values.substr(separator + 1);
}

bool TBooleanField::GetValue(bool& value) const {
  std::int16_t data = 0;
  if (!GetData(&data)) return false;
  value = data != 0;
  return true;
}

bool TBooleanField::GetAsBoolean() const {
  bool value = false;
  return GetValue(value) && value;
}

void TBooleanField::SetAsBoolean(bool value) {
  const std::int16_t data = value ? -1 : 0;
  SetData(&data);
}

std::string TBooleanField::GetAsString() const {
  bool value = false;
  if (!GetValue(value)) return "";
  return value ? m_trueText : m_falseText;
}

void TBooleanField::SetAsString(const std::string& value) {
  if (value.empty()) {
    if (m_falseText.empty()) {
      SetAsBoolean(false);
    } else if (m_trueText.empty()) {
      SetAsBoolean(true);
    } else {
      Clear();
    }
    return;
  }
  if (StartsName(value, m_falseText)) {
    SetAsBoolean(false);
  } else if (StartsName(value, m_trueText)) {
    SetAsBoolean(true);
  } else {
    DatabaseErrorFmt(db_text::kInvalidBoolValue, {value, DisplayName()});
  }
}

std::int32_t TBooleanField::GetAsInteger() const { return GetAsBoolean() ? 1 : 0; }

TPlatformVariant TBooleanField::GetAsVariant() const {
  bool value = false;
  return GetValue(value) ? VarFromBoolean(value) : VarNull();
}

void TBooleanField::SetVarValue(const TPlatformVariant& value) {
  if (VarIsStr(value)) {
    SetAsString(VarToStr(value));
  } else {
    SetAsBoolean(VarAsBoolean(value));
  }
}

}  // namespace platform
