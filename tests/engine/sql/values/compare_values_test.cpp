#include "engine/sql/values/compare_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <random>
#include <string>
#include <vector>

#include "tests/engine/sql/values/value_literal_util.h"
#include "engine/sql/values/variant.h"
#include "tests/support/engine_error_util.h"
#include "engine/storage/base/engine_error.h"

namespace vsx {
namespace {

using testing::MakeValue;

struct CompareCase {
  const char* name;
  std::uint8_t type1;
  const char* literal1;  // nullptr: NULL
  std::uint8_t type2;
  const char* literal2;
  std::int32_t length;
  bool caseInsensitive;
  int expected;  // a code 0-5, or a native error code
};

int Compare(const CompareCase& c) {
  TVSXValueBytes a, b;
  if (c.literal1) MakeValue(c.type1, c.literal1, a);
  if (c.literal2) MakeValue(c.type2, c.literal2, b);
  try {
    return CompareValueBuffers(a.Data(), b.Data(), c.type1, c.type2, c.literal1 == nullptr,
                               c.literal2 == nullptr, c.length, c.caseInsensitive);
  } catch (const EVSXException& e) {
    return e.NativeError();
  }
}

class CompareValueBuffersTest : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareValueBuffersTest, GivesCode) {
  EXPECT_EQ(Compare(GetParam()), GetParam().expected);
}

const CompareCase kCases[] = {
    {"BothNull", btInteger, nullptr, btInteger, nullptr, -1, false, 5},
    {"FirstNull", btInteger, nullptr, btInteger, "1", -1, false, 3},
    {"SecondNull", btString, "a", btLogical, nullptr, -1, false, 4},
    {"NullWithIncompatibleTypes", btBlob, nullptr, btLogical, "true", -1, false, 3},
    {"CaseInsensitivePrefix", btString, "abc", btString, "ABD", 2, true, 0},
    {"CaseInsensitiveWhole", btString, "abc", btString, "ABD", -1, true, 1},
    {"LowerBeforeUpper", btString, "abc", btString, "ABC", -1, false, 1},
    {"LettersByBaseFirst", btString, "bob", btString, "Cid", -1, false, 1},
    {"PrefixSortsFirst", btString, "ab", btString, "abc", -1, false, 1},
    {"LengthBeyondShorterText", btString, "abc", btString, "ab", 10, false, 2},
    {"ZeroLengthIsEqual", btString, "abc", btString, "xyz", 0, false, 0},
    {"AccentBesideBase", btWideString, "\xC3\xA9", btWideString, "f", -1, false, 1},
    {"WidePrefix", btWideString, "abcz", btWideString, "ABCA", 3, true, 0},
    {"AnsiAgainstWide", btString, "b", btWideString, "a", -1, false, 2},
    {"IntegerAgainstDouble", btInteger, "5", btFloat, "5.0", -1, false, 0},
    {"ShortintAgainstByte", btShortint, "-1", btByte, "255", -1, false, 1},
    {"ShortintAgainstWordIsUnsigned", btShortint, "-1", btWord, "1", -1, false, 2},
    {"CardinalUnsigned", btCardinal, "4294967295", btCardinal, "1", -1, false, 2},
    {"LargeintSigned", btLargeint, "-1", btLargeint, "1", -1, false, 1},
    {"DateTimeByTime", btDateTime, "2000-01-01 #5", btDateTime, "2000-01-01 #6", -1, false, 1},
    {"DateTimeByDate", btDateTime, "2000-01-02 #0", btDateTime, "2000-01-01 #6", -1, false, 2},
    {"NaNEqualsAnything", btFloat, "nan", btFloat, "1", -1, false, 0},
    {"CurrencyAgainstDouble", btCurrency, "2.5", btFloat, "2.25", -1, false, 2},
    {"LogicalFalseBeforeTrue", btLogical, "false", btLogical, "true", -1, false, 1},
    {"StringAgainstDateComparesDates", btString, "2007-03-15", btDate, "2007-03-15", -1, false, 0},
    {"MemoAgainstMemoAsText", btMemo, "b", btMemo, "a", -1, false, 2},
    {"WideMemoAgainstString", btWideMemo, "a", btString, "b", -1, false, 1},
    {"Incompatible", btLogical, "true", btDate, "2007-03-15", -1, false, 30044},
    {"BlobHasNoOrder", btBlob, "a", btBlob, "a", -1, false, 30047},
    {"UnconvertibleText", btString, "abc", btDate, "2007-03-15", -1, false, 30051},
};

INSTANTIATE_TEST_SUITE_P(Table, CompareValueBuffersTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Text equality told from the bytes agrees with the collation's for every
// pair it answers, with and without case, and answers every all-ASCII pair:
// controls, blanks, punctuation, digits, letters, prefixes, a terminator
// inside a fixed-size buffer; texts beyond ASCII are left to the collation.
TEST(CompareValueBuffersTest, AsciiTextEqualityAgreesWithTheCollation) {
  const std::vector<std::string> texts = {"",     "a",   "A",    "ab",   "AB",   "aB",    "abc",  "abd",
                                          "ab ",  " ab", "a-b",  "a_b",  "ab1",  "AB1",   "\x01", "[",
                                          "{",    "@",   "`",    "Z",    "z",    "caf\xe9", "CAF\xc9", "stra\xdf" "e",
                                          "\x81", "\x8d", "ab\x7f", "ab\x7F"};
  for (const std::string& x : texts) {
    for (const std::string& y : texts) {
      // A fixed-size buffer with room after the terminator, as CHAR holds.
      std::vector<std::byte> a(x.size() + 4, std::byte{0}), b(y.size() + 1, std::byte{0});
      std::memcpy(a.data(), x.data(), x.size());
      std::memcpy(b.data(), y.data(), y.size());
      a.back() = std::byte{'q'};
      const auto size = [](const std::vector<std::byte>& v) { return static_cast<std::int32_t>(v.size()); };
      const bool ascii = std::all_of(x.begin(), x.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }) &&
                         std::all_of(y.begin(), y.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
      for (bool caseInsensitive : {false, true}) {
        const int told = AsciiTextsEqual(a.data(), size(a), b.data(), size(b), caseInsensitive);
        const int code = CompareSizedValueBuffers(a.data(), size(a), b.data(), size(b), btString, btString, false,
                                                  false, -1, caseInsensitive);
        if (ascii) {
          ASSERT_NE(told, -1) << x << " / " << y;
        } else {
          EXPECT_EQ(told, -1) << x << " / " << y;
        }
        if (told >= 0) {
          EXPECT_EQ(told == 1, code == 0) << x << " / " << y << " ignoring case " << caseInsensitive;
        }
      }
    }
  }
}

TEST(CompareValueBuffersTest, AsIntFoldsNulls) {
  TVSXValueBytes one;
  MakeValue(btInteger, "1", one);
  EXPECT_EQ(CompareValueBuffersAsInt(nullptr, nullptr, btInteger, btInteger, true, true, -1, false), 0);
  EXPECT_EQ(CompareValueBuffersAsInt(nullptr, one.Data(), btInteger, btInteger, true, false, -1, false), -1);
  EXPECT_EQ(CompareValueBuffersAsInt(one.Data(), nullptr, btInteger, btInteger, false, true, -1, false), 1);
}

TEST(CompareValueBuffersTest, AnyNonZeroLogicalIsTrue) {
  TVSXValueBytes one, minusOne;
  StoreIntegerValue(btSmallint, one.Allocate(2), 1);
  StoreIntegerValue(btSmallint, minusOne.Allocate(2), -1);
  EXPECT_EQ(CompareValueBuffers(one.Data(), minusOne.Data(), btLogical, btLogical, false, false, -1, false),
            0);
}

TEST(CompareValueBuffersTest, MissingBufferOfAValue) {
  TVSXValueBytes one;
  MakeValue(btInteger, "1", one);
  try {
    CompareValueBuffers(one.Data(), nullptr, btInteger, btInteger, false, false, -1, false);
    FAIL();
  } catch (const EVSXException& e) {
    EXPECT_EQ(e.NativeError(), 30140);
  }
}

TEST(CompareValueBuffersTest, PrefixNeverReadsPastTheShorterText) {
  // Exact-size heap buffers, so a read past a terminator is an ASan report.
  const std::string shortText = "ab";
  const std::string longText = "abcdef";
  std::vector<std::byte> a(shortText.size() + 1), b(longText.size() + 1);
  std::memcpy(a.data(), shortText.c_str(), a.size());
  std::memcpy(b.data(), longText.c_str(), b.size());
  EXPECT_EQ(CompareValueBuffers(a.data(), b.data(), btString, btString, false, false, 6, false), 1);
  EXPECT_EQ(CompareValueBuffers(b.data(), a.data(), btString, btString, false, false, 100, true), 2);
  std::vector<std::byte> wa(6, std::byte{0}), wb(6, std::byte{0});
  wa[0] = wb[0] = std::byte{'x'};
  wa[2] = std::byte{'y'};
  wb[2] = std::byte{'y'};
  EXPECT_EQ(CompareValueBuffers(wa.data(), wb.data(), btWideString, btWideString, false, false, 50, false),
            0);
}

// BYTES values have no terminator: a fixed-size value filled to its end must
// be compared within its own size, never up to some zero byte beyond it.
// The buffers are exact-size heap blocks, so a read past one is an ASan
// report.
TEST(CompareValueBuffersTest, BytesCompareWithinTheirOwnSize) {
  auto bytes = [](std::string_view text) {
    auto block = std::make_unique<std::byte[]>(text.size());
    std::memcpy(block.get(), text.data(), text.size());
    return block;
  };
  const auto abcd = bytes("abcd");
  const auto abce = bytes("abce");
  const auto abc = bytes("abc");
  TVSXVariant a, b, c, a2;
  a.SetData(abcd.get(), 4, btBytes, false);
  b.SetData(abce.get(), 4, btBytes, false);
  c.SetData(abc.get(), 3, btBytes, false);
  a2.SetData(abcd.get(), 4, btBytes, false);
  EXPECT_EQ(a.Compare(b, true, false, false), 1);
  EXPECT_EQ(b.Compare(a, true, false, false), 2);
  EXPECT_EQ(a.Compare(a2, true, false, false), 0);
  EXPECT_EQ(c.Compare(a, true, false, false), 1);
  EXPECT_EQ(a.Compare(c, true, false, false), 2);
  // A length bounds both sides as before; sizes unknown and no length refuse.
  EXPECT_EQ(CompareValueBuffers(abcd.get(), abce.get(), btBytes, btBytes, false, false, 3, false), 0);
  EXPECT_EQ(CompareSizedValueBuffers(abcd.get(), 4, abce.get(), 4, btBytes, btBytes, false, false, -1, false), 1);
  EXPECT_EQ(testutil::NativeErrorOf([&] {
              CompareValueBuffers(abcd.get(), abce.get(), btBytes, btBytes, false, false, -1, false);
            }),
            30507);
}

TEST(CompareValueBuffersTest, TextsStopAtTheirBufferEnd) {
  // A STRING value whose size leaves out the terminator (as a caller may
  // borrow a full field) is read to its size only.
  auto full = std::make_unique<std::byte[]>(3);
  std::memcpy(full.get(), "abc", 3);
  TVSXVariant text, other;
  text.SetData(full.get(), 3, btString, false);
  other.SetAsString("abc");
  EXPECT_EQ(text.Compare(other, true, false, false), 0);
}

TEST(CompareValueBuffersTest, SameTypeIntegersMatchAModel) {
  std::mt19937_64 rng(6);
  const std::uint8_t types[] = {btShortint, btSmallint, btInteger, btLargeint, btByte,
                                btWord,     btCardinal, btDate,    btTime};
  for (int i = 0; i < 20000; ++i) {
    const std::uint8_t type = types[rng() % std::size(types)];
    TVSXValueBytes a, b;
    StoreIntegerValue(type, a.Allocate(8), static_cast<std::int64_t>(rng()));
    StoreIntegerValue(type, b.Allocate(8), static_cast<std::int64_t>(rng() % 4 == 0 ? 0 : rng()));
    const std::int64_t x = LoadIntegerValue(type, a.Data());
    const std::int64_t y = LoadIntegerValue(type, b.Data());
    const int expected = x < y ? 1 : (x > y ? 2 : 0);
    ASSERT_EQ(CompareValueBuffers(a.Data(), b.Data(), type, type, false, false, -1, false), expected);
  }
}

}  // namespace
}  // namespace vsx
