// engine/sql/parse/text_width.h
// TextWidthOfType: how many characters a value of an advanced type needs as
// text, the size a string CAST or a concatenation reports for a result
// column:
//   CHAR, VARCHAR, WIDECHAR, WIDESTRING, BYTES, VARBYTES, BLOB, GRAPHIC  own size
//   SHORTINT 4  SMALLINT 6  INTEGER, AUTOINC 11  LARGEINT 20  BYTE 3  WORD 5
//   CARDINAL 10 (each with its AUTOINC form)  SINGLE, DOUBLE, EXTENDED 26
//   LOGICAL 5  CURRENCY 21  DATE, TIME, DATETIME, TIMESTAMP 26
//   MEMO, FORMATTEDMEMO, WIDEMEMO 4096  GUID 38
// Any other type raises 30466 "Unsupported data type '%s'" (the type's name).
// Threads: pure function.
#pragma once

#include <cstdint>

namespace vsx {

std::int32_t TextWidthOfType(std::uint8_t advancedType, std::int32_t ownSize);

}  // namespace vsx
