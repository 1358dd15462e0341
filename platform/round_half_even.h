// platform/round_half_even.h
// RoundHalfEven: x rounded to the nearest integer, ties to the even one
// (2.5 -> 2, 3.5 -> 4, -2.5 -> -2), whatever the floating-point rounding mode
// is, so values derived from it (currency units, the milliseconds of a time,
// SQL ROUND) are the same on every machine and in every thread.
//
//  * Exact: floor and the fraction x - floor(x) are exact in binary, so no
//    tie is invented or lost; a double rounds as its long double would.
//  * Integers (every double from 2^52 and every long double from 2^63 on),
//    infinities and NaN come back as they are.
// Threads: pure function.
#pragma once

#include <cmath>
#include <concepts>

namespace platform {

template <std::floating_point T>
T RoundHalfEven(T x) noexcept {
  const T lower = std::floor(x);
  const T fraction = x - lower;
  if (fraction < T(0.5)) return lower;
  if (fraction > T(0.5)) return lower + T(1);
  return std::fmod(lower, T(2)) == T(0) ? lower : lower + T(1);
}

}  // namespace platform
