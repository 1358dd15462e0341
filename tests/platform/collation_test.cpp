#include "platform/collation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <random>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/unicode_tables.h"

namespace platform {
namespace {

// Windows-1252 text written in UTF-8 for readability.
std::string A(const char* utf8) {
  return Utf8ToCp1252(utf8);
}
std::u16string W(const char* utf8) {
  return Utf8ToUtf16(utf8);
}

// Strictly ascending under the case-sensitive order.
const std::vector<const char*> kAscending = {
    "",        " ",      "!",      "-",      "0",      "1",      "\u00BD", "2",  "\u00B2", "9",      "a",
    "A",       "\u00E0", "\u00C0", "\u00E1", "\u00C1", "\u00E4", "ab",     "Ab", "Ann",    "b",      "B",
    "bob",     "c",      "\u00E7", "Cid",    "d",      "Dee",    "e",      "E",  "\u00E9", "\u00C9", "ea",
    "\u00E9a", "eb",     "ez",     "f",      "ss",     "\u00DF", "st",     "z",  "Z",      "\u00FE"};

TEST(CollationTest, OrdersByBaseLetterThenAccentThenCase) {
  for (std::size_t i = 0; i < kAscending.size(); ++i) {
    for (std::size_t j = 0; j < kAscending.size(); ++j) {
      const int expected = i < j ? -1 : (i > j ? 1 : 0);
      const int wide = CollateW(W(kAscending[i]), W(kAscending[j]), false);
      const int narrow = CollateA(A(kAscending[i]), A(kAscending[j]), false);
      EXPECT_EQ((wide > 0) - (wide < 0), expected) << kAscending[i] << " vs " << kAscending[j];
      EXPECT_EQ((narrow > 0) - (narrow < 0), expected) << kAscending[i] << " vs " << kAscending[j];
    }
  }
}

// The first unit that differs decides at once only when both are plain
// letters of different base; marks after it, ligatures and marks at it still
// compare through whole elements.
TEST(CollationTest, TheFirstDifferentLetterDecidesWhateverMarksFollow) {
  const struct {
    const char* a;
    const char* b;
    int expected;  // sign, with and without case
  } cases[] = {{"xa\u0301", "xb", -1},       {"xb\u0301", "xa", 1},    {"xa", "xa\u0301", -1},
               {"\u00E6", "ad", 1},           {"\u00E6", "af", -1},     {"a\u0301b", "a\u0300c", -1},
               {"a\u0301", "\u00E1", 0},     {"Nb", "na\u0308", 1},    {"name", "NAMES", -1}};
  for (const auto& c : cases) {
    for (bool ignoreCase : {false, true}) {
      if (!ignoreCase && c.expected == 0) continue;
      const int wide = CollateW(W(c.a), W(c.b), ignoreCase);
      EXPECT_EQ((wide > 0) - (wide < 0), c.expected) << c.a << " vs " << c.b << " ignoreCase " << ignoreCase;
      const int back = CollateW(W(c.b), W(c.a), ignoreCase);
      EXPECT_EQ((back > 0) - (back < 0), -c.expected) << c.b << " vs " << c.a << " ignoreCase " << ignoreCase;
    }
  }
}

TEST(CollationTest, IgnoreCaseEquatesCaseOnlyNeverAccents) {
  const struct {
    const char* a;
    const char* b;
    int expected;  // sign under ignore-case
  } cases[] = {{"abc", "ABC", 0},
               {"\u00C9t\u00E9", "\u00E9T\u00C9", 0},
               {"e", "\u00E9", -1},
               {"Ann", "bob", -1},
               {"bob", "ANN", 1},
               {"\u00FF", "\u0178", 0},
               {"stra\u00DFe", "STRASSE", 1},
               {"\u00B2", "2", 1},
               {"a", "AB", -1}};
  for (const auto& c : cases) {
    const int wide = CollateW(W(c.a), W(c.b), true);
    const int narrow = CollateA(A(c.a), A(c.b), true);
    EXPECT_EQ((wide > 0) - (wide < 0), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ((narrow > 0) - (narrow < 0), c.expected) << c.a << " vs " << c.b;
  }
  EXPECT_EQ(CompareStringA(kNormIgnoreCase | kSortStringSort, "abc", "ABC"), kCstrEqual);
  EXPECT_EQ(CompareStringA(kSortStringSort, "abc", "ABC"), kCstrLessThan);
  EXPECT_EQ(CompareStringW(kSortStringSort, u"b", u"A"), kCstrGreaterThan);
}

TEST(CollationTest, DecomposedAccentsEqualPrecomposedLetters) {
  EXPECT_EQ(CollateW(u"e\u0301t\u00E9", u"\u00E9te\u0301", false), 0);
  EXPECT_LT(CollateW(u"e\u0301", u"ef", false), 0);
  EXPECT_GT(CollateW(u"e\u0301", u"e", false), 0);
  // A mark right after the common part belongs to the letter before it.
  EXPECT_LT(CollateW(u"ae\u0301", u"aeb", false), 0);
  EXPECT_GT(CollateW(u"ae\u0301", u"ae", false), 0);
}

// The 8-bit order is the order of the same text in UTF-16, for any bytes.
TEST(CollationTest, NarrowAndWideAgreeOnRandomText) {
  std::mt19937 rng(20070315);
  const std::string alphabet =
      A("aAbB eE\u00E9\u00C9\u00DFs-1\u00E6\u00C6\u0153\u00FF") + std::string("\x01\x9F\x81", 3);
  for (int n = 0; n < 4000; ++n) {
    std::string a, b;
    const int la = static_cast<int>(rng() % 5), lb = static_cast<int>(rng() % 5);
    for (int k = 0; k < la; ++k) a.push_back(alphabet[rng() % alphabet.size()]);
    for (int k = 0; k < lb; ++k) b.push_back(alphabet[rng() % alphabet.size()]);
    for (bool ignoreCase : {false, true}) {
      const int narrow = CollateA(a, b, ignoreCase);
      const int wide = CollateW(Cp1252ToUtf16(a), Cp1252ToUtf16(b), ignoreCase);
      ASSERT_EQ((narrow > 0) - (narrow < 0), (wide > 0) - (wide < 0)) << "seed 20070315, case " << n;
      const int back = CollateA(b, a, ignoreCase);
      ASSERT_EQ((narrow > 0) - (narrow < 0), (back < 0) - (back > 0)) << "not antisymmetric, case " << n;
      if (!ignoreCase && a != b) {
        ASSERT_NE(narrow, 0) << "distinct 8-bit texts compare equal, case " << n;
      }
    }
  }
}

TEST(CollationTest, SortingIsATotalOrderConsistentWithPairs) {
  std::mt19937 rng(42);
  const std::u16string alphabet = u"aAbBeE\u00E9\u00C9\u0301\u00DF\u1E9Es 0-\u00C5\u212B\u03C3\u03C2";
  std::vector<std::u16string> texts;
  for (int n = 0; n < 300; ++n) {
    std::u16string t;
    const int len = static_cast<int>(rng() % 4);
    for (int k = 0; k < len; ++k) t.push_back(alphabet[rng() % alphabet.size()]);
    texts.push_back(t);
  }
  for (bool ignoreCase : {false, true}) {
    std::vector<std::u16string> sorted = texts;
    std::sort(sorted.begin(), sorted.end(),
              [&](const auto& x, const auto& y) { return CollateW(x, y, ignoreCase) < 0; });
    for (std::size_t i = 0; i < sorted.size(); ++i)
      for (std::size_t j = i + 1; j < sorted.size(); ++j)
        ASSERT_LE(CollateW(sorted[i], sorted[j], ignoreCase), 0) << i << " " << j;
  }
}

// Index order is stored in files: the process locale must not change it.
TEST(CollationTest, SameResultsUnderDifferentProcessLocales) {
  std::vector<std::u16string> texts;
  for (const char* t : kAscending) texts.push_back(W(t));
  for (const char* t : {"I", "i", "\u0131", "\u0130", "Ä", "ä", "Zoë", "zoe", "10", "9"})
    texts.push_back(W(t));
  auto snapshot = [&] {
    std::vector<int> results;
    for (const auto& x : texts)
      for (const auto& y : texts) {
        results.push_back(CollateW(x, y, false));
        results.push_back(CollateW(x, y, true));
        results.push_back(CollateA(Utf16ToCp1252(x), Utf16ToCp1252(y), true));
      }
    for (const auto& x : texts) {
      std::u16string up = x;
      CharUpperBuffW(up.data(), up.size());
      for (char16_t c : up) results.push_back(c);
    }
    return results;
  };
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
  const std::vector<int> inC = snapshot();
  const char* other = std::setlocale(LC_ALL, "C.UTF-8");
  if (other == nullptr) other = std::setlocale(LC_ALL, "C.utf8");
  ASSERT_NE(other, nullptr) << "no second locale installed";
  const std::vector<int> inOther = snapshot();
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(inC, inOther);
}

TEST(CollationTest, CaseMappingIsLanguageNeutral) {
  const struct {
    const char* in;
    const char* upper;
    const char* lower;
  } cases[] = {{"", "", ""},
               {"Istanbul i\u0131", "ISTANBUL II", "istanbul i\u0131"},
               {"stra\u00DFe", "STRA\u00DFE", "stra\u00DFe"},
               {"\u00E9t\u00E9 \u00FF \u0153", "\u00C9T\u00C9 \u0178 \u0152", "\u00E9t\u00E9 \u00FF \u0153"},
               {"\u03A3\u03C3\u03C2", "\u03A3\u03A3\u03A3", "\u03C3\u03C3\u03C2"},
               {"\u0130", "\u0130", "i"},
               {"\U0001F600x", "\U0001F600X", "\U0001F600x"}};
  for (const auto& c : cases) {
    std::u16string up = W(c.in), down = W(c.in);
    EXPECT_EQ(CharUpperBuffW(up.data(), up.size()), up.size());
    CharLowerBuffW(down.data(), down.size());
    EXPECT_EQ(up, W(c.upper)) << c.in;
    EXPECT_EQ(down, W(c.lower)) << c.in;
  }
  // 8-bit: characters whose other case has no Windows-1252 byte stay (µ, ß).
  EXPECT_EQ(AnsiUpperCase(A("abc \u00FF\u00E9\u00B5\u00DF\u0161")), A("ABC \u0178\u00C9\u00B5\u00DF\u0160"));
  EXPECT_EQ(AnsiLowerCase(A("ABC \u0178\u00C9\u0160")), A("abc \u00FF\u00E9\u0161"));
}

TEST(CollationTest, CountedBuffersStopAtTheirTerminator) {
  const char abc[] = "abc";
  const char abd[] = {'a', 'b', 'd', '\0', 'z', 'z'};
  const struct {
    int countA, countB, expected;
  } cases[] = {{-1, -1, kCstrLessThan},
               {2, 2, kCstrEqual},
               {2, -1, kCstrLessThan},
               {100, 3, kCstrLessThan},
               {0, 0, kCstrEqual}};
  for (const auto& c : cases)
    EXPECT_EQ(CompareStringA(kSortStringSort, abc, c.countA, abd, c.countB), c.expected)
        << c.countA << " " << c.countB;
  EXPECT_EQ(CompareStringW(kNormIgnoreCase, u"ABx", 2, u"aby", 2), kCstrEqual);
  EXPECT_EQ(CompareStringW(0, u"ab", 50, u"ab\0zz", 50), kCstrEqual);
}

// Index order is stored in files: regenerating the tables from another Unicode
// version changes the order of some characters and must be a deliberate step.
TEST(CollationTest, TablesComeFromAFixedUnicodeVersion) {
  EXPECT_STREQ(unicode::kUnicodeVersion, "14.0.0");
}

TEST(CollationTest, SingleCharacterEquality) {
  EXPECT_TRUE(SameCharA('a', 'A', true));
  EXPECT_FALSE(SameCharA('a', 'A', false));
  EXPECT_FALSE(SameCharA('e', '\xE9', true));
  EXPECT_TRUE(SameCharA('\xFF', '\x9F', true));
  EXPECT_TRUE(SameCharW(u'\u00E9', u'\u00C9', true));
  EXPECT_FALSE(SameCharW(u'\u00E9', u'e', true));
}

// Distinct letters never merge when case matters (equality, LIKE, unique
// keys); ignoring case, two letters are equal exactly when UPPER makes them one.
TEST(CollationTest, LettersOfOneCaseFamilyAndNoOther) {
  const struct {
    char16_t a, b;
    bool equalIgnoringCase;
  } cases[] = {
      {0x1F02, 0x1F82, false},  // alpha with psili and varia, without and with ypogegrammeni
      {0x1F82, 0x1F8A, true},   // ... and its title form, its upper case
      {0x1FB3, 0x1FBC, true},   // alpha with ypogegrammeni and with prosgegrammeni
      {0x01C4, 0x01C5, true},   // DŽ, Dž, dž
      {0x01C5, 0x01C6, true},  {0x0180, 0x0243, true},  // b and B with stroke
      {0x03F2, 0x03F9, true},                           // lunate sigma
      {0x0131, u'I', true},                             // dotless i upper-cases to I...
      {0x0131, u'i', true},    {0x0130, u'i', false},   // ...but the dotted capital does not lower-case back
      {0x00B5, 0x039C, true},                           // micro sign and capital mu
      {0x017F, u'S', true},                             // long s
      {0x03C2, 0x03A3, true},                           // final sigma
      {0x212A, u'k', false},                            // Kelvin sign: its upper case is itself, not K
      {0x00DF, 0x1E9E, false},                          // ß has no one-letter upper case
      {0x2461, 0xFF12, false},                          // circled and full-width two
      {0x00B2, 0x2082, false},                          // superscript and subscript two
      {0x24D0, 0x24B6, true},                           // circled a and A
      {0x1C84, 0x1C85, true},                           // two forms of te
  };
  for (const auto& c : cases) {
    const std::u16string a(1, c.a), b(1, c.b);
    const std::string pair = Utf16ToUtf8(a) + " " + Utf16ToUtf8(b);
    EXPECT_NE(CollateW(a, b, false), 0) << pair;
    EXPECT_FALSE(SameCharW(c.a, c.b, false)) << pair;
    EXPECT_EQ(CollateW(a, b, true) == 0, c.equalIgnoringCase) << pair;
    EXPECT_EQ(SameCharW(c.a, c.b, true), c.equalIgnoringCase) << pair;
  }
  EXPECT_EQ(UpperCaseChar(0x1F80), 0x1F88);
  EXPECT_EQ(UpperCaseChar(0x1FF3), 0x1FFC);
  // Title case sits between lower and upper case.
  EXPECT_LT(CollateW(u"\u01C6", u"\u01C5", false), 0);
  EXPECT_LT(CollateW(u"\u01C5", u"\u01C4", false), 0);
}

// What holds for single letters holds for texts: ignoring case equals
// comparing the upper-cased texts, and telling apart what used to be equal
// changes no other order ("Xa" against "YA").
TEST(CollationTest, IgnoringCaseAgreesWithUpperCasedTextsOnRandomText) {
  std::mt19937 rng(20240611);
  const std::u16string alphabet =
      u"aAbB\u0131iI\u0130\u00B5\u03BC\u039C\u01C4\u01C5\u01C6\u1F02\u1F82\u1F8A\u0301"
      u"\u212Ak\u00DF\u1E9E\u2461\uFF12\u00B2sS\u017F\u0180\u0243";
  for (int n = 0; n < 20000; ++n) {
    std::u16string a, b;
    const int la = static_cast<int>(rng() % 4), lb = static_cast<int>(rng() % 4);
    for (int k = 0; k < la; ++k) a.push_back(alphabet[rng() % alphabet.size()]);
    for (int k = 0; k < lb; ++k) b.push_back(alphabet[rng() % alphabet.size()]);
    std::u16string upperA = a, upperB = b;
    CharUpperBuffW(upperA.data(), upperA.size());
    CharUpperBuffW(upperB.data(), upperB.size());
    ASSERT_EQ(CollateW(a, b, true) == 0, CollateW(upperA, upperB, false) == 0) << "seed 20240611, case " << n;
    if (a != b) {
      ASSERT_NE(CollateW(a, b, false), 0) << "seed 20240611, case " << n;
    }
  }
  // Ties are split after the case level: the case of a later letter still decides.
  EXPECT_LT(CollateW(u"\u2461a", u"\uFF12A", false), 0);
  EXPECT_LT(CollateW(u"\uFF12a", u"\u2461A", false), 0);
  EXPECT_LT(CollateW(u"\u01C5a", u"\u01C4A", false), 0);
  EXPECT_GT(CollateW(u"\u01C5A", u"\u01C4a", false), 0);
}

// The list lookups' equality is the collation's, ignoring case: every pair
// of bytes, and random texts of different lengths over letters that expand
// (ß, æ, œ), fold only one way (µ, ÿ / Ÿ) or look alike (s, S, the digits
// and their superscripts).
TEST(CollationTest, SameTextIgnoringCaseIsCollationEquality) {
  for (int x = 0; x < 256; ++x) {
    for (int y = 0; y < 256; ++y) {
      const std::string a(1, static_cast<char>(x)), b(1, static_cast<char>(y));
      ASSERT_EQ(SameTextIgnoringCaseA(a, b), CollateA(a, b, true) == 0) << x << " vs " << y;
    }
  }
  std::mt19937 rng(20261217);
  const std::string alphabet = A("aAsSeE\u00E9\u00C9\u00DF\u00E6\u00C6\u0153\u0152\u00B5\u00FF\u0178"
                                 "2\u00B2_-Ii\u00F0\u00D0");
  for (int n = 0; n < 20000; ++n) {
    std::string a, b;
    const int la = static_cast<int>(rng() % 5), lb = static_cast<int>(rng() % 5);
    for (int k = 0; k < la; ++k) a.push_back(alphabet[rng() % alphabet.size()]);
    // Half the cases start b as a's letters in another case, so that equal
    // texts and texts sharing a prefix come up often.
    if (rng() % 2 == 0) {
      for (char c : a) b.push_back(rng() % 2 ? AnsiUpperChar(c) : AnsiLowerChar(c));
      b.resize(static_cast<std::size_t>(lb) < b.size() ? static_cast<std::size_t>(lb) + (rng() % 2) : b.size());
    }
    for (int k = static_cast<int>(b.size()); k < lb; ++k) b.push_back(alphabet[rng() % alphabet.size()]);
    ASSERT_EQ(SameTextIgnoringCaseA(a, b), CollateA(a, b, true) == 0) << "seed 20261217, case " << n;
  }
  EXPECT_TRUE(SameTextIgnoringCaseA("ID_Linked", "id_LINKED"));
  EXPECT_FALSE(SameTextIgnoringCaseA("ID", "ID_Linked"));
  EXPECT_FALSE(SameTextIgnoringCaseA(A("\u00DF"), "ss"));
}

}  // namespace
}  // namespace platform
