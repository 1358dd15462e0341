#include "exchange/vcalendar/vcal_charset.h"

#include <gtest/gtest.h>

#include "tests/data/qstring_printer.h"

namespace zelvane {
namespace {

TEST(VCalCharsetTest, WindowsTextStaysWindows1252AndOtherTextBecomesUtf8) {
  const VCalBytes latin = EncodeVCalText(QString::fromUtf8("Café – 5 €"));
  EXPECT_FALSE(latin.utf8);
  EXPECT_EQ(latin.bytes, "Caf\xE9 \x96 5 \x80");
  const VCalBytes greek = EncodeVCalText(QString::fromUtf8("Café Αθήνα"));
  EXPECT_TRUE(greek.utf8);
  EXPECT_EQ(greek.bytes, "Caf\xC3\xA9 \xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1");
  EXPECT_TRUE(EncodeVCalText(QString::fromUtf8("😀")).utf8);
  // Windows-1252 bytes that would read as UTF-8 are written as UTF-8.
  const VCalBytes lookalike = EncodeVCalText(QString::fromUtf8("Ã©"));
  EXPECT_TRUE(lookalike.utf8);
  EXPECT_EQ(lookalike.bytes, "\xC3\x83\xC2\xA9");
  EXPECT_FALSE(EncodeVCalText("plain").utf8);
}

TEST(VCalCharsetTest, DecodesUtf8OnlyWhenAskedAndValid) {
  EXPECT_EQ(DecodeVCalText("Caf\xC3\xA9", true), QString::fromUtf8("Café"));
  EXPECT_EQ(DecodeVCalText("Caf\xC3\xA9", false), QString::fromUtf8("CafÃ©"));
  // Invalid UTF-8 loses nothing: every byte is a Windows-1252 character.
  EXPECT_EQ(DecodeVCalText("Caf\xE9", true), QString::fromUtf8("Café"));
}

}  // namespace
}  // namespace zelvane
