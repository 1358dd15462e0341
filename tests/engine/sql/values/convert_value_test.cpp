#include "engine/sql/values/convert_value.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/memory_manager.h"
#include "platform/format_settings.h"
#include "tests/engine/sql/values/value_literal_util.h"

namespace vsx {
namespace {

using testing::MakeValue;
using testing::Render;

struct ConvertCase {
  const char* name;
  std::uint8_t source;
  const char* literal;
  std::uint8_t target;
  const char* expected;  // rendered result, or "E30051" / "E30052"
};

std::string Convert(std::uint8_t source, const char* literal, std::uint8_t target, std::int32_t size = -1) {
  TVSXValueBytes in;
  MakeValue(source, literal, in);
  try {
    TVSXValueBytes out;
    ConvertValueInto(in.Data(), size, source, target, out);
    return Render(target, out.Data(), out.Size());
  } catch (const EVSXException& e) {
    return "E" + std::to_string(e.NativeError());
  }
}

class ConvertValueTest : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertValueTest, FollowsTheMatrix) {
  const ConvertCase& c = GetParam();
  EXPECT_EQ(Convert(c.source, c.literal, c.target), c.expected);
}

const ConvertCase kCases[] = {
    // Texts to numbers: '.' for floats whatever the settings, the whole text.
    {"StringToDouble", btString, "12.5", btFloat, "12.5"},
    {"StringWithCommaToDouble", btString, "12,5", btFloat, "E30051"},
    {"StringWithBlanksToDouble", btString, " -1.5E2 ", btFloat, "-150"},
    {"StringToInteger", btString, "-42", btInteger, "-42"},
    {"HexStringToInteger", btString, "$FF", btInteger, "255"},
    {"StringTooLargeForInteger", btString, "2147483648", btInteger, "E30051"},
    {"StringToSmallintKeepsLowBytes", btString, "70000", btSmallint, "4464"},
    {"StringToLargeint", btString, "9223372036854775807", btLargeint, "9223372036854775807"},
    {"WideStringToLargeint", btWideString, "-9223372036854775808", btLargeint, "-9223372036854775808"},
    {"MemoToLargeintUses32Bits", btMemo, "2147483648", btLargeint, "E30051"},
    {"MemoToLargeint", btMemo, "-7", btLargeint, "-7"},
    {"StringNotANumber", btString, "abc", btInteger, "E30051"},
    {"StringToCurrency", btString, "12.34567", btCurrency, "12.3457"},
    {"TextTrueToLogical", btString, "true", btLogical, "true"},
    {"TextTRUEToLogical", btString, "TRUE", btLogical, "true"},
    {"TextOneToLogical", btWideString, "1", btLogical, "true"},
    {"TextYesIsFalse", btString, "yes", btLogical, "false"},
    // Dates: digit groups for 8-bit texts first, then the format settings.
    {"DigitGroupDate", btString, "2007-03-15", btDate, "2007-03-15"},
    {"DigitGroupDateIgnoresSettingsForWide", btWideString, "2007-03-15", btDate, "E30051"},
    {"LocaleDateFromWide", btWideString, "3/15/2007", btDate, "2007-03-15"},
    {"LocaleDateFromString", btString, "3/15/2007", btDate, "2007-03-15"},
    {"DateThatDoesNotExist", btString, "2007-02-30", btDate, "E30051"},
    {"DigitGroupDateTime", btString, "2007-03-15 13:45:30", btDateTime, "2007-03-15 13:45:30.000"},
    {"DigitGroupDateToDateTime", btString, "2007-03-15", btDateTime, "2007-03-15 00:00:00.000"},
    {"LocaleDateTime", btString, "1/1/2000 12:00:00 PM", btDateTime, "2000-01-01 12:00:00.000"},
    {"DigitGroupTime", btString, "13:45:30", btTime, "13:45:30.000"},
    {"LocaleTime", btWideString, "1:05 PM", btTime, "13:05:00.000"},
    // Text widths.
    {"AnsiToWide", btString, "caf\xE9", btWideString, "caf\xC3\xA9"},
    {"WideToAnsi", btWideString, "\xCE\xA9x", btString, "?x"},
    {"WideToWideChar", btWideString, "\xD0\x96\xF0\x9F\x98\x80", btWideChar, "\xD0\x96\xF0\x9F\x98\x80"},
    {"StringToBlob", btString, "ab", btBlob, "61 62 00"},
    {"WideToBlob", btWideString, "ab", btBlob, "61 00 62 00 00 00"},
    {"WideMemoToString", btWideMemo, "memo", btString, "memo"},
    // Integers.
    {"IntegerToByteTruncates", btInteger, "300", btByte, "44"},
    {"NegativeToCardinal", btInteger, "-1", btCardinal, "4294967295"},
    {"CardinalToText", btCardinal, "4294967295", btString, "4294967295"},
    {"CardinalToLargeintZeroExtends", btCardinal, "4294967295", btLargeint, "4294967295"},
    {"SmallintToLargeintSignExtends", btSmallint, "-2", btLargeint, "-2"},
    {"LargeintToWide", btLargeint, "-9223372036854775808", btWideString, "-9223372036854775808"},
    {"IntegerToDouble", btInteger, "-7", btFloat, "-7"},
    {"IntegerToDateTime", btInteger, "730120", btDateTime, "2000-01-01 00:00:00.000"},
    {"IntegerToLogical", btInteger, "2", btLogical, "true"},
    {"ZeroToLogical", btByte, "0", btLogical, "false"},
    // Floats.
    {"DoubleToIntegerTruncates", btFloat, "3.99", btInteger, "3"},
    {"NegativeDoubleToInteger", btFloat, "-3.99", btInteger, "-3"},
    {"DoubleToDateTime", btFloat, "730120.5", btDateTime, "2000-01-01 12:00:00.000"},
    {"DoubleToTime", btFloat, "86400001.7", btTime, "00:00:00.001"},
    {"DoubleTooLargeForLargeint", btFloat, "1e19", btLargeint, "E30051"},
    {"NaNToInteger", btFloat, "nan", btInteger, "E30051"},
    {"DoubleTooLargeForSingle", btFloat, "1e300", btSingle, "E30051"},
    {"NaNToLogicalIsFalse", btFloat, "nan", btLogical, "false"},
    {"DoubleText", btFloat, "0.1", btString, "0.1"},
    {"LargeDoubleText", btFloat, "1e20", btString, "1E20"},
    {"SmallDoubleText", btFloat, "0.00001", btString, "1E-5"},
    {"FixedDoubleText", btFloat, "0.0001", btString, "0.0001"},
    {"DoubleText15Digits", btFloat, "123456789012345", btString, "123456789012345"},
    {"DoubleText16Digits", btFloat, "1234567890123456", btString, "1.23456789012346E15"},
    {"NegativeDoubleText", btExtended, "-2.5", btString, "-2.5"},
    {"SingleText", btSingle, "0.1", btString, "0.100000001490116"},
    // Dates and times.
    {"EmptyDateToText", btDate, "empty", btString, ""},
    {"EmptyDateToLogical", btDate, "empty", btLogical, "false"},
    {"DateToText", btDate, "2000-01-01", btString, "1/1/2000"},
    {"DateToTime", btDate, "#-5", btTime, "#-5"},
    {"DateToDouble", btDate, "#730120", btFloat, "730120"},
    {"MidnightToText", btTime, "00:00:00", btString, ""},
    {"TimeToText", btTime, "13:05:09", btWideString, "1:05:09 PM"},
    {"TimeToDateTimeHasEmptyDate", btTime, "01:00:00", btDateTime, "empty 01:00:00.000"},
    {"TimeToLogical", btTime, "#0", btLogical, "false"},
    {"DateTimeToDouble", btDateTime, "2000-01-01 12:00:00", btFloat, "730120.5"},
    {"DateTimeToCurrency", btDateTime, "2000-01-01 00:00:00.001", btCurrency, "730120"},
    {"EmptyDateTimeToText", btDateTime, "empty #0", btString, ""},
    {"DateTimeToText", btDateTime, "2000-01-01 12:00:00", btString, "1/1/2000 12:00:00 PM"},
    {"DateTimeWithoutTimeToText", btDateTime, "2000-01-01 00:00:00", btString, "1/1/2000"},
    {"DateTimeToInteger", btDateTime, "2000-01-01 12:00:00", btInteger, "730120"},
    {"EmptyDateTimeToDouble", btDateTime, "empty 12:00:00", btFloat, "0.5"},
    // LOGICAL and CURRENCY.
    {"LogicalToText", btLogical, "true", btString, "True"},
    {"LogicalToWide", btLogical, "false", btWideString, "False"},
    {"LogicalToInteger", btLogical, "true", btInteger, "1"},
    {"LogicalToDouble", btLogical, "true", btFloat, "1"},
    {"LogicalToDate", btLogical, "true", btDate, "E30052"},
    {"LogicalToCurrency", btLogical, "true", btCurrency, "E30052"},
    {"CurrencyText", btCurrency, "12.34567", btString, "12.3457"},
    {"WholeCurrencyText", btCurrency, "-3", btString, "-3"},
    {"CurrencyToInteger", btCurrency, "-3.7", btInteger, "-3"},
    {"CurrencyToDate", btCurrency, "1", btDate, "E30052"},
    {"CurrencyOutOfRangeToText", btCurrency, "1e300", btString, "E30051"},
    // Pairs that are never converted.
    {"BlobToString", btBlob, "x", btString, "E30052"},
    {"StringToMemo", btString, "x", btMemo, "E30052"},
    {"IntegerToBlob", btInteger, "1", btBlob, "E30052"},
    {"UntypedTarget", btInteger, "1", 0, "E30052"},
    {"SameTypeCopies", btDate, "2007-03-15", btDate, "2007-03-15"},
};

INSTANTIATE_TEST_SUITE_P(Table, ConvertValueTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConvertValueSettingsTest, FloatsIgnoreTheSettingsCurrencyFollowsThem) {
  platform::TFormatSettings comma = platform::DefaultFormatSettings();
  comma.DecimalSeparator = ',';
  platform::ScopedFormatSettings scoped(comma);
  EXPECT_EQ(Convert(btString, "12.5", btFloat), "12.5");
  EXPECT_EQ(Convert(btString, "12,5", btFloat), "E30051");
  EXPECT_EQ(Convert(btString, "12,5", btCurrency), "12.5");
  EXPECT_EQ(Convert(btFloat, "12.5", btString), "12,5");
  EXPECT_EQ(Convert(btCurrency, "0.25", btString), "0,25");
}

TEST(ConvertValueSettingsTest, DatesFollowTheDateOrder) {
  platform::TFormatSettings german = platform::DefaultFormatSettings();
  german.ShortDateFormat = "dd.MM.yyyy";
  german.DateSeparator = '.';
  german.LongTimeFormat = "hh:nn:ss";
  platform::ScopedFormatSettings scoped(german);
  EXPECT_EQ(Convert(btString, "15.03.2007", btDate), "2007-03-15");
  EXPECT_EQ(Convert(btDate, "2007-03-05", btString), "05.03.2007");
  EXPECT_EQ(Convert(btDateTime, "2007-03-05 13:05:09", btString), "05.03.2007 13:05:09");
  EXPECT_EQ(Convert(btString, "2007-03-15", btDate), "2007-03-15");  // digit groups still win
}

TEST(ConvertValueTest, MemoWithSizeTakesExactlyThoseBytes) {
  EXPECT_EQ(Convert(btMemo, "abcdef", btString, 3), "abc");
  EXPECT_EQ(Convert(btMemo, "abcdef", btChar, -1), "abcdef");
}

TEST(ConvertValueTest, LongWideTextKeepsEveryCharacter) {
  std::u16string text;
  for (int i = 0; i < 10000; ++i) text += static_cast<char16_t>(0x0400 + i % 200);
  text += u"\U0001F600";
  TVSXValueBytes in;
  in.AssignWide(text);
  const std::pair<std::uint8_t, std::uint8_t> pairs[] = {{btWideString, btWideString},
                                                         {btWideString, btWideChar},
                                                         {btWideMemo, btWideString},
                                                         {btWideChar, btWideString}};
  for (const auto& [source, target] : pairs) {
    TVSXValueBytes out;
    ConvertValueInto(in.Data(), in.Size(), source, target, out);
    EXPECT_EQ(WideTextOf(out.Data(), out.Size()), text) << int(source) << " to " << int(target);
  }
}

TEST(ConvertValueTest, TextIsNeverReadPastTheGivenSize) {
  // No terminator inside the given size: the text stops at the size.
  const char bytes[] = {'4', '2', '7'};
  TVSXValueBytes out;
  ConvertValueInto(reinterpret_cast<const std::byte*>(bytes), 2, btString, btInteger, out);
  EXPECT_EQ(Render(btInteger, out.Data(), out.Size()), "42");
}

TEST(ConvertValueTest, ReturnsAnEngineBlockTheCallerFrees) {
  TVSXValueBytes in;
  MakeValue(btInteger, "12", in);
  const std::int64_t before = EngineMemoryManager().AllocatedBytes();
  std::int32_t newSize = 0;
  std::byte* block = ConvertValue(in.Data(), -1, btInteger, btString, newSize);
  EXPECT_EQ(newSize, 3);
  EXPECT_EQ(EngineMemoryManager().GetMemSize(block), 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block)), "12");
  EngineMemoryManager().FreeAndNillMem(block);
  EXPECT_EQ(EngineMemoryManager().AllocatedBytes(), before);
}

TEST(ConvertValueTest, ErrorMessageNamesBothTypes) {
  TVSXValueBytes in, out;
  MakeValue(btLogical, "true", in);
  try {
    ConvertValueInto(in.Data(), -1, btLogical, btDate, out);
    FAIL();
  } catch (const EVSXException& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Cannot cast from 'LOGICAL' to 'DATE'", 0), 0u) << e.what();
  }
}

}  // namespace
}  // namespace vsx
