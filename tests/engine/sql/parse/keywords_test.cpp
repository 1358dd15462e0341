#include "engine/sql/parse/keywords.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

namespace vsx {
namespace {

// The reference the lookup must equal: upper-case, then the first exact
// match scanning from id 0.
int LinearKeywordId(const std::string& word) {
  std::string upper = word;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  for (std::size_t i = 0; i < SQLKeywords.size(); ++i) {
    if (SQLKeywords[i] == upper) return static_cast<int>(i);
  }
  return -1;
}

TEST(KeywordsTest, TableHas292UniqueUpperCaseWords) {
  ASSERT_EQ(SQLKeywords.size(), 292u);
  std::set<std::string_view> seen(SQLKeywords.begin(), SQLKeywords.end());
  EXPECT_EQ(seen.size(), 292u);
  for (std::string_view w : SQLKeywords) {
    for (char c : w) EXPECT_FALSE(c >= 'a' && c <= 'z') << w;
  }
}

struct IdCase {
  const char* word;
  int id;
};

class KeywordIdTest : public ::testing::TestWithParam<IdCase> {};

TEST_P(KeywordIdTest, FindsId) {
  EXPECT_EQ(KeywordIdOf(GetParam().word), GetParam().id);
}

const IdCase kIdCases[] = {
    {"ABSOLUTE", 0},
    {"ZONE", 229},
    {"PASSWORD", 230},
    {"select", 179},
    {"End-Exec", 74},
    {"RNDUP", 291},
    {"HALFEVEN", 283},
    {"TOP", 202},
    {"LASTAUTOINC", 234},
    {"SELECTX", -1},
    {"", -1},
    {"A", -1},
    {"BLOBCOMPRESSIONALGORITHMX", -1},
    {"S\xC9LECT", -1},
};

INSTANTIATE_TEST_SUITE_P(Table, KeywordIdTest, ::testing::ValuesIn(kIdCases));

TEST(KeywordsTest, LookupEqualsLinearSearch) {
  for (std::string_view w : SQLKeywords) {
    std::string lower(w);
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    EXPECT_EQ(KeywordIdOf(lower), LinearKeywordId(lower)) << lower;
  }
  std::mt19937 rng(20261216);
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_-";
  for (int i = 0; i < 20000; ++i) {
    std::string word;
    const int length = 1 + static_cast<int>(rng() % 6);
    for (int k = 0; k < length; ++k) word += alphabet[rng() % alphabet.size()];
    ASSERT_EQ(KeywordIdOf(word), LinearKeywordId(word)) << word;
  }
}

TEST(KeywordsTest, CompileTimeIds) {
  static_assert(KeywordId("SELECT") == 179);
  static_assert(KeywordId("ABSOLUTE") == 0);
  static_assert(KeywordId("RNDUP") == 291);
}

}  // namespace
}  // namespace vsx
