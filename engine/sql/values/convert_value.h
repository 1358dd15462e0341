// engine/sql/values/convert_value.h
// ConvertValue: one value buffer of a base type into a new buffer of another,
// by the engine's conversion matrix (what CAST, mixed-type arithmetic and
// comparison do).
//
// Arguments
//   data        the source value bytes in their memory form (value_bytes.h)
//   size        the source size in bytes, or below 1 when unknown. A MEMO
//               source converted to CHAR or STRING with a size takes exactly
//               size bytes; every other text source is read up to its
//               terminator, and never past a given size.
//   sourceType, targetType  base types 1-24
// Never converted: sources BLOB, BYTES, VARBYTES; targets MEMO, WIDEMEMO,
// BYTES, VARBYTES; LOGICAL to date types or CURRENCY; CURRENCY to date types.
// Texts: numbers parse with '.' (floats) or the format settings' decimal
// separator (CURRENCY); dates and times by digit groups first (8-bit sources),
// then by the format settings; wide text converts to Windows-1252 only where a
// number or date is read from it, and 8-bit text widens character by character.
// The empty date (day -2147483648) converts to an empty text and to false.
//
// Errors: 30052 "Cannot cast from '%s' to '%s'" for a pair without a rule;
// 30051 with the same text when the conversion itself fails (an unreadable
// text, a float too large for its target). An EVSXException from below (a
// failed allocation) passes unchanged.
// Ownership: ConvertValue returns a block of EngineMemoryManager() that the
// caller frees; ConvertValueInto fills a caller-owned TVSXValueBytes.
// Threads: reads the process-wide format settings once per call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/sql/values/value_bytes.h"

namespace vsx {

void ConvertValueInto(const std::byte* data, std::int32_t size, std::uint8_t sourceType,
                      std::uint8_t targetType, TVSXValueBytes& out);
std::byte* ConvertValue(const std::byte* data, std::int32_t size, std::uint8_t sourceType,
                        std::uint8_t targetType, std::int32_t& newSize);
std::byte* ConvertValueData(const std::byte* data, std::int32_t size, std::uint8_t sourceType,
                            std::uint8_t targetType);

}  // namespace vsx
