// engine/storage/base/extended_float.cpp
#include "engine/storage/base/extended_float.h"

#include <cmath>
#include <cstdint>

#include "engine/storage/base/byte_codec.h"

namespace vsx {
namespace {

constexpr int kBias = 16383;
constexpr std::uint64_t kIntegerBit = 0x8000000000000000ull;

}  // namespace

void StoreExtended(std::byte* at, long double value) noexcept {
  std::uint16_t signBit = std::signbit(value) ? 0x8000 : 0;
  std::uint64_t significand = 0;
  int exponent = 0;
  if (std::isnan(value)) {
    significand = 0xC000000000000000ull;  // the quiet NaN
    exponent = 0x7FFF;
  } else if (std::isinf(value)) {
    significand = kIntegerBit;
    exponent = 0x7FFF;
  } else if (value != 0) {
    int binaryExponent;
    // value = m * 2^binaryExponent, 0.5 <= m < 1; m * 2^64 is a 64-bit integer with bit 63 set.
    const long double m = std::frexp(std::fabs(value), &binaryExponent);
    exponent = binaryExponent - 1 + kBias;
    long double scaled = std::ldexp(m, 64);
    if (exponent <= 0) {
      // Denormal: the integer bit is clear and the exponent field is 0.
      scaled = std::ldexp(scaled, exponent - 1);
      exponent = 0;
    }
    significand = scaled >= 18446744073709551615.0L ? ~0ull : static_cast<std::uint64_t>(scaled);
  }
  codec::StoreU64LE(at, significand);
  codec::StoreU16LE(at + 8, static_cast<std::uint16_t>(signBit | exponent));
}

long double LoadExtended(const std::byte* at) noexcept {
  const std::uint64_t significand = codec::LoadU64LE(at);
  const std::uint16_t top = codec::LoadU16LE(at + 8);
  const bool negative = (top & 0x8000) != 0;
  const int exponent = top & 0x7FFF;
  long double value;
  if (exponent == 0x7FFF) {
    value = (significand << 1) == 0 ? HUGE_VALL : std::nanl("");
  } else {
    const int scale = (exponent == 0 ? 1 : exponent) - kBias - 63;
    value = std::ldexp(static_cast<long double>(significand), scale);
  }
  return negative ? -value : value;
}

}  // namespace vsx
