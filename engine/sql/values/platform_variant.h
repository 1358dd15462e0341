// engine/sql/values/platform_variant.h
// TPlatformVariant: the class library's variant as the dataset components
// hand values to and from the engine: a type code in the class library's
// numbering and the value in the member that type uses.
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
// Threads: a plain value.
#pragma once

#include <cstdint>
#include <string>

namespace vsx {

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
};

struct TPlatformVariant {
  std::uint16_t VType = varEmpty;
  std::int64_t Integer = 0;
  double Real = 0;
  bool Boolean = false;
  std::string Ansi;
  std::u16string Wide;
};

}  // namespace vsx
