/*
 * Checks the text decoding and encoding with hand-written byte strings, so each expectation can be
 * followed byte by byte. One test settles what counts as valid UTF-8, the next the order in which
 * a file's encoding is chosen, and the last sends text out and back through both directions.
 */
#include "exchange/files/text_encoding.h"

#include <gtest/gtest.h>

#include "tests/data/qstring_printer.h"

namespace zelvane {
namespace {

TEST(TextEncodingTest, ValidUtf8) {
  EXPECT_TRUE(IsValidUtf8(""));
  EXPECT_TRUE(IsValidUtf8("plain"));
  EXPECT_TRUE(IsValidUtf8("\xE2\x82\xAC \xF0\x9F\x98\x80"));
  EXPECT_FALSE(IsValidUtf8("\xE9"));          // Windows-1252 é
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));      // overlong
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // a surrogate
  EXPECT_FALSE(IsValidUtf8("\xE2\x82"));      // cut short
}

TEST(TextEncodingTest, DecodesByMarkElseUtf8ElseWindows1252) {
  EXPECT_EQ(DecodeTextFile("\xEF\xBB\xBF" "Caf\xC3\xA9"), QString::fromUtf8("Café"));
  EXPECT_EQ(DecodeTextFile("Caf\xC3\xA9"), QString::fromUtf8("Café"));
  EXPECT_EQ(DecodeTextFile("Caf\xE9 \x80"), QString::fromUtf8("Café €"));
  // The explicit length 6 is needed because the bytes hold a zero, where a plain literal would
  // end. AC 20 is the euro sign U+20AC with its low byte first.
  EXPECT_EQ(DecodeTextFile(std::string("\xFF\xFE" "A\0\xAC\x20", 6)), QString::fromUtf8("A€"));
  EXPECT_EQ(DecodeTextFile(std::string("\xFE\xFF\0A\x20\xAC", 6)), QString::fromUtf8("A€"));
  // A last odd byte of UTF-16 is no character, but nothing before it is lost.
  EXPECT_EQ(DecodeTextFile(std::string("\xFF\xFE" "A\0B", 5)), QString::fromUtf8("A\uFFFD"));
  EXPECT_EQ(DecodeTextFile(""), "");
}

TEST(TextEncodingTest, Utf16LittleEndianWithItsMarkReadsBack) {
  const QString text = QString::fromUtf8("Ärger, 😀\r\n");
  const std::string bytes = EncodeUtf16LeWithMark(text);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFE\xC4\0", 4));
  // Two bytes of mark and two for each UTF-16 unit: the emoji takes two units, so 11 units give 24
  // bytes.
  EXPECT_EQ(bytes.size(), 2 + 2 * static_cast<std::size_t>(text.size()));
  EXPECT_EQ(DecodeTextFile(bytes), text);
}

}  // namespace
}  // namespace zelvane
