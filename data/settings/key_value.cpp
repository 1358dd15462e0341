/*
 * Keeps the named settings in a list and turns their QVariant values into plain C++ types. The
 * typed getters find an item by name, then convert its current value, mostly through VariantToInt
 * or VariantToReal. Those two use TIniFile's number parsing for text and the day numbers of
 * date_serial.h for dates, so a value set as text counts as the number that text would give in an
 * ini file.
 */
#include "data/settings/key_value.h"

#include <QDateTime>
#include <cmath>
#include <optional>

#include "data/settings/ini_file.h"
#include "data/shared/date_serial.h"

namespace zelvane {

// Goes by the type alone, not the content. The default branch takes in QString, an invalid value
// and unsupported types alike, which is why SetDefaultValue tests for QString separately.
TValueKind ValueKindOf(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::SChar:
    case QMetaType::UChar:
      return TValueKind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QDate:
    case QMetaType::QDateTime:
      return TValueKind::Real;
    case QMetaType::Bool:
      return TValueKind::Boolean;
    default:
      return TValueKind::Text;
  }
}

QString NormaliseSubKey(const QString& key) {
  QString result = key;
  if (!result.startsWith(QLatin1Char('\\'))) result.prepend(QLatin1Char('\\'));
  // Comes after the prepend so that an empty key ends empty: "" becomes "\" above and "" again
  // here, while "General\" becomes "\General".
  if (result.endsWith(QLatin1Char('\\'))) result.chop(1);
  return result;
}

void TKeyValue::SetDefaultValue(const QVariant& value) {
  const bool scalar = value.isValid() && !value.isNull() &&
                      (value.typeId() == QMetaType::QString || ValueKindOf(value) != TValueKind::Text);
  m_defaultValue = scalar ? value : QVariant(QString());
  // A current value already of the new default's type is kept: with Value 3, changing the default
  // from 5 to 7 leaves 3.
  if (Value.typeId() != m_defaultValue.typeId()) Value = m_defaultValue;
}

QString TKeyValue::DisplayName() const {
  return m_subKey.isEmpty() ? Name : m_subKey + QLatin1Char('\\') + Name;
}

TKeyValue& TKeyValues::Add() {
  int number = 1;
  while (FindByName(QStringLiteral("KeyValue") + QString::number(number))) ++number;
  auto item = std::make_unique<TKeyValue>();
  item->Name = QStringLiteral("KeyValue") + QString::number(number);
  item->Value = QString();
  // The vector holds pointers, so its growth moves no item and references handed out earlier stay
  // valid.
  m_items.push_back(std::move(item));
  return *m_items.back();
}

TKeyValue& TKeyValues::Add(const QString& name, const QString& subKey, const QVariant& defaultValue) {
  TKeyValue& item = Add();
  item.Name = name;
  item.SetSubKey(subKey);
  item.SetDefaultValue(defaultValue);
  // SetDefaultValue replaces Value only when the type differs. A text default "abc" has the type
  // Value already got in Add(), so without this line the setting would start empty.
  item.Value = item.DefaultValue();
  return item;
}

TKeyValue* TKeyValues::FindByName(const QString& name) {
  return const_cast<TKeyValue*>(static_cast<const TKeyValues*>(this)->FindByName(name));
}

const TKeyValue* TKeyValues::FindByName(const QString& name) const {
  for (const auto& item : m_items) {
    if (item->Name == name) return item.get();
  }
  return nullptr;
}

bool TKeyValues::GetValue(const QString& name, QVariant& value) const {
  const TKeyValue* item = FindByName(name);
  if (!item) return false;
  value = item->Value;
  return true;
}

QVariant TKeyValues::GetValue(const QString& name) const {
  QVariant value;
  GetValue(name, value);
  return value;
}

bool TKeyValues::SetValue(const QString& name, const QVariant& value) {
  TKeyValue* item = FindByName(name);
  if (!item) return false;
  item->Value = value;
  return true;
}

std::optional<int> VariantToInt(const QVariant& value) {
  if (value.typeId() == QMetaType::QString) return TIniFile::TextToInteger(value.toString());
  if (value.typeId() == QMetaType::Bool) return value.toBool() ? 1 : 0;
  if (ValueKindOf(value) == TValueKind::Real) {
    const auto real = VariantToReal(value);
    // Checked before rounding, so that the cast to int stays in range. Halves go away from zero:
    // 2.5 gives 3, -2.5 gives -3.
    if (!real || std::fabs(*real) > 2147483647.0) return std::nullopt;
    return static_cast<int>(std::lround(*real));
  }
  bool ok = false;
  const qlonglong v = value.toLongLong(&ok);
  if (!ok || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<int>(v);
}

std::optional<double> VariantToReal(const QVariant& value) {
  switch (value.typeId()) {
    // Date-times are zone-free day numbers (date_serial.h): a local time in
    // the hour the clocks skip is kept, and a date is its midnight even where
    // the local day starts later.
    case QMetaType::QDateTime: {
      const QDateTime dt = value.toDateTime();
      return dt.date().isValid() && dt.time().isValid() ? std::optional(DateTimeToSerial(dt)) : std::nullopt;
    }
    case QMetaType::QDate:
      return value.toDate().isValid()
                 ? std::optional(DateTimeToSerial(QDateTime(value.toDate(), QTime(0, 0), Qt::UTC)))
                 : std::nullopt;
    case QMetaType::QString:
      return TIniFile::TextToFloat(value.toString());
    default: {
      bool ok = false;
      const double v = value.toDouble(&ok);
      // Infinity and NaN count as not converting, so the getters go on to the default.
      if (!ok || !std::isfinite(v)) return std::nullopt;
      return v;
    }
  }
}

int TKeyValues::GetInt(const QString& name, int fallback) const {
  const TKeyValue* item = FindByName(name);
  if (!item) return fallback;
  return VariantToInt(item->Value).value_or(VariantToInt(item->DefaultValue()).value_or(fallback));
}

bool TKeyValues::GetBool(const QString& name, bool fallback) const {
  const TKeyValue* item = FindByName(name);
  if (!item) return fallback;
  if (item->Value.typeId() == QMetaType::Bool) return item->Value.toBool();
  const auto asInt = VariantToInt(item->Value);
  // A value that does not convert takes the default's truth, not the fallback, which is for
  // unknown names. Text "2" is true, "abc" gives the default, and a real 0.4 rounds to 0 and is
  // false.
  return asInt ? *asInt != 0 : item->DefaultValue().toBool();
}

double TKeyValues::GetFloat(const QString& name, double fallback) const {
  const TKeyValue* item = FindByName(name);
  if (!item) return fallback;
  return VariantToReal(item->Value).value_or(VariantToReal(item->DefaultValue()).value_or(fallback));
}

QString TKeyValues::GetString(const QString& name, const QString& fallback) const {
  const TKeyValue* item = FindByName(name);
  return item ? item->Value.toString() : fallback;
}

// An unknown name or a value that does not convert gives an invalid QDateTime; the item's default
// is not consulted.
QDateTime TKeyValues::GetDateTime(const QString& name) const {
  const TKeyValue* item = FindByName(name);
  if (!item) return {};
  if (item->Value.typeId() == QMetaType::QDateTime) return item->Value.toDateTime();
  const auto serial = VariantToReal(item->Value);
  return serial ? SerialToDateTime(*serial) : QDateTime();
}

}  // namespace zelvane
