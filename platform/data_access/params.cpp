// platform/data_access/params.cpp
#include "platform/data_access/params.h"

#include "platform/collation.h"
#include "platform/data_access/database_error.h"
#include "platform/data_access/field.h"
#include "platform/data_access/fields.h"

namespace platform {
namespace {

// The field type a parameter takes from a value when it has none.
TFieldType TypeOfVariant(const TPlatformVariant& value) {
  switch (value.VType) {
    case varSmallint:
    case varShortInt:
    case varByte:
      return ftSmallint;
    case varWord:
      return ftWord;
    case varInteger:
      return ftInteger;
    case varLongWord:
    case varInt64:
      return ftLargeint;
    case varSingle:
    case varDouble:
      return ftFloat;
    case varCurrency:
      return ftCurrency;
    case varDate:
      return ftDateTime;
    case varBoolean:
      return ftBoolean;
    case varOleStr:
      return ftWideString;
    case varString:
    case varStrArg:
      return ftString;
    default:
      return ftUnknown;
  }
}

}  // namespace

void TParam::Set(TFieldType type, TPlatformVariant value) {
  DataType = type;
  m_value = std::move(value);
  Bound = true;
}

void TParam::SetValue(const TPlatformVariant& value) {
  if (DataType == ftUnknown) DataType = TypeOfVariant(value);
  m_value = value;
  Bound = true;
}

void TParam::SetAsString(const std::string& value) { Set(ftString, VarFromString(value)); }
void TParam::SetAsWideString(const std::u16string& value) { Set(ftWideString, VarFromWideString(value)); }
std::int32_t TParam::GetAsInteger() const { return IsNull() ? 0 : VarAsInteger(m_value); }
void TParam::SetAsInteger(std::int32_t value) { Set(ftInteger, VarFromInteger(value)); }
void TParam::SetAsSmallInt(std::int32_t value) { Set(ftSmallint, VarFromInteger(value)); }
void TParam::SetAsWord(std::int32_t value) { Set(ftWord, VarFromInteger(value)); }
std::int64_t TParam::GetAsLargeint() const { return IsNull() ? 0 : VarAsInt64(m_value); }
void TParam::SetAsLargeint(std::int64_t value) { Set(ftLargeint, VarFromInt64(value)); }
double TParam::GetAsFloat() const { return IsNull() ? 0 : VarAsDouble(m_value); }
void TParam::SetAsFloat(double value) { Set(ftFloat, VarFromDouble(value)); }
void TParam::SetAsCurrency(double value) { Set(ftCurrency, VarFromCurrency(value)); }
TDateTime TParam::GetAsDateTime() const { return IsNull() ? 0 : VarAsDateTime(m_value); }
void TParam::SetAsDateTime(TDateTime value) { Set(ftDateTime, VarFromDateTime(value)); }
void TParam::SetAsDate(TDateTime value) { Set(ftDate, VarFromDateTime(value)); }
void TParam::SetAsTime(TDateTime value) { Set(ftTime, VarFromDateTime(value)); }
bool TParam::GetAsBoolean() const { return !IsNull() && VarAsBoolean(m_value); }
void TParam::SetAsBoolean(bool value) { Set(ftBoolean, VarFromBoolean(value)); }
void TParam::SetAsBlob(const std::string& bytes) { Set(ftBlob, VarFromString(bytes)); }
void TParam::SetAsMemo(const std::string& text) { Set(ftMemo, VarFromString(text)); }

void TParam::AssignFieldValue(const TField& field, const TPlatformVariant& value) {
  TFieldType type = field.DataType();
  if (type == ftAutoInc) type = ftInteger;
  DataType = type;
  m_value = value;
  Bound = true;
}

void TParam::AssignField(const TField& field) {
  AssignFieldValue(field, field.GetAsVariant());
  Name = field.FieldName();
}

void TParam::Assign(const TPersistent& source) {
  if (const auto* param = dynamic_cast<const TParam*>(&source)) {
    Name = param->Name;
    DataType = param->DataType;
    ParamType = param->ParamType;
    Bound = param->Bound;
    Size = param->Size;
    m_value = param->m_value;
    return;
  }
  if (const auto* field = dynamic_cast<const TField*>(&source)) {
    AssignField(*field);
    return;
  }
  TPersistent::Assign(source);
}

TParam* TParams::Items(int index) const {
  if (index < 0 || index >= Count()) DatabaseError(db_text::kFieldIndexError, m_owner);
  return m_items[static_cast<std::size_t>(index)].get();
}

TParam* TParams::AddParam() {
  m_items.push_back(std::make_unique<TParam>(this));
  m_items.back()->Clear();
  return m_items.back().get();
}

TParam* TParams::CreateParam(TFieldType dataType, const std::string& name, TParamType paramType) {
  TParam* param = AddParam();
  param->DataType = dataType;
  param->Name = name;
  param->ParamType = paramType;
  return param;
}

TParam* TParams::FindParam(std::string_view name) const {
  for (const auto& param : m_items)
    if (SameTextIgnoringCaseA(param->Name, name)) return param.get();
  return nullptr;
}

TParam* TParams::ParamByName(std::string_view name) const {
  TParam* param = FindParam(name);
  if (param == nullptr) DatabaseErrorFmt(db_text::kParameterNotFound, {name}, m_owner);
  return param;
}

void TParams::Delete(int index) {
  Items(index);
  m_items.erase(m_items.begin() + index);
}

void TParams::Clear() { m_items.clear(); }

void TParams::AssignValues(const TParams& source) {
  for (const auto& param : m_items) {
    const TParam* other = source.FindParam(param->Name);
    if (other != nullptr) param->Assign(*other);
  }
}

void TParams::Assign(const TPersistent& source) {
  const auto* params = dynamic_cast<const TParams*>(&source);
  if (params == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  if (params == this) return;
  m_items.clear();
  for (const auto& param : params->m_items) AddParam()->Assign(*param);
}

bool TParams::IsEqual(const TParams& other) const {
  if (Count() != other.Count()) return false;
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    const TParam& a = *m_items[i];
    const TParam& b = *other.m_items[i];
    if (a.Name != b.Name || a.DataType != b.DataType || a.ParamType != b.ParamType || a.Bound != b.Bound ||
        !VarSameValue(a.Value(), b.Value()) || a.IsNull() != b.IsNull())
      return false;
  }
  return true;
}

TPlatformVariant TParams::ParamValues(std::string_view names) const {
  const std::vector<std::string_view> list = SplitFieldNames(names);
  if (list.size() == 1) return ParamByName(list.front())->Value();
  std::vector<TPlatformVariant> values;
  for (std::string_view name : list) values.push_back(ParamByName(name)->Value());
  return VarArrayOf(std::move(values));
}

void TParams::SetParamValues(std::string_view names, const TPlatformVariant& value) {
  const std::vector<std::string_view> list = SplitFieldNames(names);
  if (list.size() == 1 && !VarIsArray(value)) {
    ParamByName(list.front())->SetValue(value);
    return;
  }
  if (!VarIsArray(value) || value.Elements.size() != list.size())
    DatabaseErrorFmt(db_text::kParameterNotFound, {std::string(names)}, m_owner);
  for (std::size_t i = 0; i < list.size(); ++i) ParamByName(list[i])->SetValue(value.Elements[i]);
}

std::string TParams::ParseSQL(std::string_view sql, bool create) {
  if (create) Clear();
  std::string result;
  result.reserve(sql.size());
  char quote = 0;  // the quote character of the literal we are in
  auto endsName = [](char c) {
    return c == ' ' || c == ',' || c == ';' || c == ')' || c == '\r' || c == '\n' || c == '\t';
  };
  std::size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
      result += c;
      ++i;
      continue;
    }
    if (c == '\'' || c == '"' || c == '`') {
      quote = c;
      result += c;
      ++i;
      continue;
    }
    if (c != ':') {
      result += c;
      ++i;
      continue;
    }
    if (i + 1 < sql.size() && sql[i + 1] == ':') {
      result += ':';
      i += 2;
      continue;
    }
    // A parameter: a quoted name, or up to a delimiter.
    std::string name;
    std::size_t end = i + 1;
    if (end < sql.size() && (sql[end] == '"' || sql[end] == '\'' || sql[end] == '`')) {
      const char nameQuote = sql[end];
      const std::size_t close = sql.find(nameQuote, end + 1);
      const std::size_t stop = close == std::string_view::npos ? sql.size() : close;
      name = std::string(sql.substr(end + 1, stop - end - 1));
      end = close == std::string_view::npos ? sql.size() : close + 1;
    } else {
      while (end < sql.size() && !endsName(sql[end])) ++end;
      name = std::string(sql.substr(i + 1, end - i - 1));
    }
    if (name.empty()) {
      result += c;
      ++i;
      continue;
    }
    if (create && FindParam(name) == nullptr) {
      TParam* param = AddParam();
      param->Name = name;
      param->ParamType = ptInput;
    }
    result += '?';
    i = end;
  }
  return result;
}

}  // namespace platform
