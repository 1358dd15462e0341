// engine/sql/values/variant.h
// TVSXVariant: one SQL value of one base type (1-24, 0 = untyped) held as the
// bytes of its memory form (value_bytes.h), plus a NULL flag.
//
// State
//   DataType  base type of the value (kept while NULL)
//   Size      bytes in Data (strings include their terminator: ANSI length + 1,
//             wide (length + 1) * 2)
//   Data      the value bytes, or none
//   Borrowed  Data points into a buffer owned by someone else
//   NullFlag  255 NULL, 0 value present
// A value is NULL when NullFlag != 0 or Data is none.
//
// Typed accessors keep the value's type: a setter converts what it is given
// to DataType (an untyped value takes the setter's type), a getter converts
// the value to its own type (ConvertValue). A NULL gives an empty text to the
// text getters and raises 30016 "Value is Null" from the others; an empty text
// stored into a string value leaves it NULL.
//
// Arithmetic (variant_arithmetic.cpp) works in place on this value, first
// converted to CommonBaseType(this, other, false); integers wrap in their
// width; a DATETIME's Time is carried into its Date (either direction) so it
// stays within one day. Division errors are 30128 "Division error: %s".
//
// Stream form (little-endian; inside field and constraint definitions):
//   offset 0  size 1     DataType          write 10179 / read 10183
//   offset 1  size 1     NullFlag          write 10180 / read 10184
//   NullFlag 0 only:
//   offset 2  size 4     Size              write 10181 / read 10185
//   offset 6  size Size  Data              write 10182 / read 10186
// A NULL value is written as exactly 2 bytes with NullFlag 255.
//
// Ownership
//  * Owned values of up to TVSXValueBytes::kInlineCapacity bytes live inside
//    the object, so numbers, dates and short texts cost no allocation; larger
//    ones come from EngineMemoryManager(). Both are released on Clear, on
//    reassignment and on destruction.
//  * A borrowed buffer (SetData or Assign without copying) must outlive the
//    value or the next call that replaces it; the value never frees it or
//    writes into it.
//  * Not copyable: Assign states whether bytes are copied or shared.
// Threads: a value belongs to one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/sql/values/platform_variant.h"
#include "engine/sql/values/value_bytes.h"
#include "engine/storage/base/time_stamp.h"
#include "platform/date_time.h"

namespace platform {
class TStream;
}

namespace vsx {

class TVSXVariant {
 public:
  static constexpr std::uint8_t kNullFlagNull = 255;
  static constexpr std::int32_t kInlineCapacity = TVSXValueBytes::kInlineCapacity;

  // A NULL of the given type, without a buffer.
  explicit TVSXVariant(std::uint8_t dataType = 0) noexcept : m_dataType(dataType) {}
  virtual ~TVSXVariant() = default;
  TVSXVariant(const TVSXVariant&) = delete;
  TVSXVariant& operator=(const TVSXVariant&) = delete;

  std::uint8_t DataType() const noexcept { return m_dataType; }
  std::int32_t Size() const noexcept { return m_size; }
  const std::byte* Data() const noexcept { return m_data; }
  bool Borrowed() const noexcept { return m_borrowed; }
  std::uint8_t NullFlag() const noexcept { return m_nullFlag; }

  // Frees an owned buffer; the value becomes a NULL of dataType with no data.
  void Clear(std::uint8_t dataType);
  // Marks the value NULL; type and buffer stay.
  void SetNull() noexcept { m_nullFlag = kNullFlagNull; }
  bool IsNull() const noexcept { return m_nullFlag != 0 || m_data == nullptr; }
  // 30016 "Value is Null".
  void CheckNotNull() const;

  // Clears, then takes source's type, size and NULL flag; a non-NULL source's
  // bytes are copied (copyData) or shared (borrowed from source).
  void Assign(const TVSXVariant& source, bool copyData);
  // Makes the value non-NULL with size bytes of dataType: copied into an own
  // buffer, or borrowed from buffer.
  void SetData(const void* buffer, std::int32_t size, std::uint8_t dataType, bool copyData);
  // Copies Size bytes to buffer. False when NULL or an empty string (Size <= 1,
  // nothing copied); 20056 "Buffer size exceeded" when maxSize != -1 and
  // maxSize < Size.
  bool GetData(void* buffer, std::int32_t maxSize) const;

  // A NULL value only changes type; a value is converted, and becomes a NULL
  // of the new type when that fails (the error is swallowed).
  void SetDataType(std::uint8_t dataType);
  // Converts the value to dataType; on failure raises and leaves it unchanged.
  void ConvertTo(std::uint8_t dataType);

  bool IsNumeric() const noexcept;
  bool IsString() const noexcept;
  bool IsWideString() const noexcept;
  bool IsBLOB() const noexcept;
  bool IsDateTime() const noexcept;
  // Characters of a string value without the terminator; -1 for NULL or
  // non-string values.
  std::int32_t GetStringLength() const noexcept;

  void SetAsShortint(std::int8_t value);
  void SetAsSmallint(std::int16_t value);
  void SetAsInteger(std::int32_t value);
  void SetAsLargeint(std::int64_t value);
  void SetAsByte(std::uint8_t value);
  void SetAsWord(std::uint16_t value);
  void SetAsCardinal(std::uint32_t value);
  void SetAsString(std::string_view value);  // Windows-1252 text
  void SetAsWideString(std::u16string_view value);
  void SetAsSingle(float value);
  void SetAsDouble(double value);
  void SetAsExtended(long double value);
  void SetAsDayNumber(std::int32_t value);
  void SetAsDate(platform::TDateTime value);
  void SetAsMilliseconds(std::int32_t value);
  void SetAsTime(platform::TDateTime value);
  void SetAsTimeStamp(const TVSXTimeStamp& value);
  void SetAsDateTime(platform::TDateTime value);
  void SetAsBoolean(bool value);
  void SetAsCurrency(double value);

  std::int8_t GetAsShortint() const;
  std::int16_t GetAsSmallint() const;
  std::int32_t GetAsInteger() const;
  std::int64_t GetAsLargeint() const;
  std::uint8_t GetAsByte() const;
  std::uint16_t GetAsWord() const;
  std::uint32_t GetAsCardinal() const;
  std::string GetAsString() const;
  std::u16string GetAsWideString() const;
  float GetAsSingle() const;
  double GetAsDouble() const;
  long double GetAsExtended() const;
  std::int32_t GetAsDayNumber() const;
  platform::TDateTime GetAsDate() const;
  std::int32_t GetAsMilliseconds() const;
  platform::TDateTime GetAsTime() const;
  TVSXTimeStamp GetAsTimeStamp() const;
  platform::TDateTime GetAsDateTime() const;
  bool GetAsBoolean() const;
  double GetAsCurrency() const;

  // By the variant's type: empty or null make the value NULL (type kept);
  // other types go through the setter of the matching width. Any other type
  // raises 30113 "Unsupported Variant Type %s" with the type number.
  void SetAsVariant(const TPlatformVariant& value);
  // NULL gives varNull; texts and BLOB an ANSI string, wide texts an OLE
  // string, integers the variant of their width and sign, floats and
  // CURRENCY a double, date types a date, LOGICAL a Boolean. MEMO, WIDEMEMO,
  // BYTES and VARBYTES raise 30114 "Unsupported Variant Type %s" (type name).
  void GetAsVariant(TPlatformVariant& value) const;

  void Add(const TVSXVariant& other);
  void Multiply(const TVSXVariant& other);
  void Divide(const TVSXVariant& other);
  void Negate();

  // CompareValueBuffers of this and other: 0 equal, 1 less, 2 greater; with
  // rawNullCodes also 3 (only this NULL), 4 (only other NULL), 5 (both),
  // otherwise folded to 1, 2 and 0. limitToLength compares this value on
  // other's string length (a prefix comparison).
  int Compare(const TVSXVariant& other, bool rawNullCodes, bool caseInsensitive, bool limitToLength) const;
  // Equality of two non-NULL 8-bit texts when their bytes tell it
  // (AsciiTextsEqual, compare_values.h): 1 equal, 0 not, -1 for Compare to
  // decide (other types, NULLs, letters beyond ASCII).
  int TextEquality(const TVSXVariant& other, bool caseInsensitive) const noexcept;

  void SaveToStream(platform::TStream& stream) const;
  void LoadFromStream(platform::TStream& stream);

 protected:
  friend class TVSXVariantArithmetic;

  // Stores a value given in type (size bytes; texts zero-terminated).
  void SetValue(const std::byte* source, std::int32_t size, std::uint8_t type);
  // The value's bytes as type: its own bytes when the types agree, else a
  // conversion into scratch. Raises 30016 for a NULL.
  const std::byte* ValueAs(std::uint8_t type, TVSXValueBytes& scratch) const;
  // Takes the bytes of a finished conversion or computation as the new value.
  void TakeOwned(const TVSXValueBytes& bytes, std::uint8_t dataType);
  void ReleaseBuffer();
  bool OwnsBuffer() const noexcept { return m_data != nullptr && !m_borrowed; }

  std::byte* m_data = nullptr;
  std::int32_t m_size = 0;
  std::uint8_t m_dataType = 0;
  std::uint8_t m_nullFlag = kNullFlagNull;
  bool m_borrowed = false;
  TVSXValueBytes m_owned;
};

}  // namespace vsx
