// Typed accessors and type changes of TVSXVariant.
#include <cstring>
#include <exception>

#include "engine/sql/values/convert_value.h"
#include "engine/sql/values/variant.h"
#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"

namespace vsx {
namespace {

// One fixed-size value in its memory form, built on the stack.
struct FixedBytes {
  alignas(8) std::byte bytes[16] = {};
};

template <class T>
FixedBytes IntegerBytes(T value) {
  FixedBytes out;
  codec::StoreLE(out.bytes, value);
  return out;
}

}  // namespace

void TVSXVariant::SetValue(const std::byte* source, std::int32_t size, std::uint8_t type) {
  const bool stringType = IsStringBaseType(type);
  if (OwnsBuffer() && m_dataType == type && !stringType && m_size == size) {
    std::memcpy(m_data, source, static_cast<std::size_t>(size));
    m_nullFlag = 0;
    return;
  }
  ReleaseBuffer();
  m_size = 0;
  m_nullFlag = kNullFlagNull;
  if (m_dataType == 0) m_dataType = type;
  if (stringType && (source == nullptr || size <= (IsWideStringBaseType(type) ? 2 : 1))) return;
  if (m_dataType == type) {
    std::byte* dest = m_owned.Allocate(size);
    std::memcpy(dest, source, static_cast<std::size_t>(size));
    TakeOwned(m_owned, type);
    return;
  }
  TVSXValueBytes converted;
  ConvertValueInto(source, size, type, m_dataType, converted);
  TakeOwned(converted, m_dataType);
}

const std::byte* TVSXVariant::ValueAs(std::uint8_t type, TVSXValueBytes& scratch) const {
  CheckNotNull();
  if (m_dataType == type) return m_data;
  ConvertValueInto(m_data, m_size, m_dataType, type, scratch);
  return scratch.Data();
}

void TVSXVariant::ConvertTo(std::uint8_t dataType) {
  if (dataType == m_dataType) return;
  if (IsNull()) {
    ReleaseBuffer();
    m_dataType = dataType;
    m_size = 0;
    m_nullFlag = kNullFlagNull;
    return;
  }
  if (m_dataType == btMemo && dataType == btString) {
    // The memo's bytes become a text by one more zero byte.
    TVSXValueBytes grown;
    std::byte* dest = grown.Allocate(m_size + 1);
    std::memcpy(dest, m_data, static_cast<std::size_t>(m_size));
    dest[m_size] = std::byte{0};
    TakeOwned(grown, dataType);
    return;
  }
  TVSXValueBytes converted;
  ConvertValueInto(m_data, m_size, m_dataType, dataType, converted);
  TakeOwned(converted, dataType);
}

void TVSXVariant::SetDataType(std::uint8_t dataType) {
  if (IsNull()) {
    ReleaseBuffer();
    m_dataType = dataType;
    m_size = 0;
    return;
  }
  try {
    ConvertTo(dataType);
  } catch (const std::exception&) {
    Clear(dataType);
  }
}

void TVSXVariant::SetAsShortint(std::int8_t value) {
  SetValue(IntegerBytes(value).bytes, 1, btShortint);
}
void TVSXVariant::SetAsSmallint(std::int16_t value) {
  SetValue(IntegerBytes(value).bytes, 2, btSmallint);
}
void TVSXVariant::SetAsInteger(std::int32_t value) {
  SetValue(IntegerBytes(value).bytes, 4, btInteger);
}
void TVSXVariant::SetAsLargeint(std::int64_t value) {
  SetValue(IntegerBytes(value).bytes, 8, btLargeint);
}
void TVSXVariant::SetAsByte(std::uint8_t value) {
  SetValue(IntegerBytes(value).bytes, 1, btByte);
}
void TVSXVariant::SetAsWord(std::uint16_t value) {
  SetValue(IntegerBytes(value).bytes, 2, btWord);
}
void TVSXVariant::SetAsCardinal(std::uint32_t value) {
  SetValue(IntegerBytes(value).bytes, 4, btCardinal);
}
void TVSXVariant::SetAsDayNumber(std::int32_t value) {
  SetValue(IntegerBytes(value).bytes, 4, btDate);
}
void TVSXVariant::SetAsDate(platform::TDateTime value) {
  SetAsDayNumber(DateTimeToDayNumber(value));
}
void TVSXVariant::SetAsMilliseconds(std::int32_t value) {
  SetValue(IntegerBytes(value).bytes, 4, btTime);
}
void TVSXVariant::SetAsTime(platform::TDateTime value) {
  SetAsMilliseconds(TimeToMilliseconds(value));
}
void TVSXVariant::SetAsBoolean(bool value) {
  // A condition's result, set again for every row it tests: its own two bytes.
  if (OwnsBuffer() && m_dataType == btLogical && m_size == 2) {
    codec::StoreLE(m_data, static_cast<std::int16_t>(value ? -1 : 0));
    m_nullFlag = 0;
    return;
  }
  SetValue(IntegerBytes(static_cast<std::int16_t>(value ? -1 : 0)).bytes, 2, btLogical);
}

void TVSXVariant::SetAsSingle(float value) {
  FixedBytes b;
  StoreFloatValue(btSingle, b.bytes, value);
  SetValue(b.bytes, 4, btSingle);
}
void TVSXVariant::SetAsDouble(double value) {
  FixedBytes b;
  StoreFloatValue(btFloat, b.bytes, value);
  SetValue(b.bytes, 8, btFloat);
}
void TVSXVariant::SetAsExtended(long double value) {
  FixedBytes b;
  StoreFloatValue(btExtended, b.bytes, value);
  SetValue(b.bytes, 10, btExtended);
}
void TVSXVariant::SetAsCurrency(double value) {
  FixedBytes b;
  StoreFloatValue(btCurrency, b.bytes, value);
  SetValue(b.bytes, 8, btCurrency);
}
void TVSXVariant::SetAsTimeStamp(const TVSXTimeStamp& value) {
  FixedBytes b;
  StoreTimeStamp(b.bytes, value);
  SetValue(b.bytes, 8, btDateTime);
}
void TVSXVariant::SetAsDateTime(platform::TDateTime value) {
  SetAsTimeStamp(DateTimeToVSXTimeStamp(value));
}

void TVSXVariant::SetAsString(std::string_view value) {
  // The text is cut at an embedded zero, as a zero-terminated text would be.
  const std::string_view text = value.substr(0, value.find('\0'));
  TVSXValueBytes bytes;
  bytes.AssignAnsi(text);
  SetValue(bytes.Data(), bytes.Size(), btString);
}

void TVSXVariant::SetAsWideString(std::u16string_view value) {
  const std::u16string_view text = value.substr(0, value.find(u'\0'));
  TVSXValueBytes bytes;
  bytes.AssignWide(text);
  SetValue(bytes.Data(), bytes.Size(), btWideString);
}

std::int8_t TVSXVariant::GetAsShortint() const {
  TVSXValueBytes s;
  return static_cast<std::int8_t>(LoadIntegerValue(btShortint, ValueAs(btShortint, s)));
}
std::int16_t TVSXVariant::GetAsSmallint() const {
  TVSXValueBytes s;
  return static_cast<std::int16_t>(LoadIntegerValue(btSmallint, ValueAs(btSmallint, s)));
}
std::int32_t TVSXVariant::GetAsInteger() const {
  TVSXValueBytes s;
  return static_cast<std::int32_t>(LoadIntegerValue(btInteger, ValueAs(btInteger, s)));
}
std::int64_t TVSXVariant::GetAsLargeint() const {
  TVSXValueBytes s;
  return LoadIntegerValue(btLargeint, ValueAs(btLargeint, s));
}
std::uint8_t TVSXVariant::GetAsByte() const {
  TVSXValueBytes s;
  return static_cast<std::uint8_t>(LoadIntegerValue(btByte, ValueAs(btByte, s)));
}
std::uint16_t TVSXVariant::GetAsWord() const {
  TVSXValueBytes s;
  return static_cast<std::uint16_t>(LoadIntegerValue(btWord, ValueAs(btWord, s)));
}
std::uint32_t TVSXVariant::GetAsCardinal() const {
  TVSXValueBytes s;
  return static_cast<std::uint32_t>(LoadIntegerValue(btCardinal, ValueAs(btCardinal, s)));
}
std::int32_t TVSXVariant::GetAsDayNumber() const {
  TVSXValueBytes s;
  return static_cast<std::int32_t>(LoadIntegerValue(btDate, ValueAs(btDate, s)));
}
platform::TDateTime TVSXVariant::GetAsDate() const {
  return DayNumberToDateTime(GetAsDayNumber());
}
std::int32_t TVSXVariant::GetAsMilliseconds() const {
  TVSXValueBytes s;
  return static_cast<std::int32_t>(LoadIntegerValue(btTime, ValueAs(btTime, s)));
}
platform::TDateTime TVSXVariant::GetAsTime() const {
  return MillisecondsToTime(GetAsMilliseconds());
}
TVSXTimeStamp TVSXVariant::GetAsTimeStamp() const {
  TVSXValueBytes s;
  return LoadTimeStamp(ValueAs(btDateTime, s));
}
platform::TDateTime TVSXVariant::GetAsDateTime() const {
  return VSXTimeStampToDateTime(GetAsTimeStamp());
}
bool TVSXVariant::GetAsBoolean() const {
  // A condition's own result, read for every row it tests.
  if (m_dataType == btLogical && !IsNull() && m_size >= 2) return codec::LoadLE<std::int16_t>(m_data) != 0;
  TVSXValueBytes s;
  return LoadIntegerValue(btLogical, ValueAs(btLogical, s)) != 0;
}
float TVSXVariant::GetAsSingle() const {
  TVSXValueBytes s;
  return static_cast<float>(LoadFloatValue(btSingle, ValueAs(btSingle, s)));
}
double TVSXVariant::GetAsDouble() const {
  TVSXValueBytes s;
  return static_cast<double>(LoadFloatValue(btFloat, ValueAs(btFloat, s)));
}
long double TVSXVariant::GetAsExtended() const {
  TVSXValueBytes s;
  return LoadFloatValue(btExtended, ValueAs(btExtended, s));
}
double TVSXVariant::GetAsCurrency() const {
  TVSXValueBytes s;
  return static_cast<double>(LoadFloatValue(btCurrency, ValueAs(btCurrency, s)));
}

std::string TVSXVariant::GetAsString() const {
  if (IsNull()) return std::string();
  if (m_dataType == btChar || m_dataType == btString) return std::string(AnsiTextOf(m_data, m_size));
  if (m_dataType == btBlob) {
    // A BLOB value holds its bytes and one terminating zero.
    return std::string(reinterpret_cast<const char*>(m_data),
                       static_cast<std::size_t>(m_size > 0 ? m_size - 1 : 0));
  }
  TVSXValueBytes s;
  ConvertValueInto(m_data, m_size, m_dataType, btString, s);
  return std::string(AnsiTextOf(s.Data(), s.Size()));
}

std::u16string TVSXVariant::GetAsWideString() const {
  if (IsNull()) return std::u16string();
  if (IsWideStringBaseType(m_dataType)) return WideTextOf(m_data, m_size);
  TVSXValueBytes s;
  ConvertValueInto(m_data, m_size, m_dataType, btWideString, s);
  return WideTextOf(s.Data(), s.Size());
}

}  // namespace vsx
