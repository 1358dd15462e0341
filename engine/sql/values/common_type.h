// engine/sql/values/common_type.h
// The type two operands are brought to before an operation or a comparison.
//
// CommonBaseType(Type1, Type2, ForComparison): base type 1-24, or 0 when the
// two cannot be combined (any operand 0, 18 BLOB, 23 BYTES, 24 VARBYTES).
// The rule is deliberately not symmetric: SHORTINT or SMALLINT first with
// WORD or CARDINAL second gives the unsigned type, the reverse order INTEGER
// or LARGEINT; CURRENCY first with a float gives the float, a float first with
// CURRENCY gives CURRENCY. A string with a date type is the string in an
// operation and the date type in a comparison.
// CommonAdvancedType: the same on advanced types; AdvType1 when its base type
// is the result, else AdvType2 when its base type is, else the first advanced
// type of the type table with that base type.
// Threads: pure functions.
#pragma once

#include <cstdint>

namespace vsx {

std::uint8_t CommonBaseType(std::uint8_t type1, std::uint8_t type2, bool forComparison) noexcept;
std::uint8_t CommonAdvancedType(std::uint8_t advType1, std::uint8_t advType2, bool forComparison) noexcept;

}  // namespace vsx
