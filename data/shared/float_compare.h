// data/shared/float_compare.h
// Comparisons of real numbers (durations in days, completion) with a
// tolerance of 0.001.
#pragma once

#include <cmath>

namespace zelvane {

inline constexpr double kFloatTolerance = 0.001;

inline bool FloatEqual(double a, double b) {
  return std::fabs(a - b) < kFloatTolerance;
}
inline bool FloatLess(double a, double b) {
  return a < b - kFloatTolerance;
}
inline bool FloatGreater(double a, double b) {
  return a > b + kFloatTolerance;
}
inline bool FloatLessOrEqual(double a, double b) {
  return FloatLess(a, b) || FloatEqual(a, b);
}
inline bool FloatGreaterOrEqual(double a, double b) {
  return FloatGreater(a, b) || FloatEqual(a, b);
}

}  // namespace zelvane
