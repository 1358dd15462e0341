// platform/unicode_tables.h
// Generated character data behind the collation and the case mapping
// (platform/collation.h); the data lives in unicode_tables.cpp, written by
// unicode_tables_gen.py. Covers the Basic Multilingual Plane only: a
// surrogate code unit sorts as a letter by its own value and has no case.
// Internal to platform/: other layers use collation.h.
// Threads: constant data.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::unicode {

// Primary groups, in sort order. Combining marks fold into the character
// before them and carry only an accent weight.
enum Group : std::uint8_t { kControl = 0, kSymbol = 1, kDigit = 2, kLetter = 3, kCombining = 4 };

struct CategoryRun {
  std::uint16_t start;  // first code unit of the run; the run lasts until the next one
  std::uint8_t group;
};

struct CasePair {
  std::uint16_t from;
  std::uint16_t to;
};

// A character that sorts as one to three base letters (more than one: a
// ligature such as "ae"), with up to three accents on the first one.
struct Decomposition {
  std::uint16_t code;
  std::uint16_t base[3];  // 0 = unused
  std::uint16_t mark[3];  // combining marks in order; 0 = unused
  // 0 the usual spelling; 1 another form of the letter (long s, final sigma,
  // Kelvin sign), told apart at the case level; 2 another spelling
  // (ß, æ, ligatures, superscripts, fractions...), told apart at the accent level.
  std::uint8_t variant;
};

extern const char* const kUnicodeVersion;
extern const CategoryRun kCategoryRuns[];
extern const std::size_t kCategoryRunCount;
extern const CasePair kUpperPairs[];
extern const std::size_t kUpperPairCount;
extern const CasePair kLowerPairs[];
extern const std::size_t kLowerPairCount;
extern const Decomposition kDecompositions[];
extern const std::size_t kDecompositionCount;

}  // namespace platform::unicode
