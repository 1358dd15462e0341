// platform/collation_weights.h
// The weight and case tables behind platform/collation.h, built once from the
// generated character data (unicode_tables.h). Internal to platform/.
//
// Every code unit becomes collation elements with five weights. Case-
// sensitive comparison looks at primary, secondary, tertiary, upperRank and
// twinRank in turn, each over the whole text; ignoring case, at primary,
// secondary and upperRank only (collation.h says how they read).
//  primary    group and lower-cased base letter;
//  secondary  accents (two marks at most, 7 bits each) plus kSpellingBit;
//  tertiary   kUpperBit, kFormBit;
//  upperRank  the rank of the character's simple upper-case form among the
//             distinct upper-case forms of everything with the same primary
//             and secondary weights (by tertiary, then code), so that ignoring
//             case equates exactly the characters with one upper case;
//  twinRank   the rank among characters that still agree on every level, by
//             lower, title, upper case, then code (U+01C5 between U+01C6 and
//             U+01C4; the tall and the three-legged Cyrillic te).
// The last two only split what would otherwise compare equal: every text
// that sorted before another without them still does.
// Invariants (checked over the whole BMP by tests/platform/collation_bmp_test.cpp)
//  1. Two different code units never have equal weights on all five levels
//     (combining marks have primaries of their own).
//  2. Two code units that are not combining marks have equal primary,
//     secondary and upperRank weights exactly when their simple upper-case
//     mappings are the same.
//  3. A letter's usual form has both ranks 0, so a precomposed letter keeps
//     comparing equal to its base letter followed by combining marks.
// Threads: GetCollationTables() builds the tables on first use (thread-safe);
// they are read-only afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace platform::collation {

// How one code unit becomes collation elements.
enum Kind : std::uint8_t { kSingle = 0, kCombining = 1, kExpansion = 2 };

inline constexpr std::uint16_t kSpellingBit = 0x4000;  // another spelling (ß, superscripts...)
inline constexpr std::uint8_t kUpperBit = 1;
inline constexpr std::uint8_t kFormBit = 2;  // another form of the letter (long s, Kelvin sign...)

struct Weights {
  std::uint32_t primary;  // kExpansion: index into CollationTables::expansions
  std::uint16_t secondary;
  std::uint8_t tertiary;
  std::uint8_t kind;
  std::uint8_t upperRank;
  std::uint8_t twinRank;
};

// A character that sorts as two or three letters (a ligature such as "ae");
// its accents, other spelling and ranks ride on the first element.
struct Expansion {
  std::uint32_t primary[3];
  std::uint8_t tertiary[3];
  std::uint16_t secondary;
  std::uint8_t upperRank;
  std::uint8_t twinRank;
  std::uint8_t count;
};

struct CollationTables {
  std::array<Weights, 65536> wide{};
  std::array<Weights, 256> narrow{};  // Windows-1252 bytes: the weights of their UTF-16 form
  std::vector<Expansion> expansions;
  std::array<char16_t, 65536> upper{};  // simple case mappings; unmapped units map to themselves
  std::array<char16_t, 65536> lower{};
  std::array<char, 256> ansiUpper{};  // Windows-1252; a byte whose mapping has no byte stays
  std::array<char, 256> ansiLower{};

  CollationTables();
};

const CollationTables& GetCollationTables();

// The weight a combining mark adds to the accent of the character before it.
std::uint16_t MarkIndex(std::uint16_t mark) noexcept;

}  // namespace platform::collation
