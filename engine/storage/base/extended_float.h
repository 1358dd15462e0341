// engine/storage/base/extended_float.h
// The 10-byte EXTENDED value (base type 14) in the x87 80-bit format, read
// and written field by field, so the stored form is the same whatever the
// compiler's long double is:
//   bytes 0-7  64-bit significand, explicit integer bit (bit 63), little-endian
//   bytes 8-9  bit 15 sign, bits 0-14 exponent biased by 16383, little-endian
// Exponent 0x7FFF is an infinity (significand 0x8000000000000000) or a NaN.
// Where long double is narrower than 80 bits, Load rounds to it (values out of
// its range become infinities or zeros); on x86-64 Linux both directions are exact.
// Both take a value buffer the caller has bounded to kExtendedSize bytes or
// more (a record field, a value buffer); a stored form from a file or stream
// is bounded when it is read (see TVSXVariant::LoadFromStream).
// Threads: pure functions.
#pragma once

#include <cstddef>

namespace vsx {

inline constexpr std::size_t kExtendedSize = 10;

void StoreExtended(std::byte* at, long double value) noexcept;
long double LoadExtended(const std::byte* at) noexcept;

}  // namespace vsx
