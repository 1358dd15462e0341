// engine/sql/values/decimal_rounding.h
// Rounding a number to a count of decimal digits by one of nine modes (the
// SQL function ROUND), with a tolerance for base-2 representation error.
//
// Most decimal fractions are not exact in binary (2.675 is stored a little
// below 2.675), so before the integer step the scaled value y moves by the
// largest error its representation can carry, e = |Value| * MaxRelErr * scale,
// in the direction the mode asks for. Decimal ties and decimal integers in
// their written form are then treated as such. With m = |y| ("sign restored":
// negated afterwards when Value < 0):
//   0 none      Value unchanged
//   1 HALFEVEN  r1 = round(y - e); r1 odd ? round(y + e) : r1
//   2 HALFPOS   round(y + e)          3 HALFNEG  round(y - e)
//   4 HALFDOWN  round(m - e), sign restored     5 HALFUP  round(m + e), sign restored
//   6 RNDNEG    round(y + e - 0.5)    7 RNDPOS   round(y - e + 0.5)
//   8 RNDDOWN   round(m + e - 0.5), sign restored
//   9 RNDUP     round(m - e + 0.5), sign restored
//   other       round(y)
// round() is to the nearest integer, ties to even. Digits < 0 rounds to tens,
// hundreds...; scale = 10^|Digits| in extended precision.
// Values with no digits left to round at that scale (|y| of 2^63 or more, or
// a scale beyond the extended range) come back unchanged, and a NaN or an
// infinity is returned as it is.
// Threads: pure functions.
#pragma once

#include <cstdint>

namespace vsx {

enum TRoundingMode : std::uint8_t {
  rmNone = 0,
  rmHalfEven = 1,
  rmHalfPos = 2,
  rmHalfNeg = 3,
  rmHalfDown = 4,
  rmHalfUp = 5,
  rmRndNeg = 6,
  rmRndPos = 7,
  rmRndDown = 8,
  rmRndUp = 9,
};

// The relative tolerance for double values: about 2.47 times the spacing of
// doubles at 1.0.
inline constexpr double kDoubleRoundingTolerance = 5.481726184209375e-16;

long double RoundDecimal(std::int32_t digits, std::uint8_t mode, long double value,
                         double maxRelErr) noexcept;
long double RoundToDecimalDigits(std::int32_t digits, std::uint8_t mode, double value) noexcept;
bool IsNaNOrInfinite(long double value) noexcept;

}  // namespace vsx
