// platform/collation.cpp
#include "platform/collation.h"

#include <algorithm>
#include <cstdint>

#include "platform/collation_weights.h"

namespace platform {
namespace {

using collation::CollationTables;
using collation::Expansion;
using collation::GetCollationTables;
using collation::kCombining;
using collation::kExpansion;
using collation::kSingle;
using collation::Weights;

struct Element {
  std::uint32_t primary;
  std::uint32_t secondary;
  std::uint8_t tertiary;
  std::uint8_t upperRank;
  std::uint8_t twinRank;
};

// Appends one more accent; after four the accent stays as it is.
std::uint32_t FoldMark(std::uint32_t secondary, std::uint32_t mark) noexcept {
  return secondary >= (1u << 21) ? secondary : secondary * 128 + mark;
}

template <class Unit>
struct UnitTraits;

template <>
struct UnitTraits<char> {
  static std::size_t Index(char c) noexcept { return static_cast<unsigned char>(c); }
  static const Weights* Table(const CollationTables& t) noexcept { return t.narrow.data(); }
  static constexpr bool kHasCombining = false;
};

template <>
struct UnitTraits<char16_t> {
  static std::size_t Index(char16_t c) noexcept { return c; }
  static const Weights* Table(const CollationTables& t) noexcept { return t.wide.data(); }
  static constexpr bool kHasCombining = true;
};

// Produces the collation elements of one text, left to right.
template <class Unit>
class ElementReader {
 public:
  ElementReader(const CollationTables& tables, const Unit* begin, const Unit* end) noexcept
      : m_table(UnitTraits<Unit>::Table(tables)),
        m_expansions(tables.expansions.data()),
        m_pos(begin),
        m_end(end) {}

  bool Next(Element& e) noexcept {
    if (m_pending != nullptr) {
      e = {m_pending->primary[m_pendingIndex], 0, m_pending->tertiary[m_pendingIndex], 0, 0};
      if (++m_pendingIndex == m_pending->count) m_pending = nullptr;
      return true;
    }
    if (m_pos == m_end) return false;
    const Weights& w = m_table[UnitTraits<Unit>::Index(*m_pos++)];
    if (w.kind == kExpansion) {
      const Expansion& x = m_expansions[w.primary];
      e = {x.primary[0], x.secondary, x.tertiary[0], x.upperRank, x.twinRank};
      if (x.count > 1) {
        m_pending = &x;
        m_pendingIndex = 1;
      }
      return true;
    }
    e = {w.primary, w.secondary, w.tertiary, w.upperRank, w.twinRank};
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

// All levels in one pass: while the primaries agree the two element streams
// stay aligned, so the first difference seen on the way on each later level
// is exactly what separate level passes would find.
template <class Unit>
int CompareElements(const CollationTables& t, const Unit* a, const Unit* aEnd, const Unit* b,
                    const Unit* bEnd, bool ignoreCase) noexcept {
  ElementReader<Unit> ra(t, a, aEnd);
  ElementReader<Unit> rb(t, b, bEnd);
  Element ea{};
  Element eb{};
  int accent = 0;
  int letterCase = 0;
  int upperForm = 0;
  int twin = 0;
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
    if (upperForm == 0 && ea.upperRank != eb.upperRank) upperForm = ea.upperRank < eb.upperRank ? -1 : 1;
    if (twin == 0 && ea.twinRank != eb.twinRank) twin = ea.twinRank < eb.twinRank ? -1 : 1;
  }
  if (accent != 0) return accent;
  if (ignoreCase) return upperForm;
  if (letterCase != 0) return letterCase;
  return upperForm != 0 ? upperForm : twin;
}

// The base letters (level 1) alone: the first place where they differ, or
// the text whose letters end first (ended set).
template <class Unit>
int BaseOrder(const CollationTables& t, const Unit* a, std::size_t na, const Unit* b, std::size_t nb,
              bool& ended) noexcept {
  ElementReader<Unit> ra(t, a, a + na);
  ElementReader<Unit> rb(t, b, b + nb);
  Element ea{};
  Element eb{};
  ended = false;
  for (;;) {
    const bool hasA = ra.Next(ea);
    const bool hasB = rb.Next(eb);
    if (!hasA || !hasB) {
      if (hasA == hasB) return 0;
      ended = true;
      return hasA ? 1 : -1;
    }
    if (ea.primary != eb.primary) return ea.primary < eb.primary ? -1 : 1;
  }
}

template <class Unit>
int CompareUnits(const CollationTables& t, const Unit* a, std::size_t na, const Unit* b, std::size_t nb,
                 bool ignoreCase) noexcept {
  // Equal leading units give equal elements on every level, so they are skipped;
  // a combining mark after the common part still belongs to the character before.
  std::size_t p = 0;
  const std::size_t common = std::min(na, nb);
  while (p < common && a[p] == b[p]) ++p;
  if (p == na && p == nb) return 0;
  const Weights* table = UnitTraits<Unit>::Table(t);
  if (p < common) {
    // Two plain characters with different base letters decide at once (names
    // looked up in lists mostly differ so): the elements before them are the
    // same, no unit is ignored, and a mark after either changes its accent only.
    const Weights& wa = table[UnitTraits<Unit>::Index(a[p])];
    const Weights& wb = table[UnitTraits<Unit>::Index(b[p])];
    if (wa.kind == kSingle && wb.kind == kSingle && wa.primary != wb.primary) return wa.primary < wb.primary ? -1 : 1;
  }
  if constexpr (UnitTraits<Unit>::kHasCombining) {
    auto combiningAt = [&](const Unit* s, std::size_t n) {
      return p < n && table[UnitTraits<Unit>::Index(s[p])].kind == kCombining;
    };
    while (p > 0 && (combiningAt(a, na) || combiningAt(b, nb))) --p;
  }
  return CompareElements(t, a + p, a + na, b + p, b + nb, ignoreCase);
}

// Whether two single characters compare equal, without building elements
// where both are plain characters. Two different characters never compare
// equal when case matters (collation_weights.h, invariant 1).
template <class Unit>
bool SameChar(Unit a, Unit b, bool ignoreCase) noexcept {
  if (a == b) return true;
  if (!ignoreCase) return false;
  const CollationTables& t = GetCollationTables();
  const Weights* table = UnitTraits<Unit>::Table(t);
  const Weights& wa = table[UnitTraits<Unit>::Index(a)];
  const Weights& wb = table[UnitTraits<Unit>::Index(b)];
  if (wa.kind == kSingle && wb.kind == kSingle)
    return wa.primary == wb.primary && wa.secondary == wb.secondary && wa.upperRank == wb.upperRank;
  return CompareUnits(t, &a, 1, &b, 1, true) == 0;
}

// A base letter in a key slot: the primary weight plus one, so that an
// empty slot (zero) sorts before every letter. Primaries are a group (below
// 8) over a 16-bit code unit, so 20 bits hold them; a word keeps its top 60.
constexpr unsigned kBaseKeySlotBits = 20;

template <class Unit>
void PackBaseLetters(const Unit* text, std::size_t length, std::uint64_t* words, std::size_t wordCount,
                     std::size_t maxElements) noexcept {
  std::fill(words, words + wordCount, std::uint64_t{0});
  ElementReader<Unit> reader(GetCollationTables(), text, text + length);
  const std::size_t slots = std::min(wordCount * kBaseKeyElementsPerWord, maxElements);
  Element e{};
  for (std::size_t i = 0; i < slots && reader.Next(e); ++i) {
    const unsigned shift = 64 - kBaseKeySlotBits * static_cast<unsigned>(i % kBaseKeyElementsPerWord + 1);
    words[i / kBaseKeyElementsPerWord] |= static_cast<std::uint64_t>(e.primary + 1) << shift;
  }
}

int ToCstr(int r) noexcept {
  return r < 0 ? kCstrLessThan : (r > 0 ? kCstrGreaterThan : kCstrEqual);
}

}  // namespace

int CollateA(std::string_view a, std::string_view b, bool ignoreCase) noexcept {
  return CompareUnits(GetCollationTables(), a.data(), a.size(), b.data(), b.size(), ignoreCase);
}

int CollateW(std::u16string_view a, std::u16string_view b, bool ignoreCase) noexcept {
  return CompareUnits(GetCollationTables(), a.data(), a.size(), b.data(), b.size(), ignoreCase);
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

void BaseLetterKeyA(std::string_view text, std::uint64_t* words, std::size_t wordCount,
                    std::size_t maxElements) noexcept {
  PackBaseLetters(text.data(), text.size(), words, wordCount, maxElements);
}

void BaseLetterKeyW(std::u16string_view text, std::uint64_t* words, std::size_t wordCount,
                    std::size_t maxElements) noexcept {
  PackBaseLetters(text.data(), text.size(), words, wordCount, maxElements);
}

int CompareBaseLettersA(std::string_view a, std::string_view b, bool& ended) noexcept {
  return BaseOrder(GetCollationTables(), a.data(), a.size(), b.data(), b.size(), ended);
}

int CompareBaseLettersW(std::u16string_view a, std::u16string_view b, bool& ended) noexcept {
  return BaseOrder(GetCollationTables(), a.data(), a.size(), b.data(), b.size(), ended);
}

bool SameTextIgnoringCaseA(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  // Names are mostly compared with themselves (a field with its definition).
  if (a == b) return true;
  // For single bytes the collation's case-blind equality is equality of
  // their Windows-1252 upper case (checked on every pair of bytes).
  const std::array<char, 256>& upper = GetCollationTables().ansiUpper;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && upper[static_cast<unsigned char>(a[i])] != upper[static_cast<unsigned char>(b[i])])
      return false;
  return true;
}

bool SameCharA(char a, char b, bool ignoreCase) noexcept {
  return SameChar(a, b, ignoreCase);
}

bool SameCharW(char16_t a, char16_t b, bool ignoreCase) noexcept {
  return SameChar(a, b, ignoreCase);
}

char16_t UpperCaseChar(char16_t c) noexcept {
  return GetCollationTables().upper[c];
}
char16_t LowerCaseChar(char16_t c) noexcept {
  return GetCollationTables().lower[c];
}

std::size_t CharUpperBuffW(char16_t* text, std::size_t length) noexcept {
  const CollationTables& t = GetCollationTables();
  for (std::size_t i = 0; i < length; ++i) text[i] = t.upper[text[i]];
  return length;
}

std::size_t CharLowerBuffW(char16_t* text, std::size_t length) noexcept {
  const CollationTables& t = GetCollationTables();
  for (std::size_t i = 0; i < length; ++i) text[i] = t.lower[text[i]];
  return length;
}

char AnsiUpperChar(char c) noexcept {
  return GetCollationTables().ansiUpper[static_cast<unsigned char>(c)];
}
char AnsiLowerChar(char c) noexcept {
  return GetCollationTables().ansiLower[static_cast<unsigned char>(c)];
}

std::string AnsiUpperCase(std::string_view text) {
  const CollationTables& t = GetCollationTables();
  std::string out(text);
  for (char& c : out) c = t.ansiUpper[static_cast<unsigned char>(c)];
  return out;
}

std::string AnsiLowerCase(std::string_view text) {
  const CollationTables& t = GetCollationTables();
  std::string out(text);
  for (char& c : out) c = t.ansiLower[static_cast<unsigned char>(c)];
  return out;
}

}  // namespace platform
