// engine/sql/exec/integer_keys.h
// The integer column types a join's and a grouping's keys are read and
// compared as plain 64-bit values for:
//  * IsIntegerAdvancedType: a column's type (counters included). Such values
//    compare as their 64-bit values, so equal keys have equal bytes (other
//    types may compare equal with different bytes: texts by collation,
//    floats as 0.0 and -0.0), and an index orders them as they compare.
//  * IsPlainIntegerBaseType: the base types whose memory form
//    LoadIntegerValue (value_bytes.h) reads; within one column, other bytes
//    are another value.
// Threads: any.
#pragma once

#include <cstdint>

#include "engine/storage/base/sql_types.h"

namespace vsx {

inline bool IsIntegerAdvancedType(std::uint8_t type) noexcept {
  return type >= atShortint && type <= atAutoincCardinal;
}

inline bool IsPlainIntegerBaseType(std::uint8_t type) noexcept {
  return type == btShortint || type == btByte || type == btSmallint || type == btWord || type == btInteger ||
         type == btCardinal || type == btLargeint;
}

}  // namespace vsx
