// Whole-BMP checks of the case tables and of equality with and without case
// (platform/collation.h, level 4): every code unit, every pair the tables
// group together.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/collation.h"
#include "platform/unicode_tables.h"
#include "tests/platform/collation_test_util.h"
#include "tests/platform/simple_case_fixture.h"

namespace platform {
namespace {

using collation_test::Hex;
using collation_test::Listed;
using collation_test::Unit;

// Combining marks join the character before them; alone they are no letters.
bool IsCombining(char16_t c) {
  static const std::vector<bool> combining = [] {
    std::vector<bool> marks(65536);
    for (std::size_t r = 0; r < unicode::kCategoryRunCount; ++r) {
      const std::size_t end =
          r + 1 < unicode::kCategoryRunCount ? unicode::kCategoryRuns[r + 1].start : 65536;
      for (std::size_t u = unicode::kCategoryRuns[r].start; u < end; ++u)
        marks[u] = unicode::kCategoryRuns[r].group == unicode::kCombining;
    }
    return marks;
  }();
  return combining[c];
}

// The code units, without combining marks or with them, in the order CollateW
// gives them.
std::vector<char16_t> SortedUnits(bool ignoreCase, bool withMarks) {
  std::vector<char16_t> units;
  for (std::size_t c = 0; c < 65536; ++c)
    if (withMarks || !IsCombining(static_cast<char16_t>(c))) units.push_back(static_cast<char16_t>(c));
  collation_test::SortUnits(units, ignoreCase);
  return units;
}

TEST(CollationBmpTest, CaseMappingsAreTheSimpleUnicodeMappings) {
  std::vector<char16_t> upper(65536), lower(65536);
  for (std::size_t c = 0; c < 65536; ++c) upper[c] = lower[c] = static_cast<char16_t>(c);
  std::size_t lines = 0;
  std::string_view rest = fixtures::kSimpleCaseMappings;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.empty()) continue;
    const std::size_t first = line.find(';');
    const std::size_t second = line.find(';', first + 1);
    ASSERT_NE(second, std::string_view::npos) << line;
    const auto field = [&](std::size_t from, std::size_t to) {
      return static_cast<char16_t>(std::stoul(std::string(line.substr(from, to - from)), nullptr, 16));
    };
    const char16_t code = field(0, first);
    if (second > first + 1) upper[code] = field(first + 1, second);
    if (line.size() > second + 1) lower[code] = field(second + 1, line.size());
    ++lines;
  }
  ASSERT_EQ(lines, 2359u);

  std::u16string upperText(65536, u'\0');
  for (std::size_t c = 0; c < 65536; ++c) upperText[c] = static_cast<char16_t>(c);
  std::u16string lowerText = upperText;
  CharUpperBuffW(upperText.data(), upperText.size());
  CharLowerBuffW(lowerText.data(), lowerText.size());
  for (std::size_t c = 0; c < 65536; ++c) {
    const auto unit = static_cast<char16_t>(c);
    ASSERT_EQ(UpperCaseChar(unit), upper[c]) << Hex(unit);
    ASSERT_EQ(LowerCaseChar(unit), lower[c]) << Hex(unit);
    ASSERT_EQ(upperText[c], upper[c]) << Hex(unit);
    ASSERT_EQ(lowerText[c], lower[c]) << Hex(unit);
  }
}

TEST(CollationBmpTest, DifferentCharactersNeverCompareEqualWhenCaseMatters) {
  const std::vector<char16_t> sorted = SortedUnits(false, true);
  std::vector<std::string> equal;
  for (std::size_t i = 1; i < sorted.size(); ++i)
    if (CollateW(Unit(sorted[i - 1]), Unit(sorted[i]), false) == 0)
      equal.push_back(Hex(sorted[i - 1]) + " = " + Hex(sorted[i]));
  EXPECT_TRUE(equal.empty()) << Listed(equal);
}

// Ignoring case, a and b are equal exactly when UPPER(a) = UPPER(b): each
// class of equal characters is one upper case's whole family.
TEST(CollationBmpTest, IgnoringCaseEquatesExactlyTheCharactersWithOneUpperCase) {
  // A combining mark that upper-cases to a letter (U+0345) stays a mark.
  const std::vector<char16_t> sorted = SortedUnits(true, false);
  std::map<char16_t, std::size_t> classOfUpper;
  std::size_t classIndex = 0;
  std::vector<std::string> faults;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const char16_t c = sorted[i];
    if (i > 0) {
      const char16_t before = sorted[i - 1];
      if (CollateW(Unit(before), Unit(c), true) != 0)
        ++classIndex;
      else if (UpperCaseChar(before) != UpperCaseChar(c))
        faults.push_back(Hex(c) + " equals " + Hex(before) + " but their upper cases differ");
    }
    const auto found = classOfUpper.emplace(UpperCaseChar(c), classIndex).first;
    if (found->second != classIndex)
      faults.push_back(Hex(c) + " differs from the others with upper case " + Hex(found->first));
  }
  EXPECT_TRUE(faults.empty()) << Listed(faults);
}

// A letter's usual form still equals its base letter followed by its marks,
// with and without case, whatever level 4 added.
TEST(CollationBmpTest, PrecomposedLettersEqualTheirBaseAndMarks) {
  std::vector<bool> decomposes(65536);
  for (std::size_t i = 0; i < unicode::kDecompositionCount; ++i)
    decomposes[unicode::kDecompositions[i].code] = true;
  std::size_t checked = 0;
  for (std::size_t i = 0; i < unicode::kDecompositionCount; ++i) {
    const unicode::Decomposition& d = unicode::kDecompositions[i];
    // Three marks keep only two in the precomposed letter; a base that is
    // itself decomposed sorts by its own base.
    if (d.variant != 0 || d.base[1] != 0 || d.mark[0] == 0 || d.mark[2] != 0 || decomposes[d.base[0]])
      continue;
    std::u16string spelled(1, static_cast<char16_t>(d.base[0]));
    for (int m = 0; m < 2 && d.mark[m] != 0; ++m) spelled.push_back(static_cast<char16_t>(d.mark[m]));
    const std::u16string precomposed(1, static_cast<char16_t>(d.code));
    EXPECT_EQ(CollateW(precomposed, spelled, false), 0) << Hex(d.code);
    EXPECT_EQ(CollateW(precomposed, spelled, true), 0) << Hex(d.code);
    ++checked;
  }
  EXPECT_GT(checked, 800u);  // the filter above keeps most letters
}

TEST(CollationBmpTest, EightBitTextSortsLikeItsUtf16Form) {
  for (int a = 0; a < 256; ++a) {
    const char ca = static_cast<char>(a);
    const char16_t wa = Cp1252ToChar16(ca);
    const char16_t up = UpperCaseChar(wa);
    ASSERT_EQ(AnsiUpperChar(ca), IsCp1252Char(up) ? Char16ToCp1252(up) : ca) << a;
    for (int b = 0; b < 256; ++b) {
      const char cb = static_cast<char>(b);
      const char16_t wb = Cp1252ToChar16(cb);
      for (bool ignoreCase : {false, true}) {
        const int narrow = CollateA(std::string_view(&ca, 1), std::string_view(&cb, 1), ignoreCase);
        const int wide = CollateW(std::u16string_view(&wa, 1), std::u16string_view(&wb, 1), ignoreCase);
        ASSERT_EQ((narrow > 0) - (narrow < 0), (wide > 0) - (wide < 0)) << a << " " << b << " " << ignoreCase;
        ASSERT_EQ(SameCharA(ca, cb, ignoreCase), narrow == 0) << a << " " << b << " " << ignoreCase;
        ASSERT_EQ(SameCharW(wa, wb, ignoreCase), wide == 0) << a << " " << b << " " << ignoreCase;
      }
    }
  }
}

}  // namespace
}  // namespace platform
