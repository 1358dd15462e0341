// engine/sql/values/decimal_rounding.cpp
#include "engine/sql/values/decimal_rounding.h"

#include <cmath>
#include <cstdlib>

#include "platform/round_half_even.h"

namespace vsx {
namespace {

using platform::RoundHalfEven;

bool IsOdd(long double integer) noexcept {
  return std::fmod(integer, 2.0L) != 0.0L;
}

// Above this every extended value is an integer already.
constexpr long double kNoFraction = 9223372036854775808.0L;  // 2^63

}  // namespace

bool IsNaNOrInfinite(long double value) noexcept {
  return !std::isfinite(value);
}

long double RoundDecimal(std::int32_t digits, std::uint8_t mode, long double value,
                         double maxRelErr) noexcept {
  if (IsNaNOrInfinite(value) || mode == rmNone) return value;
  // Repeated multiplication, as the scale of a decimal count; it stops once the
  // scale leaves the extended range, so a huge count cannot loop for long.
  const std::int64_t count = std::llabs(static_cast<std::int64_t>(digits));
  long double scale = 1.0L;
  for (std::int64_t i = 0; i < count && std::isfinite(scale); ++i) scale *= 10.0L;
  const long double tolerance = std::fabs(value) * maxRelErr;
  long double y;
  long double e;
  if (digits >= 0) {
    y = value * scale;
    e = tolerance * scale;
  } else {
    y = value / scale;
    e = tolerance / scale;
  }
  if (!std::isfinite(y) || std::fabs(y) >= kNoFraction) return value;
  const long double m = std::fabs(y);
  long double r;
  bool signRestored = false;
  switch (mode) {
    case rmHalfEven: {
      const long double r1 = RoundHalfEven(y - e);
      r = IsOdd(r1) ? RoundHalfEven(y + e) : r1;
      break;
    }
    case rmHalfPos:
      r = RoundHalfEven(y + e);
      break;
    case rmHalfNeg:
      r = RoundHalfEven(y - e);
      break;
    case rmHalfDown:
      r = RoundHalfEven(m - e);
      signRestored = true;
      break;
    case rmHalfUp:
      r = RoundHalfEven(m + e);
      signRestored = true;
      break;
    case rmRndNeg:
      r = RoundHalfEven(y + e - 0.5L);
      break;
    case rmRndPos:
      r = RoundHalfEven(y - e + 0.5L);
      break;
    case rmRndDown:
      r = RoundHalfEven(m + e - 0.5L);
      signRestored = true;
      break;
    case rmRndUp:
      r = RoundHalfEven(m - e + 0.5L);
      signRestored = true;
      break;
    default:
      r = RoundHalfEven(y);
      break;
  }
  // A zero stays zero even when the scale left the range (0 * infinity is no number).
  long double result = digits >= 0 ? r / scale : (r == 0 ? 0.0L : r * scale);
  if (signRestored && value < 0) result = -result;
  return result;
}

long double RoundToDecimalDigits(std::int32_t digits, std::uint8_t mode, double value) noexcept {
  return RoundDecimal(digits, mode, value, kDoubleRoundingTolerance);
}

}  // namespace vsx
