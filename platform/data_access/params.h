// platform/data_access/params.h
// TParam and TParams: the named parameters of a query (":name" in its SQL
// text), their types and values, and the parser that finds them in a text.
//
// Contract
//  * A parameter holds a variant value and a field type. The typed setters
//    (SetAsInteger, SetAsString, SetAsDateTime, SetAsBlob...) set both and
//    mark it Bound; Clear makes the value Null and keeps the type. IsNull is
//    a Null or Empty value.
//  * AssignField / AssignFieldValue take a field's type and value (and, for
//    AssignField, its name); Assign copies another parameter.
//  * Names compare ignoring case. ParamByName raises "Parameter '%s' not
//    found"; FindParam answers nullptr. AssignValues copies the values of
//    same-named parameters of another list.
//  * ParseSQL(sql, create): every ":name" outside quotes ('...', "..." or
//    `...`) is a parameter; the name runs to a blank, ",", ";", ")", a line
//    break or the end, and may be quoted (:"my name"); "::" stands for a
//    literal ":". Returns the text with each parameter replaced by "?";
//    with create, the list is cleared and gets one parameter per distinct
//    name, in order of first appearance.
// Ownership: the list owns its parameters; TParams belongs to its creator.
// Threads: as their owner.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/data_access/data_set_types.h"
#include "platform/date_time.h"
#include "platform/field_type.h"
#include "platform/platform_variant.h"

namespace platform {

class TParams;

class TParam : public TPersistent {
 public:
  explicit TParam(TParams* owner) : m_owner(owner) {}
  std::string ClassName() const override { return "TParam"; }

  std::string Name;
  TFieldType DataType = ftUnknown;
  TParamType ParamType = ptUnknown;
  bool Bound = false;
  int Size = 0;

  TParams* Collection() const noexcept { return m_owner; }
  const TPlatformVariant& Value() const noexcept { return m_value; }
  // Sets the value; a parameter without a type takes one from the variant.
  void SetValue(const TPlatformVariant& value);
  bool IsNull() const noexcept { return VarIsClear(m_value); }
  void Clear() { m_value = VarNull(); }

  std::string GetAsString() const { return VarToStr(m_value); }
  void SetAsString(const std::string& value);
  std::u16string GetAsWideString() const { return VarToWideStr(m_value); }
  void SetAsWideString(const std::u16string& value);
  std::int32_t GetAsInteger() const;
  void SetAsInteger(std::int32_t value);
  void SetAsSmallInt(std::int32_t value);
  void SetAsWord(std::int32_t value);
  std::int64_t GetAsLargeint() const;
  void SetAsLargeint(std::int64_t value);
  double GetAsFloat() const;
  void SetAsFloat(double value);
  void SetAsCurrency(double value);
  TDateTime GetAsDateTime() const;
  void SetAsDateTime(TDateTime value);
  void SetAsDate(TDateTime value);
  void SetAsTime(TDateTime value);
  bool GetAsBoolean() const;
  void SetAsBoolean(bool value);
  // The bytes of a BLOB as an 8-bit string.
  void SetAsBlob(const std::string& bytes);
  void SetAsMemo(const std::string& text);

  void AssignField(const TField& field);
  void AssignFieldValue(const TField& field, const TPlatformVariant& value);
  void Assign(const TPersistent& source) override;

 private:
  void Set(TFieldType type, TPlatformVariant value);

  TParams* m_owner;
  TPlatformVariant m_value;
};

class TParams : public TPersistent {
 public:
  explicit TParams(TComponent* owner = nullptr) : m_owner(owner) {}
  std::string ClassName() const override { return "TParams"; }

  int Count() const noexcept { return static_cast<int>(m_items.size()); }
  TParam* Items(int index) const;
  TParam* operator[](int index) const { return Items(index); }
  TParam* AddParam();
  TParam* CreateParam(TFieldType dataType, const std::string& name, TParamType paramType);
  TParam* FindParam(std::string_view name) const;
  TParam* ParamByName(std::string_view name) const;
  void Delete(int index);
  void Clear();
  void AssignValues(const TParams& source);
  void Assign(const TPersistent& source) override;
  bool IsEqual(const TParams& other) const;
  // One value, or an array of values for several ";"-separated names.
  TPlatformVariant ParamValues(std::string_view names) const;
  void SetParamValues(std::string_view names, const TPlatformVariant& value);

  std::string ParseSQL(std::string_view sql, bool create);

 private:
  TComponent* m_owner;
  std::vector<std::unique_ptr<TParam>> m_items;
};

}  // namespace platform
