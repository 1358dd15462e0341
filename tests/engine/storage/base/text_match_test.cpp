#include "engine/storage/base/text_match.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/code_page.h"
#include "platform/collation.h"

namespace vsx {
namespace {

struct LikeCase {
  const char* text;
  const char* pattern;
  bool hasEscape;
  char escape;
  bool ignoreCase;
  bool expected;
};

const LikeCase kCases[] = {
    {"abc", "a%", false, 0, false, true},
    {"abc", "%c", false, 0, false, true},
    {"abc", "a_c", false, 0, false, true},
    {"abc", "%", false, 0, false, true},
    {"abc", "ab", false, 0, false, false},
    {"ab", "abc", false, 0, false, false},
    {"", "%", false, 0, false, true},
    {"", "%%", false, 0, false, false},
    {"", "_", false, 0, false, false},
    {"", "", false, 0, false, true},
    {"a", "", false, 0, false, false},
    {"a", "a%%", false, 0, false, false},
    {"a", "a%", false, 0, false, true},
    {"ab", "a%%", false, 0, false, true},
    {"a", "%%", false, 0, false, true},
    {"10%", "10!%", true, '!', false, true},
    {"100", "10!%", true, '!', false, false},
    {"a_c", "a!_c", true, '!', false, true},
    {"abc", "a!_c", true, '!', false, false},
    {"a!", "a!!", true, '!', false, true},
    {"ab", "ab!", true, '!', false, false},
    {"ab", "ab!", false, '!', false, false},
    {"axb", "a%b", true, '%', false, true},  // an escape that is "%" stays a wildcard
    {"ABC", "a_c", false, 0, true, true},
    {"ABC", "a_c", false, 0, false, false},
    {"\xC9t\xE9", "\xE9T\xC9", false, 0, true, true},  // accented letters, Windows-1252
    {"\xE9t\xE9", "et\xE9", false, 0, true, false},    // accents are never ignored
    {"mississippi", "%iss%ppi", false, 0, false, true},
    {"mississippi", "m%s_i%i", false, 0, false, true},
    {"mississippi", "%s%s%s%x", false, 0, false, false},
    {"abcabd", "%abd", false, 0, false, true},
};

TEST(TextMatchTest, LikeEdgeCasesInBothWidths) {
  for (const LikeCase& c : kCases) {
    EXPECT_EQ(MatchLikePattern(c.text, c.pattern, c.hasEscape, c.escape, c.ignoreCase), c.expected)
        << "'" << c.text << "' LIKE '" << c.pattern << "'";
    EXPECT_EQ(
        MatchLikePatternW(platform::Cp1252ToUtf16(c.text), platform::Cp1252ToUtf16(c.pattern), c.hasEscape,
                          static_cast<char16_t>(static_cast<unsigned char>(c.escape)), c.ignoreCase),
        c.expected)
        << "wide '" << c.text << "' LIKE '" << c.pattern << "'";
  }
}

// The matching rules as stated, step by step, recursively: the model.
bool ModelMatch(std::string_view t, std::string_view p, bool hasEscape, char escape, bool ignoreCase) {
  if (p == "%") return true;
  if (t.empty()) return p.empty();
  if (!p.empty() && p[0] == '%') {
    for (std::size_t k = 0; k < t.size(); ++k)
      if (ModelMatch(t.substr(k), p.substr(1), hasEscape, escape, ignoreCase)) return true;
    return false;
  }
  if (!p.empty() && p[0] == '_') return ModelMatch(t.substr(1), p.substr(1), hasEscape, escape, ignoreCase);
  if (hasEscape && !p.empty() && p[0] == escape) p = p.substr(1);
  // The pattern's terminator, when reached, equals no character of the text.
  if (p.empty()) return false;
  if (platform::CollateA(t.substr(0, 1), p.substr(0, 1), ignoreCase) != 0) return false;
  return ModelMatch(t.substr(1), p.substr(1), hasEscape, escape, ignoreCase);
}

TEST(TextMatchTest, AgreesWithTheStepwiseRulesOnRandomPatterns) {
  std::mt19937 rng(1109);
  const std::string textAlphabet = "abAB!%_";
  const std::string patternAlphabet = "abA%%__!";
  for (int n = 0; n < 20000; ++n) {
    std::string text, pattern;
    for (int k = static_cast<int>(rng() % 6); k > 0; --k)
      text.push_back(textAlphabet[rng() % textAlphabet.size()]);
    for (int k = static_cast<int>(rng() % 6); k > 0; --k)
      pattern.push_back(patternAlphabet[rng() % patternAlphabet.size()]);
    const bool hasEscape = rng() % 2 == 0;
    const bool ignoreCase = rng() % 2 == 0;
    const bool expected = ModelMatch(text, pattern, hasEscape, '!', ignoreCase);
    ASSERT_EQ(MatchLikePattern(text, pattern, hasEscape, '!', ignoreCase), expected)
        << "seed 1109, case " << n << ": '" << text << "' LIKE '" << pattern << "' escape " << hasEscape
        << " nocase " << ignoreCase;
    ASSERT_EQ(MatchLikePatternW(platform::Cp1252ToUtf16(text), platform::Cp1252ToUtf16(pattern), hasEscape,
                                u'!', ignoreCase),
              expected)
        << "seed 1109, wide case " << n;
  }
}

// Long texts with many wildcards must neither recurse deeply nor take exponential time.
TEST(TextMatchTest, LongTextsMatchWithoutBlowingUp) {
  const std::string text(200000, 'a');
  EXPECT_FALSE(MatchLikePattern(text, "%a%a%a%a%a%a%a%a%b", false, 0, false));
  EXPECT_TRUE(MatchLikePattern(text + "b", "%a%a%a%a%a%a%a%a%b", false, 0, false));
  EXPECT_TRUE(MatchLikePatternW(std::u16string(200000, u'x'), u"%x", false, 0, true));
}

TEST(TextMatchTest, WideLikeComparesByTheCollation) {
  EXPECT_TRUE(MatchLikePatternW(u"\u0130stanbul", u"_STANBUL", false, 0, true));
  EXPECT_TRUE(MatchLikePatternW(u"\u03A3\u03B5", u"\u03C3%", false, 0, true));
  EXPECT_FALSE(MatchLikePatternW(u"\u03A3\u03B5", u"\u03C3%", false, 0, false));
}

TEST(TextMatchTest, UnicodeCaseConversion) {
  EXPECT_EQ(UnicodeUpperCase(u""), u"");
  EXPECT_EQ(UnicodeLowerCase(u""), u"");
  EXPECT_EQ(UnicodeUpperCase(u"stra\u00DFe \u00E9t\u00E9 i"), u"STRA\u00DFE \u00C9T\u00C9 I");
  EXPECT_EQ(UnicodeLowerCase(u"\u00C9T\u00C9 \u0178 I"), u"\u00E9t\u00E9 \u00FF i");
}

}  // namespace
}  // namespace vsx
