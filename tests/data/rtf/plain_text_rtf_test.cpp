/*
 * Converts text to RTF and reads it back, expecting each character to survive and CR, LF and CR LF
 * alike to return as CR LF.
 */
#include "data/rtf/plain_text_rtf.h"

#include <gtest/gtest.h>

#include "data/rtf/rich_text.h"
#include "tests/data/qstring_printer.h"

namespace zelvane {
namespace {

TEST(PlainTextRtfTest, KeepsEveryCharacterInAsciiRtf) {
  const QString text = QString::fromUtf8("Αθήνα – 東京 🗓\r\nsecond\rthird\nfourth\r\n");
  const QByteArray rtf = PlainTextToRtf(text);
  EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
  // No byte may have its high bit set, so the result reads the same under any ASCII-based code
  // page.
  EXPECT_TRUE(std::all_of(rtf.begin(), rtf.end(), [](char c) { return (c & 0x80) == 0; }));
  EXPECT_EQ(RtfToPlainText(rtf), QString::fromUtf8("Αθήνα – 東京 🗓\r\nsecond\r\nthird\r\nfourth\r\n"));
  EXPECT_EQ(RtfToPlainText(PlainTextToRtf("")), "");
  // Characters RTF writes specially stay text.
  EXPECT_EQ(RtfToPlainText(PlainTextToRtf("{\\rtf} \\par\ttab")), "{\\rtf} \\par\ttab\r\n");
}

}  // namespace
}  // namespace zelvane
