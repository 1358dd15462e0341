// Base-letter keys must never contradict the collation: wherever two keys
// differ, CollateA/W orders the texts the same way, with case and without.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/collation.h"

namespace platform {
namespace {

constexpr std::size_t kWords = 3;
using Key = std::array<std::uint64_t, kWords>;

Key KeyW(std::u16string_view text, std::size_t maxElements = SIZE_MAX) {
  Key key{};
  BaseLetterKeyW(text, key.data(), kWords, maxElements);
  return key;
}

Key KeyA(std::string_view text, std::size_t maxElements = SIZE_MAX) {
  Key key{};
  BaseLetterKeyA(text, key.data(), kWords, maxElements);
  return key;
}

int Sign(int v) {
  return (v > 0) - (v < 0);
}

int KeyOrder(const Key& a, const Key& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Every one-unit text of the BMP, sorted by the collation: the keys never
// go down along that order (so no key's slot overflows into the next, and
// no letter's key misplaces it), and only the terminator has an empty key.
TEST(CollationBaseKeyTest, KeysOfEveryBmpUnitFollowTheCollation) {
  std::vector<std::u16string> texts;
  for (std::uint32_t c = 1; c < 0x10000; ++c) texts.emplace_back(1, static_cast<char16_t>(c));
  std::sort(texts.begin(), texts.end(), [](const auto& x, const auto& y) { return CollateW(x, y, false) < 0; });
  Key previous{};
  for (const std::u16string& text : texts) {
    const Key key = KeyW(text);
    ASSERT_NE(key, Key{}) << "U+" << std::hex << static_cast<int>(text[0]);
    ASSERT_LE(previous, key) << "U+" << std::hex << static_cast<int>(text[0]);
    previous = key;
  }
}

// Random texts of letters that differ in case, accents, spelling (ß, æ),
// combining marks and length, longer than a key holds: wherever keys
// differ, both comparisons agree with them, in 8-bit text and in UTF-16.
TEST(CollationBaseKeyTest, DifferingKeysOrderTextsAsTheCollationDoes) {
  std::mt19937 rng(20261218);
  const std::u16string alphabet = u"aAbBeE\u00E9\u00C9\u0301\u00DF\u00E6s 0-\u00C5\u03C3\u03C2";
  const std::string narrowAlphabet = Utf8ToCp1252("aAbBeE\u00E9\u00C9\u00DF\u00E6s 0-\u00C5");
  int decided = 0;
  for (int n = 0; n < 20000; ++n) {
    std::u16string a, b;
    std::string na, nb;
    // Mostly long shared starts, so the keys' last slots and their ends matter.
    const std::size_t shared = rng() % 12;
    for (std::size_t k = 0; k < shared; ++k) {
      const char16_t u = alphabet[rng() % alphabet.size()];
      a.push_back(u);
      b.push_back(u);
      const char c = narrowAlphabet[rng() % narrowAlphabet.size()];
      na.push_back(c);
      nb.push_back(c);
    }
    for (std::size_t k = rng() % 3; k > 0; --k) a.push_back(alphabet[rng() % alphabet.size()]);
    for (std::size_t k = rng() % 3; k > 0; --k) b.push_back(alphabet[rng() % alphabet.size()]);
    for (std::size_t k = rng() % 3; k > 0; --k) na.push_back(narrowAlphabet[rng() % narrowAlphabet.size()]);
    for (std::size_t k = rng() % 3; k > 0; --k) nb.push_back(narrowAlphabet[rng() % narrowAlphabet.size()]);
    const int wide = KeyOrder(KeyW(a), KeyW(b));
    const int narrow = KeyOrder(KeyA(na), KeyA(nb));
    for (bool ignoreCase : {false, true}) {
      if (wide != 0) {
        ASSERT_EQ(Sign(CollateW(a, b, ignoreCase)), wide) << "case " << n;
      }
      if (narrow != 0) {
        ASSERT_EQ(Sign(CollateA(na, nb, ignoreCase)), narrow) << "case " << n;
      }
    }
    decided += wide != 0;
  }
  // The keys decide most pairs (else they would be no use).
  EXPECT_GT(decided, 10000);
}

// What a key tells and what it leaves open, case by case.
TEST(CollationBaseKeyTest, KeysTellBaseLettersAndLengthsOnly) {
  struct Case {
    const char* a;
    const char* b;
    int order;  // of the keys
  };
  const Case cases[] = {
      {"abc", "abd", -1},
      {"ab", "abc", -1},                     // the text whose letters end first
      {"", "a", -1},                         // an empty text before every other
      {"abc", "ABC", 0},                     // case: left to the collation
      {"\u00E9t\u00E9", "ete", 0},           // accents: left to the collation
      {"\u00DF", "ss", 0},                   // another spelling of the same letters
      {"\u00E6on", "aeon", 0},               // a ligature sorts as its letters
      {"abcdefghi1", "abcdefghi2", 0},       // past the nine letters a key holds
      {"abcdefgh1", "abcdefgh2", -1},        // the ninth letter still counts
      {"0", "a", -1},                        // digits before letters
      {" b", "a", -1},                       // blanks before digits and letters
  };
  for (const Case& c : cases) {
    const std::string a = Utf8ToCp1252(c.a);
    const std::string b = Utf8ToCp1252(c.b);
    EXPECT_EQ(KeyOrder(KeyA(a), KeyA(b)), c.order) << c.a << " vs " << c.b;
    EXPECT_EQ(KeyOrder(KeyW(Utf8ToUtf16(c.a)), KeyW(Utf8ToUtf16(c.b))), c.order) << c.a << " vs " << c.b;
  }
  // A combining mark adds no letter: equal to the precomposed form.
  EXPECT_EQ(KeyW(u"e\u0301te"), KeyW(u"\u00E9te"));
  // At most maxElements letters: a cut text never seems to end early.
  EXPECT_EQ(KeyA("abcz", 3), KeyA("abc", 3));
  EXPECT_EQ(KeyOrder(KeyA("abc", 3), KeyA("ab", 3)), 1);
}

}  // namespace
}  // namespace platform
