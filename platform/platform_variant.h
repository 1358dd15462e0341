// platform/platform_variant.h
// TPlatformVariant: the class library's variant as datasets, fields and
// parameters pass values around: a type code in the class library's numbering
// and the value in the member that type uses.
//
//   VType         member     VType           member
//   varEmpty 0    -          varOleStr 8     Wide (UTF-16)
//   varNull 1     -          varBoolean 11   Boolean
//   varSmallint 2 Integer    varShortInt 16  Integer
//   varInteger 3  Integer    varByte 17      Integer
//   varSingle 4   Real       varWord 18      Integer
//   varDouble 5   Real       varLongWord 19  Integer
//   varCurrency 6 Real       varInt64 20     Integer
//   varDate 7     Real (TDateTime)           varString 0x100  Ansi (Windows-1252)
//   varArray | element type  Elements, one variant per element (Locate's
//                            several key values are varArray | varVariant,
//                            a bytes value varArray | varByte)
// Only the member of the type is meaningful; the others keep their defaults.
//
// Conversions (VarTo... / VarAs...) follow the class library: Null reads as
// an empty text, texts are parsed with the format settings in force
// (platform/format_settings.h); a value that cannot become the asked type
// raises EVariantError "Could not convert variant of type (%s) into type (%s)".
// Threads: a plain value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/date_time.h"
#include "platform/exception.h"

namespace platform {

enum TVarType : std::uint16_t {
  varEmpty = 0,
  varNull = 1,
  varSmallint = 2,
  varInteger = 3,
  varSingle = 4,
  varDouble = 5,
  varCurrency = 6,
  varDate = 7,
  varOleStr = 8,
  varDispatch = 9,
  varError = 10,
  varBoolean = 11,
  varVariant = 12,
  varUnknown = 13,
  varShortInt = 16,
  varByte = 17,
  varWord = 18,
  varLongWord = 19,
  varInt64 = 20,
  varStrArg = 0x48,
  varString = 0x100,
  varTypeMask = 0x0FFF,
  varArray = 0x2000,
};

struct TPlatformVariant {
  std::uint16_t VType = varEmpty;
  std::int64_t Integer = 0;
  double Real = 0;
  bool Boolean = false;
  std::string Ansi;
  std::u16string Wide;
  std::vector<TPlatformVariant> Elements;
};

class EVariantError : public Exception {
 public:
  using Exception::Exception;
};

// Makers.
TPlatformVariant VarNull();
TPlatformVariant VarFromInteger(std::int32_t value);      // varInteger
TPlatformVariant VarFromInt64(std::int64_t value);        // varInt64
TPlatformVariant VarFromDouble(double value);             // varDouble
TPlatformVariant VarFromCurrency(double value);           // varCurrency
TPlatformVariant VarFromDateTime(TDateTime value);        // varDate
TPlatformVariant VarFromBoolean(bool value);              // varBoolean
TPlatformVariant VarFromString(std::string value);        // varString (Windows-1252)
TPlatformVariant VarFromWideString(std::u16string value);  // varOleStr
TPlatformVariant VarArrayOf(std::vector<TPlatformVariant> elements);  // varArray | varVariant
TPlatformVariant VarFromBytes(std::span<const std::byte> bytes);      // varArray | varByte

// Tests.
inline bool VarIsEmpty(const TPlatformVariant& v) noexcept { return v.VType == varEmpty; }
inline bool VarIsNull(const TPlatformVariant& v) noexcept { return v.VType == varNull; }
// Null or Empty: no value at all.
inline bool VarIsClear(const TPlatformVariant& v) noexcept { return v.VType == varEmpty || v.VType == varNull; }
inline bool VarIsArray(const TPlatformVariant& v) noexcept { return (v.VType & varArray) != 0; }
bool VarIsOrdinal(const TPlatformVariant& v) noexcept;  // the integer kinds and Boolean
bool VarIsFloat(const TPlatformVariant& v) noexcept;    // single, double, currency, date
bool VarIsStr(const TPlatformVariant& v) noexcept;      // varString, varOleStr, varStrArg

// The type's name as the class library's messages write it ("Integer", "Array Byte").
std::string VarTypeName(std::uint16_t vtype);

// Conversions. VarToStr and VarToWideStr give "" for Null and Empty; the
// others raise EVariantError for Null, Empty, arrays and unreadable text.
std::string VarToStr(const TPlatformVariant& v);
std::u16string VarToWideStr(const TPlatformVariant& v);
std::int64_t VarAsInt64(const TPlatformVariant& v);
std::int32_t VarAsInteger(const TPlatformVariant& v);  // raises when out of the 32-bit range
double VarAsDouble(const TPlatformVariant& v);
TDateTime VarAsDateTime(const TPlatformVariant& v);
bool VarAsBoolean(const TPlatformVariant& v);
// The bytes of a varArray | varByte value, or of a text's characters.
std::vector<std::byte> VarToBytes(const TPlatformVariant& v);

// Equality as the class library's VarSameValue: both clear, or both with a
// value that compares equal after converting to the more general kind
// (text with text, numbers and dates as numbers, Booleans); arrays element
// by element. Values that cannot be compared are different.
bool VarSameValue(const TPlatformVariant& a, const TPlatformVariant& b);

}  // namespace platform
