// platform/collation_weights.cpp
#include "platform/collation_weights.h"

#include <algorithm>
#include <cassert>
#include <tuple>
#include <utility>

#include "platform/code_page.h"
#include "platform/unicode_tables.h"

namespace platform::collation {
namespace {

// The levels that ignoring case still looks at, before upperRank.
struct LetterKey {
  // The defaulted comparison goes through the members in declaration order, so the three primaries
  // decide before the secondary.
  std::uint32_t primary[3];
  std::uint32_t secondary;
  auto operator<=>(const LetterKey&) const = default;
};

// For an expansion, Weights::primary is an index into expansions and not a weight, so it has to be
// followed before anything is compared. A single element leaves the other two primaries at zero.
LetterKey KeyOf(const CollationTables& t, char16_t c) {
  const Weights& w = t.wide[c];
  if (w.kind != kExpansion) return {{w.primary, 0, 0}, w.secondary};
  const Expansion& x = t.expansions[w.primary];
  return {{x.primary[0], x.primary[1], x.primary[2]}, x.secondary};
}

// Holds one tertiary weight per element, with zeros after the last, so singles and expansions can
// be compared with each other.
std::array<std::uint8_t, 3> TertiaryOf(const CollationTables& t, char16_t c) {
  const Weights& w = t.wide[c];
  if (w.kind != kExpansion) return {w.tertiary, 0, 0};
  const Expansion& x = t.expansions[w.primary];
  return {x.tertiary[0], x.tertiary[1], x.tertiary[2]};
}

// The ranks live on a character's first element.
std::uint8_t& UpperRankOf(CollationTables& t, char16_t c) {
  // Returns a reference because SeparateTies both writes the rank and reads it back. For an
  // expansion, the upperRank in wide itself stays 0.
  Weights& w = t.wide[c];
  return w.kind == kExpansion ? t.expansions[w.primary].upperRank : w.upperRank;
}
std::uint8_t& TwinRankOf(CollationTables& t, char16_t c) {
  Weights& w = t.wide[c];
  return w.kind == kExpansion ? t.expansions[w.primary].twinRank : w.twinRank;
}

// Lower, title, upper case: a letter with both mappings is a title-case letter.
int LetterCase(const CollationTables& t, char16_t c) {
  // A character without a lower-case mapping counts as 0, digits and signs included. U+01C5 maps
  // both ways and gives 1; U+01C4 maps only to lower case and gives 2.
  return t.lower[c] == c ? 0 : (t.upper[c] != c ? 1 : 2);
}

// Gives each group of characters with equal keys its upperRank and twinRank
// weights (collation_weights.h).
void SeparateTies(CollationTables& t) {
  std::vector<LetterKey> keys(65536);
  std::vector<char16_t> units;
  for (std::size_t c = 0; c < 65536; ++c) {
    // Combining marks have primaries of their own and need no ranks, so theirs stay 0.
    if (t.wide[c].kind == kCombining) continue;
    keys[c] = KeyOf(t, static_cast<char16_t>(c));
    units.push_back(static_cast<char16_t>(c));
  }
  // Sorting brings units with equal keys next to each other, so one pass can find each group.
  std::stable_sort(units.begin(), units.end(), [&](char16_t a, char16_t b) { return keys[a] < keys[b]; });

  using UpperForm = std::pair<std::array<std::uint8_t, 3>, char16_t>;
  std::vector<UpperForm> uppers;
  std::vector<char16_t> group;
  for (std::size_t begin = 0, end; begin < units.size(); begin = end) {
    end = begin + 1;
    while (end < units.size() && keys[units[end]] == keys[units[begin]]) ++end;
    // A character alone with its key keeps the zero ranks the constructor gave it.
    if (end - begin == 1) continue;
    group.assign(units.begin() + static_cast<std::ptrdiff_t>(begin),
                 units.begin() + static_cast<std::ptrdiff_t>(end));

    // Tertiary comes before code, so a plain form ranks before a marked one. "e" and "E" share the
    // upper form "E" and so one rank, while "²" and "₂" are their own upper forms and get
    // different ranks.
    auto upperForm = [&](char16_t c) { return UpperForm(TertiaryOf(t, t.upper[c]), t.upper[c]); };
    uppers.clear();
    for (char16_t c : group) uppers.push_back(upperForm(c));
    std::sort(uppers.begin(), uppers.end());
    uppers.erase(std::unique(uppers.begin(), uppers.end()), uppers.end());
    assert(uppers.size() <= 256);
    for (char16_t c : group) {
      // The search finds an exact match, because each member's form was put into uppers above.
      const auto found = std::lower_bound(uppers.begin(), uppers.end(), upperForm(c));
      UpperRankOf(t, c) = static_cast<std::uint8_t>(found - uppers.begin());
    }

    // Reads upperRank, so it may be used only after the loop above has set it for the whole group.
    // The code at the end keeps two members from tying.
    auto twinKey = [&](char16_t c) {
      return std::tuple(UpperRankOf(t, c), TertiaryOf(t, c), LetterCase(t, c), c);
    };
    std::sort(group.begin(), group.end(), [&](char16_t a, char16_t b) { return twinKey(a) < twinKey(b); });
    std::uint8_t rank = 0;
    for (std::size_t i = 1; i < group.size(); ++i) {
      const bool twins = UpperRankOf(t, group[i]) == UpperRankOf(t, group[i - 1]) &&
                         TertiaryOf(t, group[i]) == TertiaryOf(t, group[i - 1]);
      // Counts up within a run of twins and restarts at 0 where upperRank or tertiary changes:
      // three twins get 0, 1 and 2. The group's first member keeps its 0.
      rank = twins ? static_cast<std::uint8_t>(rank + 1) : 0;
      TwinRankOf(t, group[i]) = rank;
    }
  }
}

}  // namespace

// U+0300 gives 1, U+0301 gives 2 and U+036F gives 112; other marks share 113 to 126. The result is
// never 0, which means no accent, and fits in 7 bits.
std::uint16_t MarkIndex(std::uint16_t mark) noexcept {
  if (mark >= 0x300 && mark <= 0x36F) return static_cast<std::uint16_t>(mark - 0x2FF);
  return static_cast<std::uint16_t>(113 + mark % 14);
}

CollationTables::CollationTables() {
  std::vector<std::uint8_t> group(65536);
  for (std::size_t r = 0; r < unicode::kCategoryRunCount; ++r) {
    // A run ends where the next one starts; the last reaches the end of the BMP.
    const std::size_t end = r + 1 < unicode::kCategoryRunCount ? unicode::kCategoryRuns[r + 1].start : 65536;
    for (std::size_t c = unicode::kCategoryRuns[r].start; c < end; ++c)
      group[c] = unicode::kCategoryRuns[r].group;
  }
  // Case maps start as identity and are then overwritten by the pairs. They and group must be
  // complete before primaryOf and caseBit are used.
  for (std::size_t c = 0; c < 65536; ++c) upper[c] = lower[c] = static_cast<char16_t>(c);
  for (std::size_t i = 0; i < unicode::kUpperPairCount; ++i)
    upper[unicode::kUpperPairs[i].from] = unicode::kUpperPairs[i].to;
  for (std::size_t i = 0; i < unicode::kLowerPairCount; ++i)
    lower[unicode::kLowerPairs[i].from] = unicode::kLowerPairs[i].to;

  // The group sits in the high half, so it decides before the letter does. "A" and "a" both fold
  // to 0x61 and get the same primary.
  auto primaryOf = [&](char16_t base) {
    const char16_t folded = lower[base];
    return (static_cast<std::uint32_t>(group[folded]) << 16) | folded;
  };
  auto caseBit = [&](char16_t c) { return static_cast<std::uint8_t>(lower[c] != c ? kUpperBit : 0); };

  // Gives each unit weights from its own code first; the decompositions below replace those that
  // stand for other letters.
  for (std::size_t c = 0; c < 65536; ++c) {
    const auto unit = static_cast<char16_t>(c);
    if (group[c] == unicode::kCombining) {
      wide[c] = {primaryOf(unit), MarkIndex(unit), 0, kCombining, 0, 0};
    } else {
      wide[c] = {primaryOf(unit), 0, caseBit(unit), kSingle, 0, 0};
    }
  }
  for (std::size_t i = 0; i < unicode::kDecompositionCount; ++i) {
    const unicode::Decomposition& d = unicode::kDecompositions[i];
    std::uint32_t secondary = 0;
    // The first mark takes the higher 7 bits: U+0302 then U+0301 gives 3 * 128 + 2 = 386. The
    // largest value, 126 * 128 + 126 = 16254, stays below kSpellingBit (16384).
    for (int m = 0; m < 2 && d.mark[m] != 0; ++m) secondary = secondary * 128 + MarkIndex(d.mark[m]);
    const std::uint8_t form = d.variant == 1 ? kFormBit : 0;
    if (d.variant == 2) secondary |= kSpellingBit;
    if (d.base[1] == 0) {
      // The case comes from the composed character, whereas an expansion takes it from each of its
      // letters.
      const auto tertiary = static_cast<std::uint8_t>(caseBit(d.code) | form);
      wide[d.code] = {primaryOf(d.base[0]), static_cast<std::uint16_t>(secondary), tertiary, kSingle, 0, 0};
      continue;
    }
    Expansion x{};
    x.secondary = static_cast<std::uint16_t>(secondary);
    for (int k = 0; k < 3 && d.base[k] != 0; ++k) {
      x.primary[k] = primaryOf(d.base[k]);
      x.tertiary[k] = static_cast<std::uint8_t>(caseBit(d.base[k]) | form);
      x.count = static_cast<std::uint8_t>(k + 1);
    }
    // The index is the size before push_back, so these two statements must keep their order.
    wide[d.code] = {static_cast<std::uint32_t>(expansions.size()), 0, 0, kExpansion, 0, 0};
    expansions.push_back(x);
  }
  // Must run after the last change to wide and before narrow copies the ranks.
  SeparateTies(*this);

  for (std::size_t b = 0; b < 256; ++b) {
    const char16_t unit = Cp1252ToChar16(static_cast<char>(b));
    narrow[b] = wide[unit];
    const char16_t up = upper[unit];
    const char16_t down = lower[unit];
    // "ÿ" (0xFF) has its upper case at 0x9F, while "µ" maps to a Greek letter without a byte and
    // stays.
    ansiUpper[b] = IsCp1252Char(up) ? Char16ToCp1252(up) : static_cast<char>(b);
    ansiLower[b] = IsCp1252Char(down) ? Char16ToCp1252(down) : static_cast<char>(b);
  }
}

const CollationTables& GetCollationTables() {
  static const CollationTables tables;
  return tables;
}

}  // namespace platform::collation
