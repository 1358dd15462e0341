// engine/sql/values/compare_values.h
// CompareValueBuffers: the order of two value buffers, NULLs included.
//
// Codes: 0 equal, 1 first less, 2 first greater, 3 only the first NULL,
// 4 only the second NULL, 5 both NULL. CompareValueBuffersAsInt folds them to
// -1 (1, 3), +1 (2, 4) or 0: NULL sorts before every value.
//
// Rules
//  * NULL flags decide first; nothing else is looked at then.
//  * Equal types other than MEMO and WIDEMEMO compare as they are; otherwise
//    both go to CommonBaseType(.., ForComparison true) (30044 "Cannot compare
//    Incompatible DataTypes: '%s' and '%s'" when there is none).
//  * Texts (CHAR, STRING, BYTES; WIDECHAR, WIDESTRING) by the platform
//    collation, ignoring case on request. length >= 0 compares at most that
//    many characters of each text, never past either text's terminator
//    (a prefix comparison); -1 compares whole texts.
//  * CompareSizedValueBuffers also takes each buffer's size in bytes (-1: not
//    known): a text is never read past its own buffer. A BYTES value fills
//    its buffer without a terminator, so it needs its size or a length:
//    without either it raises 30507 "Cannot compare BYTES values of unknown
//    size" rather than read on past the value.
//  * Integers, DATE, TIME signed; BYTE, WORD, CARDINAL unsigned; DATETIME by
//    Date then Time; floats and CURRENCY numerically (unordered values such as
//    NaN compare equal); LOGICAL false < true.
// Errors: 30140 "Value is Null" for a missing buffer of a non-NULL value;
// 30047 "Unknown DataType: '%s'" for types without an order (BLOB, VARBYTES,
// a memo against itself after promotion cannot happen); conversion errors of
// ConvertValue. 30045 and 30046 report a result the collation cannot give.
// The locale argument is accepted for the callers' sake: the collation is the
// same in every locale.
// Threads: pure function.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/sql/values/value_bytes.h"
#include "engine/storage/base/sql_types.h"

namespace vsx {

int CompareValueBuffers(const std::byte* buffer1, const std::byte* buffer2, std::uint8_t type1,
                        std::uint8_t type2, bool isNull1, bool isNull2, std::int32_t length,
                        bool caseInsensitive, std::uint32_t locale = 0);
int CompareSizedValueBuffers(const std::byte* buffer1, std::int32_t size1, const std::byte* buffer2,
                             std::int32_t size2, std::uint8_t type1, std::uint8_t type2, bool isNull1,
                             bool isNull2, std::int32_t length, bool caseInsensitive);
int CompareValueBuffersAsInt(const std::byte* buffer1, const std::byte* buffer2, std::uint8_t type1,
                             std::uint8_t type2, bool isNull1, bool isNull2, std::int32_t length,
                             bool caseInsensitive, std::uint32_t locale = 0);


// The number an integer-coded value (integers, DATE, TIME; a LOGICAL as 0 or
// 1) orders by, from size bytes of its memory form: two values of one such
// type compare as these numbers do under the rules above. False for any
// other type and for fewer bytes than the type holds. Inline: searches ask
// it for every row they test.
inline bool IntegerOrderKey(std::uint8_t type, const std::byte* bytes, std::int32_t size,
                            std::int64_t& key) noexcept {
  std::int32_t width = 0;
  switch (type) {
    case btShortint:
    case btByte:
      width = 1;
      break;
    case btSmallint:
    case btWord:
    case btLogical:
      width = 2;
      break;
    case btInteger:
    case btCardinal:
    case btDate:
    case btTime:
      width = 4;
      break;
    case btLargeint:
      width = 8;
      break;
    default:
      return false;
  }
  if (bytes == nullptr || size < width) return false;
  key = LoadIntegerValue(type, bytes);
  if (type == btLogical) key = key != 0;
  return true;
}

// Whether two 8-bit texts (CHAR, STRING; up to their terminator, at most
// size bytes, size < 1 meaning to the terminator) are equal under the
// collation, when their bytes tell: both all ASCII, where the collation's
// equality is byte equality, or ASCII letters equal whatever their case when
// case is ignored. 1 equal, 0 not equal, -1 when the collation must decide.
int AsciiTextsEqual(const std::byte* a, std::int32_t sizeA, const std::byte* b, std::int32_t sizeB,
                    bool caseInsensitive) noexcept;

// CompareValueBuffers' code (0, 1, 2) of two such numbers.
constexpr int OrderCode(std::int64_t a, std::int64_t b) noexcept {
  return a < b ? 1 : (b < a ? 2 : 0);
}

}  // namespace vsx
