#include "engine/sql/values/variant.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/sql/values/compare_values.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/memory_manager.h"
#include "platform/exception.h"
#include "tests/engine/sql/values/value_literal_util.h"

namespace vsx {
namespace {

using testing::MakeValue;
using testing::Render;

// A value from a literal (nullptr: a NULL of that type).
void Set(TVSXVariant& v, std::uint8_t type, const char* literal) {
  if (literal == nullptr) {
    v.Clear(type);
    return;
  }
  TVSXValueBytes bytes;
  MakeValue(type, literal, bytes);
  v.SetData(bytes.Data(), bytes.Size(), type, true);
}

// "<type>:<rendered>", "<type>:NULL" or "E<code>" for an engine error.
std::string Show(const TVSXVariant& v) {
  const std::string type = std::to_string(v.DataType()) + ":";
  if (v.IsNull()) return type + "NULL";
  return type + Render(v.DataType(), v.Data(), v.Size());
}

TEST(VariantAccessTest, EmptyTextsAndNulls) {
  TVSXVariant v(btString);
  v.SetAsString("");
  EXPECT_TRUE(v.IsNull());
  EXPECT_EQ(v.GetAsString(), "");
  EXPECT_EQ(v.GetAsWideString(), u"");
  try {
    v.GetAsInteger();
    FAIL();
  } catch (const EVSXException& e) {
    EXPECT_EQ(e.NativeError(), 30016);
  }
}

TEST(VariantAccessTest, SettersKeepTheValuesType) {
  TVSXVariant v(btString);
  v.SetAsInteger(42);
  EXPECT_EQ(Show(v), "3:42");
  EXPECT_EQ(v.GetAsInteger(), 42);
  EXPECT_EQ(v.GetAsDouble(), 42.0);
  TVSXVariant untyped;
  untyped.SetAsDouble(2.5);
  EXPECT_EQ(Show(untyped), "13:2.5");
  untyped.SetAsString("7.25");
  EXPECT_EQ(Show(untyped), "13:7.25");
  EXPECT_EQ(untyped.GetAsString(), "7.25");
  EXPECT_EQ(untyped.GetAsInteger(), 7);
}

TEST(VariantAccessTest, EveryAccessorRoundTrips) {
  TVSXVariant v;
  v.SetAsShortint(-5);
  EXPECT_EQ(v.GetAsShortint(), -5);
  v.Clear(0);
  v.SetAsSmallint(-300);
  EXPECT_EQ(v.GetAsSmallint(), -300);
  v.Clear(0);
  v.SetAsLargeint(std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(v.GetAsLargeint(), std::numeric_limits<std::int64_t>::min());
  v.Clear(0);
  v.SetAsByte(200);
  EXPECT_EQ(v.GetAsByte(), 200);
  v.Clear(0);
  v.SetAsWord(65535);
  EXPECT_EQ(v.GetAsWord(), 65535);
  v.Clear(0);
  v.SetAsCardinal(4000000000u);
  EXPECT_EQ(v.GetAsCardinal(), 4000000000u);
  EXPECT_EQ(v.GetAsLargeint(), 4000000000);
  v.Clear(0);
  v.SetAsSingle(1.5f);
  EXPECT_EQ(v.GetAsSingle(), 1.5f);
  v.Clear(0);
  v.SetAsExtended(1.0L / 3);
  EXPECT_EQ(v.GetAsExtended(), 1.0L / 3);
  v.Clear(0);
  v.SetAsCurrency(12.5);
  EXPECT_EQ(Show(v), "22:12.5");
  v.Clear(0);
  v.SetAsBoolean(true);
  EXPECT_EQ(Show(v), "21:true");
  EXPECT_EQ(v.GetAsString(), "True");
  v.Clear(0);
  v.SetAsDate(36526.0);
  EXPECT_EQ(Show(v), "15:2000-01-01");
  EXPECT_EQ(v.GetAsDayNumber(), 730120);
  EXPECT_EQ(v.GetAsDate(), 36526.0);
  v.Clear(0);
  v.SetAsTime(0.5);
  EXPECT_EQ(v.GetAsMilliseconds(), 43200000);
  EXPECT_EQ(v.GetAsTime(), 0.5);
  v.Clear(0);
  v.SetAsDateTime(36526.5);
  EXPECT_EQ((v.GetAsTimeStamp()), (TVSXTimeStamp{730120, 43200000}));
  EXPECT_EQ(v.GetAsDateTime(), 36526.5);
  v.Clear(0);
  v.SetAsWideString(u"\u0416ab");
  EXPECT_EQ(v.GetAsWideString(), u"\u0416ab");
  EXPECT_EQ(v.GetStringLength(), 3);
  EXPECT_EQ(v.GetAsString(), "?ab");
}

TEST(VariantAccessTest, BlobReadsAsItsBytes) {
  TVSXVariant v;
  const char bytes[] = "a\0b";  // 4 bytes with the terminator
  v.SetData(bytes, 4, btBlob, true);
  EXPECT_EQ(v.GetAsString(), std::string("a\0b", 3));
}

TEST(VariantAccessTest, SmallValuesNeedNoEngineMemory) {
  const std::int64_t before = EngineMemoryManager().AllocatedBytes();
  TVSXVariant a(btInteger), b(btLargeint), c(btString);
  a.SetAsInteger(1);
  b.SetAsLargeint(2);
  a.Add(b);
  a.Multiply(b);
  c.SetAsString("short text");
  c.Add(a);
  EXPECT_EQ(Show(c), "3:short text6");
  EXPECT_EQ(EngineMemoryManager().AllocatedBytes(), before);
}

TEST(VariantAccessTest, ConvertToAndSetDataType) {
  TVSXVariant v(btString);
  v.SetAsString("abc");
  try {
    v.ConvertTo(btInteger);
    FAIL();
  } catch (const EVSXException& e) {
    EXPECT_EQ(e.NativeError(), 30051);
  }
  EXPECT_EQ(Show(v), "3:abc");  // unchanged
  v.SetDataType(btInteger);
  EXPECT_EQ(Show(v), "7:NULL");
  v.SetDataType(btDate);
  EXPECT_EQ(Show(v), "15:NULL");
  TVSXVariant memo;
  v.Clear(0);
  memo.SetData("abc", 3, btMemo, true);  // no terminator in a memo
  memo.ConvertTo(btString);
  EXPECT_EQ(Show(memo), "3:abc");
  EXPECT_EQ(memo.Size(), 4);
}

struct ArithmeticCase {
  const char* name;
  char op;  // + * / or n (negate)
  std::uint8_t type1;
  const char* literal1;
  std::uint8_t type2;
  const char* literal2;
  const char* expected;  // Show() of the left value, or "E<code>"
};

std::string Calculate(const ArithmeticCase& c) {
  TVSXVariant left, right;
  Set(left, c.type1, c.literal1);
  if (c.op != 'n') Set(right, c.type2, c.literal2);
  try {
    switch (c.op) {
      case '+':
        left.Add(right);
        break;
      case '*':
        left.Multiply(right);
        break;
      case '/':
        left.Divide(right);
        break;
      default:
        left.Negate();
        break;
    }
  } catch (const EVSXException& e) {
    return "E" + std::to_string(e.NativeError());
  } catch (const platform::Exception& e) {
    return std::string("P:") + e.what();
  }
  return Show(left);
}

class VariantArithmeticTest : public ::testing::TestWithParam<ArithmeticCase> {};

TEST_P(VariantArithmeticTest, Computes) {
  EXPECT_EQ(Calculate(GetParam()), GetParam().expected);
}

const ArithmeticCase kArithmeticCases[] = {
    {"StringPlusNull", '+', btString, "ab", btInteger, nullptr, "3:ab"},
    {"IntegerPlusNull", '+', btInteger, "1", btInteger, nullptr, "7:NULL"},
    {"NullStringPlusString", '+', btString, nullptr, btString, "x", "3:x"},
    {"NullIntegerPlusInteger", '+', btInteger, nullptr, btInteger, "1", "7:NULL"},
    {"IntegerWraps", '+', btInteger, "2147483647", btInteger, "1", "7:-2147483648"},
    {"ShortintWraps", '+', btShortint, "127", btShortint, "1", "5:-128"},
    {"LargeintWraps", '+', btLargeint, "9223372036854775807", btLargeint, "1", "8:-9223372036854775808"},
    {"ByteWraps", '+', btByte, "255", btByte, "1", "9:0"},
    {"SmallintWithWordIsWord", '+', btSmallint, "-1", btWord, "2", "10:1"},
    {"StringConcatenates", '+', btString, "a", btInteger, "1", "3:a1"},
    {"WideConcatenates", '+', btString, "a", btWideString, "\xD0\x96", "4:a\xD0\x96"},
    {"DoublePlusInteger", '+', btFloat, "1.5", btInteger, "2", "13:3.5"},
    {"CurrencyPlusDouble", '+', btCurrency, "1.25", btFloat, "1", "13:2.25"},
    {"DatePlusDays", '+', btDate, "2000-01-31", btInteger, "1", "15:2000-02-01"},
    {"LogicalOr", '+', btLogical, "false", btLogical, "true", "21:true"},
    {"DateTimeCarries", '+', btDateTime, "#10 #80000000", btDateTime, "#1 #10000000",
     "17:0001-01-12 01:00:00.000"},
    {"DateTimeBorrows", '+', btDateTime, "#10 01:00:00", btFloat, "-0.25", "17:0001-01-09 19:00:00.000"},
    {"DateTimePlusTimeCrossesMidnight", '+', btDateTime, "#10 01:00:00", btTime, "23:30:00",
     "17:0001-01-11 00:30:00.000"},
    {"DateTimeMinusDaysAndTime", '+', btDateTime, "#10 00:00:00", btFloat, "-1.5",
     "17:0001-01-08 12:00:00.000"},
    {"BlobCannotAdd", '+', btBlob, "x", btInteger, "1", "E30052"},
    {"IntegerMultiplyWraps", '*', btInteger, "65536", btInteger, "65536", "7:0"},
    {"WordMultiplyWraps", '*', btWord, "300", btWord, "300", "10:24464"},
    {"DoubleMultiply", '*', btFloat, "1.5", btFloat, "-2", "13:-3"},
    {"MultiplyByNull", '*', btInteger, "3", btInteger, nullptr, "7:NULL"},
    {"NullStringMultiply", '*', btString, nullptr, btInteger, "3", "3:NULL"},
    {"StringMultiply", '*', btString, "2", btInteger, "3", "E30126"},
    {"DateTimeMultiplyCarries", '*', btDateTime, "#2 12:00:00", btDateTime, "#3 #3",
     "17:0001-01-07 12:00:00.000"},
    {"IntegerDivideTruncates", '/', btInteger, "7", btInteger, "2", "7:3"},
    {"NegativeDivideTruncates", '/', btInteger, "-7", btInteger, "2", "7:-3"},
    {"DivideByZero", '/', btInteger, "7", btInteger, "0", "E30128"},
    {"LowestIntegerByMinusOne", '/', btInteger, "-2147483648", btInteger, "-1", "E30128"},
    {"LowestLargeintByMinusOne", '/', btLargeint, "-9223372036854775808", btLargeint, "-1", "E30128"},
    {"LowestShortintByMinusOneWraps", '/', btShortint, "-128", btShortint, "-1", "5:-128"},
    {"CardinalDividesUnsigned", '/', btCardinal, "4294967295", btCardinal, "2", "11:2147483647"},
    {"DoubleDivide", '/', btFloat, "1", btFloat, "4", "13:0.25"},
    {"DoubleDivideByZero", '/', btFloat, "1", btFloat, "0", "E30128"},
    {"ZeroDivideByZero", '/', btFloat, "0", btInteger, "0", "E30128"},
    {"SingleDivideOverflows", '/', btSingle, "3e38", btSingle, "0.01", "E30128"},
    {"DateDivideByZero", '/', btDate, "#10", btInteger, "0", "E30128"},
    {"StringDivide", '/', btString, "4", btInteger, "2", "E30127"},
    {"LogicalDivideIsOr", '/', btLogical, "true", btLogical, "false", "21:true"},
    {"NegateByte", 'n', btByte, "5", 0, nullptr, "9:251"},
    {"NegateCardinal", 'n', btCardinal, "1", 0, nullptr, "11:4294967295"},
    {"NegateLowestShortint", 'n', btShortint, "-128", 0, nullptr, "5:-128"},
    {"NegateLowestSmallint", 'n', btSmallint, "-32768", 0, nullptr, "6:-32768"},
    {"NegateLowestInteger", 'n', btInteger, "-2147483648", 0, nullptr, "P:Integer overflow"},
    {"NegateLowestLargeint", 'n', btLargeint, "-9223372036854775808", 0, nullptr, "P:Integer overflow"},
    {"NegateEmptyDate", 'n', btDate, "empty", 0, nullptr, "P:Integer overflow"},
    {"NegateDate", 'n', btDate, "#5", 0, nullptr, "15:#-5"},
    {"NegateDouble", 'n', btFloat, "2.5", 0, nullptr, "13:-2.5"},
    {"NegateCurrency", 'n', btCurrency, "-1", 0, nullptr, "22:1"},
    {"NegateLogical", 'n', btLogical, "true", 0, nullptr, "21:false"},
    {"NegateTime", 'n', btTime, "#5", 0, nullptr, "E30123"},
    {"NegateString", 'n', btString, "5", 0, nullptr, "E30123"},
    {"NegateNull", 'n', btInteger, nullptr, 0, nullptr, "7:NULL"},
};

INSTANTIATE_TEST_SUITE_P(Table, VariantArithmeticTest, ::testing::ValuesIn(kArithmeticCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VariantArithmeticTest, DivisionErrorCarriesThePlatformMessage) {
  TVSXVariant a(btInteger), b(btInteger);
  a.SetAsInteger(7);
  b.SetAsInteger(0);
  try {
    a.Divide(b);
    FAIL();
  } catch (const EVSXException& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Division error: Division by zero", 0), 0u) << e.what();
  }
}

TEST(VariantArithmeticTest, IntegerArithmeticMatchesModularModel) {
  std::mt19937_64 rng(2101);
  const std::uint8_t types[] = {btShortint, btSmallint, btInteger, btLargeint, btByte, btWord, btCardinal};
  for (int i = 0; i < 5000; ++i) {
    const std::uint8_t type = types[rng() % std::size(types)];
    const int bits = GetBaseTypeDataSize(type, 0) * 8;
    const std::uint64_t mask = bits == 64 ? ~0ULL : (1ULL << bits) - 1;
    const std::uint64_t x = rng() & mask, y = rng() & mask;
    TVSXValueBytes bx, by;
    StoreIntegerValue(type, bx.Allocate(8), static_cast<std::int64_t>(x));
    StoreIntegerValue(type, by.Allocate(8), static_cast<std::int64_t>(y));
    TVSXVariant a, b, m, n;
    a.SetData(bx.Data(), GetBaseTypeDataSize(type, 0), type, true);
    b.SetData(by.Data(), GetBaseTypeDataSize(type, 0), type, true);
    m.Assign(a, true);
    a.Add(b);
    m.Multiply(b);
    TVSXValueBytes sum, product;
    StoreIntegerValue(type, sum.Allocate(8), static_cast<std::int64_t>((x + y) & mask));
    StoreIntegerValue(type, product.Allocate(8), static_cast<std::int64_t>((x * y) & mask));
    ASSERT_EQ(LoadIntegerValue(type, a.Data()), LoadIntegerValue(type, sum.Data())) << int(type);
    ASSERT_EQ(LoadIntegerValue(type, m.Data()), LoadIntegerValue(type, product.Data())) << int(type);
  }
}

TEST(VariantCompareTest, FoldsNullCodesUnlessRaw) {
  TVSXVariant nullValue(btInteger), one(btInteger);
  one.SetAsInteger(1);
  EXPECT_EQ(nullValue.Compare(one, false, false, false), 1);
  EXPECT_EQ(nullValue.Compare(one, true, false, false), 3);
  EXPECT_EQ(one.Compare(nullValue, false, false, false), 2);
  EXPECT_EQ(one.Compare(nullValue, true, false, false), 4);
  EXPECT_EQ(nullValue.Compare(nullValue, false, false, false), 0);
  EXPECT_EQ(nullValue.Compare(nullValue, true, false, false), 5);
}

// Two values of one integer-coded type compare as numbers on a short way;
// the answer must be the general comparison's for every pair: the types'
// limits, random bytes (a LOGICAL's any non-zero bytes are true), NULLs.
TEST(VariantCompareTest, IntegerCodedValuesCompareAsTheGeneralComparisonDoes) {
  const std::pair<std::uint8_t, std::int32_t> types[] = {
      {btShortint, 1}, {btByte, 1},     {btSmallint, 2}, {btWord, 2}, {btLogical, 2},
      {btInteger, 4},  {btCardinal, 4}, {btDate, 4},     {btTime, 4}, {btLargeint, 8}};
  std::mt19937_64 random(57);
  for (const auto& [type, width] : types) {
    std::vector<std::vector<std::byte>> values;
    for (std::uint64_t bits : {0ull, 1ull, ~0ull, 0x7Full, 0x80ull, 0x7FFFull, 0x8000ull, 0x7FFFFFFFull,
                               0x80000000ull, 0x7FFFFFFFFFFFFFFFull, 0x8000000000000000ull}) {
      std::vector<std::byte> bytes(static_cast<std::size_t>(width));
      std::memcpy(bytes.data(), &bits, bytes.size());
      values.push_back(bytes);
    }
    for (int i = 0; i < 40; ++i) {
      const std::uint64_t bits = random();
      std::vector<std::byte> bytes(static_cast<std::size_t>(width));
      std::memcpy(bytes.data(), &bits, bytes.size());
      values.push_back(bytes);
    }
    for (std::size_t i = 0; i <= values.size(); ++i) {
      for (std::size_t j = 0; j <= values.size(); ++j) {
        // The last place stands for a NULL.
        TVSXVariant a(type), b(type);
        if (i < values.size()) a.SetData(values[i].data(), width, type, true);
        if (j < values.size()) b.SetData(values[j].data(), width, type, true);
        const int general = CompareSizedValueBuffers(a.Data(), a.IsNull() ? -1 : width, b.Data(), b.IsNull() ? -1 : width,
                                                     type, type, a.IsNull(), b.IsNull(), -1, false);
        ASSERT_EQ(a.Compare(b, true, false, false), general) << "type " << int(type) << " pair " << i << ", " << j;
      }
    }
  }
}

TEST(VariantCompareTest, LimitToLengthIsAPrefixComparison) {
  TVSXVariant name(btString), prefix(btString);
  name.SetAsString("Anderson");
  prefix.SetAsString("and");
  EXPECT_EQ(name.Compare(prefix, false, true, true), 0);
  EXPECT_EQ(name.Compare(prefix, false, true, false), 2);
  EXPECT_EQ(name.Compare(prefix, false, false, true), 2);
}

}  // namespace
}  // namespace vsx

namespace vsx {
namespace {

TEST(VariantPlatformTest, SetAsVariantUsesTheMatchingSetter) {
  TVSXVariant v;
  TPlatformVariant in;
  in.VType = varWord;
  in.Integer = 65535;
  v.SetAsVariant(in);
  EXPECT_EQ(Show(v), "10:65535");
  in.VType = varNull;
  v.SetAsVariant(in);
  EXPECT_EQ(Show(v), "10:NULL");  // type kept
  TVSXVariant text(btString);
  in.VType = varOleStr;
  in.Wide = u"\u00e9t\u00e9";
  text.SetAsVariant(in);
  EXPECT_EQ(Show(text), "3:\xE9t\xE9");
  in.VType = varDispatch;
  try {
    text.SetAsVariant(in);
    FAIL();
  } catch (const EVSXException& e) {
    EXPECT_EQ(e.NativeError(), 30113);
    EXPECT_EQ(std::string(e.what()).rfind("Unsupported Variant Type 9", 0), 0u) << e.what();
  }
}

TEST(VariantPlatformTest, GetAsVariantByBaseType) {
  TPlatformVariant out;
  TVSXVariant v(btCardinal);
  v.GetAsVariant(out);
  EXPECT_EQ(out.VType, varNull);
  v.SetAsCardinal(4000000000u);
  v.GetAsVariant(out);
  EXPECT_EQ(out.VType, varLongWord);
  EXPECT_EQ(out.Integer, 4000000000);
  TVSXVariant when(btTime);
  when.SetAsMilliseconds(43200000);
  when.GetAsVariant(out);
  EXPECT_EQ(out.VType, varDate);
  EXPECT_EQ(out.Real, 0.5);
  TVSXVariant money(btCurrency);
  money.SetAsCurrency(2.5);
  money.GetAsVariant(out);
  EXPECT_EQ(out.VType, varDouble);
  EXPECT_EQ(out.Real, 2.5);
  TVSXVariant memo;
  memo.SetData("abc", 4, btMemo, true);
  try {
    memo.GetAsVariant(out);
    FAIL();
  } catch (const EVSXException& e) {
    EXPECT_EQ(e.NativeError(), 30114);
    EXPECT_EQ(std::string(e.what()).rfind("Unsupported Variant Type MEMO", 0), 0u) << e.what();
  }
}

}  // namespace
}  // namespace vsx
