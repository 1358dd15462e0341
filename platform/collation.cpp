// platform/collation.cpp
#include "platform/collation.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/code_page.h"
#include "platform/unicode_tables.h"

namespace platform {
namespace {

using unicode::Group;

// How one code unit becomes collation elements.
enum Kind : std::uint8_t { kSingle = 0, kCombining = 1, kExpansion = 2 };

struct Weights {
  std::uint32_t primary;    // kExpansion: index into Tables::expansions
  std::uint16_t secondary;  // accents, two marks at most (7 bits each), plus kSpellingBit
  std::uint8_t tertiary;    // kUpperBit, kFormBit
  std::uint8_t kind;
};

struct Expansion {
  std::uint32_t primary[3];
  std::uint8_t tertiary[3];
  std::uint16_t secondary;  // on the first element
  std::uint8_t count;
};

struct Element {
  std::uint32_t primary;
  std::uint32_t secondary;
  std::uint8_t tertiary;
};

constexpr std::uint8_t kUpperBit = 1;
constexpr std::uint8_t kFormBit = 2;
constexpr std::uint16_t kSpellingBit = 0x4000;

std::uint16_t MarkIndex(std::uint16_t mark) noexcept {
  if (mark == 0xFFFF) return 127;
  if (mark >= 0x300 && mark <= 0x36F) return static_cast<std::uint16_t>(mark - 0x2FF);
  return static_cast<std::uint16_t>(113 + mark % 14);
}

// Appends one more accent; after four the accent stays as it is.
std::uint32_t FoldMark(std::uint32_t secondary, std::uint32_t mark) noexcept {
  return secondary >= (1u << 21) ? secondary : secondary * 128 + mark;
}

struct Tables {
  std::array<Weights, 65536> wide{};
  std::array<Weights, 256> narrow{};
  std::vector<Expansion> expansions;
  std::array<char16_t, 65536> upper{};
  std::array<char16_t, 65536> lower{};
  std::array<char, 256> ansiUpper{};
  std::array<char, 256> ansiLower{};
  std::array<std::uint8_t, 256> narrowNoCaseKey{};

  Tables();
};

const Tables& GetTables() {
  static const Tables tables;
  return tables;
}

template <class Unit>
struct UnitTraits;

template <>
struct UnitTraits<char> {
  static std::size_t Index(char c) noexcept { return static_cast<unsigned char>(c); }
  static const Weights* Table(const Tables& t) noexcept { return t.narrow.data(); }
  static constexpr bool kHasCombining = false;
};

template <>
struct UnitTraits<char16_t> {
  static std::size_t Index(char16_t c) noexcept { return c; }
  static const Weights* Table(const Tables& t) noexcept { return t.wide.data(); }
  static constexpr bool kHasCombining = true;
};

// Produces the collation elements of one text, left to right.
template <class Unit>
class ElementReader {
 public:
  ElementReader(const Tables& tables, const Unit* begin, const Unit* end) noexcept
      : m_table(UnitTraits<Unit>::Table(tables)),
        m_expansions(tables.expansions.data()),
        m_pos(begin),
        m_end(end) {}

  bool Next(Element& e) noexcept {
    if (m_pending != nullptr) {
      e = {m_pending->primary[m_pendingIndex], 0, m_pending->tertiary[m_pendingIndex]};
      if (++m_pendingIndex == m_pending->count) m_pending = nullptr;
      return true;
    }
    if (m_pos == m_end) return false;
    const Weights& w = m_table[UnitTraits<Unit>::Index(*m_pos++)];
    if (w.kind == kExpansion) {
      const Expansion& x = m_expansions[w.primary];
      e = {x.primary[0], x.secondary, x.tertiary[0]};
      if (x.count > 1) {
        m_pending = &x;
        m_pendingIndex = 1;
      }
      return true;
    }
    e = {w.primary, w.secondary, w.tertiary};
    if constexpr (UnitTraits<Unit>::kHasCombining) {
      while (m_pos != m_end) {
        const Weights& mark = m_table[UnitTraits<Unit>::Index(*m_pos)];
        if (mark.kind != kCombining) break;
        e.secondary = FoldMark(e.secondary, mark.secondary);
        ++m_pos;
      }
    }
    return true;
  }

 private:
  const Weights* m_table;
  const Expansion* m_expansions;
  const Unit* m_pos;
  const Unit* m_end;
  const Expansion* m_pending = nullptr;
  int m_pendingIndex = 0;
};

// All three levels in one pass: while the primaries agree the two element
// streams stay aligned, so the first accent and case differences seen on the
// way are exactly what separate level passes would find.
template <class Unit>
int CompareElements(const Tables& t, const Unit* a, const Unit* aEnd, const Unit* b, const Unit* bEnd,
                    bool ignoreCase) noexcept {
  ElementReader<Unit> ra(t, a, aEnd);
  ElementReader<Unit> rb(t, b, bEnd);
  Element ea{};
  Element eb{};
  int accent = 0;
  int letterCase = 0;
  for (;;) {
    const bool hasA = ra.Next(ea);
    const bool hasB = rb.Next(eb);
    if (!hasA || !hasB) {
      if (hasA != hasB) return hasA ? 1 : -1;
      break;
    }
    if (ea.primary != eb.primary) return ea.primary < eb.primary ? -1 : 1;
    if (accent == 0 && ea.secondary != eb.secondary) accent = ea.secondary < eb.secondary ? -1 : 1;
    if (letterCase == 0 && ea.tertiary != eb.tertiary) letterCase = ea.tertiary < eb.tertiary ? -1 : 1;
  }
  if (accent != 0) return accent;
  return ignoreCase ? 0 : letterCase;
}

template <class Unit>
int CompareUnits(const Tables& t, const Unit* a, std::size_t na, const Unit* b, std::size_t nb,
                 bool ignoreCase) noexcept {
  // Equal leading units give equal elements on every level, so they are skipped;
  // a combining mark after the common part still belongs to the character before.
  std::size_t p = 0;
  const std::size_t common = std::min(na, nb);
  while (p < common && a[p] == b[p]) ++p;
  if (p == na && p == nb) return 0;
  if constexpr (UnitTraits<Unit>::kHasCombining) {
    const Weights* table = UnitTraits<Unit>::Table(t);
    auto combiningAt = [&](const Unit* s, std::size_t n) {
      return p < n && table[UnitTraits<Unit>::Index(s[p])].kind == kCombining;
    };
    while (p > 0 && (combiningAt(a, na) || combiningAt(b, nb))) --p;
  }
  return CompareElements(t, a + p, a + na, b + p, b + nb, ignoreCase);
}

Tables::Tables() {
  std::vector<std::uint8_t> group(65536);
  for (std::size_t r = 0; r < unicode::kCategoryRunCount; ++r) {
    const std::size_t end = r + 1 < unicode::kCategoryRunCount ? unicode::kCategoryRuns[r + 1].start : 65536;
    for (std::size_t c = unicode::kCategoryRuns[r].start; c < end; ++c)
      group[c] = unicode::kCategoryRuns[r].group;
  }
  for (std::size_t c = 0; c < 65536; ++c) upper[c] = lower[c] = static_cast<char16_t>(c);
  for (std::size_t i = 0; i < unicode::kUpperPairCount; ++i)
    upper[unicode::kUpperPairs[i].from] = unicode::kUpperPairs[i].to;
  for (std::size_t i = 0; i < unicode::kLowerPairCount; ++i)
    lower[unicode::kLowerPairs[i].from] = unicode::kLowerPairs[i].to;

  auto primaryOf = [&](char16_t base) {
    const char16_t folded = lower[base];
    return (static_cast<std::uint32_t>(group[folded]) << 16) | folded;
  };
  auto caseBit = [&](char16_t c) { return static_cast<std::uint8_t>(lower[c] != c ? kUpperBit : 0); };

  for (std::size_t c = 0; c < 65536; ++c) {
    const auto unit = static_cast<char16_t>(c);
    Weights& w = wide[c];
    if (group[c] == Group::kCombining) {
      w = {primaryOf(unit), MarkIndex(unit), 0, kCombining};
    } else {
      w = {primaryOf(unit), 0, caseBit(unit), kSingle};
    }
  }
  for (std::size_t i = 0; i < unicode::kDecompositionCount; ++i) {
    const unicode::Decomposition& d = unicode::kDecompositions[i];
    std::uint32_t secondary = 0;
    for (int m = 0; m < 2 && d.mark[m] != 0; ++m) secondary = secondary * 128 + MarkIndex(d.mark[m]);
    const std::uint8_t form = d.variant == 1 ? kFormBit : 0;
    if (d.variant == 2) secondary |= kSpellingBit;
    if (d.base[1] == 0) {
      const std::uint8_t tertiary = static_cast<std::uint8_t>(caseBit(d.code) | form);
      wide[d.code] = {primaryOf(d.base[0]), static_cast<std::uint16_t>(secondary), tertiary, kSingle};
      continue;
    }
    Expansion x{};
    x.secondary = static_cast<std::uint16_t>(secondary);
    for (int k = 0; k < 3 && d.base[k] != 0; ++k) {
      x.primary[k] = primaryOf(d.base[k]);
      x.tertiary[k] = static_cast<std::uint8_t>(caseBit(d.base[k]) | form);
      x.count = static_cast<std::uint8_t>(k + 1);
    }
    wide[d.code] = {static_cast<std::uint32_t>(expansions.size()), 0, 0, kExpansion};
    expansions.push_back(x);
  }

  for (std::size_t b = 0; b < 256; ++b) {
    const char16_t unit = Cp1252ToChar16(static_cast<char>(b));
    narrow[b] = wide[unit];
    const char16_t up = upper[unit];
    const char16_t down = lower[unit];
    ansiUpper[b] = IsCp1252Char(up) ? Char16ToCp1252(up) : static_cast<char>(b);
    ansiLower[b] = IsCp1252Char(down) ? Char16ToCp1252(down) : static_cast<char>(b);
  }
  // The case-blind class of each byte: the first byte that compares equal to it.
  for (std::size_t b = 0; b < 256; ++b) {
    const char cb = static_cast<char>(b);
    narrowNoCaseKey[b] = static_cast<std::uint8_t>(b);
    for (std::size_t k = 0; k < b; ++k) {
      const char ck = static_cast<char>(k);
      if (CompareUnits(*this, &cb, 1, &ck, 1, true) == 0) {
        narrowNoCaseKey[b] = static_cast<std::uint8_t>(k);
        break;
      }
    }
  }
}

int ToCstr(int r) noexcept {
  return r < 0 ? kCstrLessThan : (r > 0 ? kCstrGreaterThan : kCstrEqual);
}

}  // namespace

int CollateA(std::string_view a, std::string_view b, bool ignoreCase) noexcept {
  return CompareUnits(GetTables(), a.data(), a.size(), b.data(), b.size(), ignoreCase);
}

int CollateW(std::u16string_view a, std::u16string_view b, bool ignoreCase) noexcept {
  return CompareUnits(GetTables(), a.data(), a.size(), b.data(), b.size(), ignoreCase);
}

int CompareStringA(std::uint32_t flags, std::string_view a, std::string_view b) noexcept {
  return ToCstr(CollateA(a, b, (flags & kNormIgnoreCase) != 0));
}

int CompareStringW(std::uint32_t flags, std::u16string_view a, std::u16string_view b) noexcept {
  return ToCstr(CollateW(a, b, (flags & kNormIgnoreCase) != 0));
}

namespace {

template <class Unit>
std::basic_string_view<Unit> Bounded(const Unit* text, int count) noexcept {
  if (text == nullptr) return {};
  std::size_t length = 0;
  const std::size_t limit = count < 0 ? SIZE_MAX : static_cast<std::size_t>(count);
  while (length < limit && text[length] != 0) ++length;
  return {text, length};
}

}  // namespace

int CompareStringA(std::uint32_t flags, const char* a, int countA, const char* b, int countB) noexcept {
  return CompareStringA(flags, Bounded(a, countA), Bounded(b, countB));
}

int CompareStringW(std::uint32_t flags, const char16_t* a, int countA, const char16_t* b,
                   int countB) noexcept {
  return CompareStringW(flags, Bounded(a, countA), Bounded(b, countB));
}

bool SameCharA(char a, char b, bool ignoreCase) noexcept {
  if (a == b) return true;
  if (!ignoreCase) return false;
  const Tables& t = GetTables();
  return t.narrowNoCaseKey[static_cast<unsigned char>(a)] == t.narrowNoCaseKey[static_cast<unsigned char>(b)];
}

bool SameCharW(char16_t a, char16_t b, bool ignoreCase) noexcept {
  if (a == b) return true;
  const Tables& t = GetTables();
  const Weights& wa = t.wide[a];
  const Weights& wb = t.wide[b];
  if (wa.kind == kSingle && wb.kind == kSingle) {
    return wa.primary == wb.primary && wa.secondary == wb.secondary &&
           (ignoreCase || wa.tertiary == wb.tertiary);
  }
  return CompareUnits(t, &a, 1, &b, 1, ignoreCase) == 0;
}

char16_t UpperCaseChar(char16_t c) noexcept {
  return GetTables().upper[c];
}
char16_t LowerCaseChar(char16_t c) noexcept {
  return GetTables().lower[c];
}

std::size_t CharUpperBuffW(char16_t* text, std::size_t length) noexcept {
  const Tables& t = GetTables();
  for (std::size_t i = 0; i < length; ++i) text[i] = t.upper[text[i]];
  return length;
}

std::size_t CharLowerBuffW(char16_t* text, std::size_t length) noexcept {
  const Tables& t = GetTables();
  for (std::size_t i = 0; i < length; ++i) text[i] = t.lower[text[i]];
  return length;
}

char AnsiUpperChar(char c) noexcept {
  return GetTables().ansiUpper[static_cast<unsigned char>(c)];
}
char AnsiLowerChar(char c) noexcept {
  return GetTables().ansiLower[static_cast<unsigned char>(c)];
}

std::string AnsiUpperCase(std::string_view text) {
  const Tables& t = GetTables();
  std::string out(text);
  for (char& c : out) c = t.ansiUpper[static_cast<unsigned char>(c)];
  return out;
}

std::string AnsiLowerCase(std::string_view text) {
  const Tables& t = GetTables();
  std::string out(text);
  for (char& c : out) c = t.ansiLower[static_cast<unsigned char>(c)];
  return out;
}

}  // namespace platform
