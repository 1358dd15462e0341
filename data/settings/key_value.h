// data/settings/key_value.h
// TKeyValue / TKeyValues: the named settings of the settings store, each with
// its section (SubKey), default and current value.
//
// Kinds: the QVariant type of DefaultValue decides how a setting is read and
// written (TValueKind): integer types are Integer, double, float, QDate and
// QDateTime are Real (a date-time as the class library's day number, see
// shared/date_serial.h), bool is Boolean, QString is Text. SetDefaultValue turns an
// invalid, null or other value into an empty text.
// Contract: TKeyValues owns its items; pointers and references to items stay
// valid for the collection's life. Lookups by name are exact (case-sensitive)
// and find the first item of that name. GetValue/SetValue of an unknown name
// do nothing and report false.
// Threads: user-interface thread only.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

namespace zelvane {

enum class TValueKind { Integer, Real, Boolean, Text };

TValueKind ValueKindOf(const QVariant& value);
// One backslash in front, one trailing backslash removed ("" stays "").
QString NormaliseSubKey(const QString& key);

class TKeyValue {
 public:
  QString Name;
  QVariant Value;  // the current value

  const QVariant& DefaultValue() const { return m_defaultValue; }
  void SetDefaultValue(const QVariant& value);
  TValueKind Kind() const { return ValueKindOf(m_defaultValue); }
  const QString& SubKey() const { return m_subKey; }
  void SetSubKey(const QString& subKey) { m_subKey = NormaliseSubKey(subKey); }
  QString DisplayName() const;
  // Copies only Name.
  void Assign(const TKeyValue& other) { Name = other.Name; }

 private:
  QVariant m_defaultValue = QString();
  QString m_subKey;
};

class TKeyValues {
 public:
  // Appends an item named "KeyValue" + the first unused number from 1, with
  // an empty SubKey and an empty text default.
  TKeyValue& Add();
  TKeyValue& Add(const QString& name, const QString& subKey, const QVariant& defaultValue);
  int Count() const { return static_cast<int>(m_items.size()); }
  TKeyValue& GetItem(int index) { return *m_items.at(static_cast<std::size_t>(index)); }
  const TKeyValue& GetItem(int index) const { return *m_items.at(static_cast<std::size_t>(index)); }
  TKeyValue* FindByName(const QString& name);
  const TKeyValue* FindByName(const QString& name) const;

  bool GetValue(const QString& name, QVariant& value) const;
  QVariant GetValue(const QString& name) const;  // invalid for an unknown name
  bool SetValue(const QString& name, const QVariant& value);

  // Typed reads for callers: the current value converted to the type, the
  // default's value when it does not convert, the given fallback for an
  // unknown name.
  int GetInt(const QString& name, int fallback = 0) const;
  bool GetBool(const QString& name, bool fallback = false) const;
  double GetFloat(const QString& name, double fallback = 0) const;
  QString GetString(const QString& name, const QString& fallback = {}) const;
  QDateTime GetDateTime(const QString& name) const;

 private:
  std::vector<std::unique_ptr<TKeyValue>> m_items;
};

// Converters between a value and its kind; nullopt when it does not convert.
std::optional<int> VariantToInt(const QVariant& value);
std::optional<double> VariantToReal(const QVariant& value);

}  // namespace zelvane
