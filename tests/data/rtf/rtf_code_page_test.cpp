/*
 * Checks the conversion between bytes and Unicode that RTF text needs. The Windows-1252 table is
 * compared with the system's converter and then run backwards, and the decoder is tried with
 * several code pages, including ones reached through a font's charset number.
 */
#include "data/rtf/rtf_code_page.h"

#include <gtest/gtest.h>

#include <QStringDecoder>

#include "tests/data/qstring_printer.h"

namespace zelvane {
namespace {

// Our table against the system's converter, byte by byte.
TEST(Windows1252, DecodesEveryByteAsTheSystemConverter) {
  QByteArray all;
  for (int byte = 0; byte < 256; ++byte) all.append(static_cast<char>(byte));
  QStringDecoder system("windows-1252");
  ASSERT_TRUE(system.isValid());
  const QString expected = system.decode(all);
  const QString ours = Windows1252ToUnicode(all);
  // The size must match before the loop indexes both strings by byte value.
  ASSERT_EQ(ours.size(), 256);
  for (int byte = 0; byte < 256; ++byte) {
    EXPECT_EQ(ours[byte].unicode(), expected[byte].unicode()) << "byte " << byte;
  }
}

TEST(Windows1252, EncodesBackEveryByte) {
  for (int byte = 0; byte < 256; ++byte) {
    const QString text = Windows1252ToUnicode(QByteArray(1, static_cast<char>(byte)));
    const auto encoded = UnicodeToWindows1252(text[0].unicode());
    ASSERT_TRUE(encoded.has_value()) << byte;
    EXPECT_EQ(*encoded, byte);
  }
  // None of these has a byte. U+20AD is the neighbour of the euro sign, and U+0080 is refused
  // because byte 80 already stands for the euro sign.
  for (char16_t unit : {u'\u0100', u'\u4E2D', u'\u20AD', u'\uFFFD', u'\u0080'}) {
    EXPECT_FALSE(UnicodeToWindows1252(unit).has_value()) << int(unit);
  }
}

TEST(RtfByteDecoder, CodePagesAndFallback) {
  TRtfByteDecoder decoder;
  EXPECT_EQ(decoder.Decode("\x9e\xe8", 1250), QString::fromUtf8("žč"));
  EXPECT_EQ(decoder.Decode("\xd6\xd0", 936), QString::fromUtf8("中"));
  // A lead byte left open does not swallow the next run.
  EXPECT_EQ(decoder.Decode("\xd6", 936).size(), 1);
  EXPECT_EQ(decoder.Decode("A", 936), "A");
  // An unknown code page falls back to Windows-1252, where byte 80 is the euro sign.
  EXPECT_EQ(decoder.Decode("\x80", 99999), QString::fromUtf8("€"));
  EXPECT_EQ(CodePageOfCharset(238), 1250);
  EXPECT_EQ(CodePageOfCharset(0), 1252);
  // The result is 0 both for charset 1 and for a number that is no charset, such as -7.
  EXPECT_EQ(CodePageOfCharset(1), 0);
  EXPECT_EQ(decoder.Decode("\x8e\xa5", CodePageOfCharset(77)), QString::fromUtf8("é•"));
  EXPECT_EQ(decoder.Decode("\x80", CodePageOfCharset(89)), QString::fromUtf8("А"));
  EXPECT_EQ(CodePageOfCharset(-7), 0);
}

}  // namespace
}  // namespace zelvane
