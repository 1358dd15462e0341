#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(CodePageTest, EveryByteRoundTripsThroughUtf16AndUtf8) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::u16string wide = Cp1252ToUtf16(all);
  ASSERT_EQ(wide.size(), 256u);
  EXPECT_EQ(Utf16ToCp1252(wide), all);
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
  EXPECT_EQ(Utf8ToUtf16(Cp1252ToUtf8(all)), wide);
}

TEST(CodePageTest, MapsTheWindowsRangeAndItsGaps) {
  struct Case {
    unsigned char byte;
    char16_t unit;
  };
  const Case cases[] = {{0x41, u'A'},   {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160}, {0x8D, 0x008D},
                        {0x9C, 0x0153}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF}};
  for (const Case& c : cases) {
    EXPECT_EQ(Cp1252ToChar16(static_cast<char>(c.byte)), c.unit) << int(c.byte);
    EXPECT_EQ(static_cast<unsigned char>(Char16ToCp1252(c.unit)), c.byte) << int(c.byte);
  }
}

TEST(CodePageTest, UnmappableCharactersBecomeOneQuestionMarkEach) {
  // U+0080 has no byte (0x80 is the euro sign); a pair and a lone surrogate are one character each.
  const std::u16string text = u"a\u0080\u4E2D\U0001F600\xD800z";
  EXPECT_EQ(Utf16ToCp1252(text), "a????z");
  EXPECT_FALSE(IsCp1252Char(0x0080));
  EXPECT_TRUE(IsCp1252Char(0x20AC));
}

TEST(CodePageTest, Utf8ConvertsBothWaysAndSurvivesMalformedInput) {
  const std::u16string text = u"Gr\u00FC\u00DFe \u20AC \U0001F600";
  EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
  EXPECT_EQ(Utf16ToUtf8(u"\u00E9"), "\xC3\xA9");
  // Truncated sequence, stray continuation byte, overlong form, encoded surrogate.
  const struct {
    std::string in;
    std::u16string out;
  } cases[] = {{"a\xC3", u"a\uFFFD"},
               {"\x80z", u"\uFFFDz"},
               {"\xC0\xAF", u"\uFFFD\uFFFD"},
               {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
               {"\xE2\x82", u"\uFFFD\uFFFD"}};
  for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16(c.in), c.out);
  EXPECT_EQ(Utf8ToCp1252("\xE2\x82\xAC\xC3\xA9"), "\x80\xE9");
}

}  // namespace
}  // namespace platform
