// tests/platform/collation_test_util.h
// Helpers of the whole-BMP collation tests: one-unit texts, sorting code units
// with CollateW, and readable fault lists.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/collation.h"

namespace platform::collation_test {

inline std::string Hex(char16_t c) {
  char text[8];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

// The count and the first few of a list of faults.
inline std::string Listed(const std::vector<std::string>& faults) {
  std::string text = std::to_string(faults.size()) + ":";
  for (std::size_t i = 0; i < faults.size() && i < 10; ++i) text += "\n  " + faults[i];
  return text;
}

// Every code unit as a one-unit text.
inline std::u16string_view Unit(char16_t c) {
  static const std::u16string units = [] {
    std::u16string all(65536, u'\0');
    for (std::size_t u = 0; u < all.size(); ++u) all[u] = static_cast<char16_t>(u);
    return all;
  }();
  return std::u16string_view(units).substr(c, 1);
}

inline int Sign(int value) {
  return (value > 0) - (value < 0);
}

inline void SortUnits(std::vector<char16_t>& units, bool ignoreCase) {
  std::sort(units.begin(), units.end(),
            [&](char16_t a, char16_t b) { return CollateW(Unit(a), Unit(b), ignoreCase) < 0; });
}

}  // namespace platform::collation_test
