/*
 * Checks how stored bytes, either RTF or plain Windows-1252 text, become lines of text and the
 * contents of a QTextDocument. A table of cases drives the conversion to plain text, and two
 * further tests load a document and compare its description. Both routes share one rule for line
 * ends: each line closes with CR LF, whether or not the stored text ended with a break.
 */
#include "data/rich_text.h"

#include <gtest/gtest.h>

#include <QTextDocument>

#include "tests/data/qstring_printer.h"
#include "tests/data/rtf_describe.h"

namespace zelvane {
namespace {

struct TPlainCase {
  const char* name;
  QByteArray stored;
  QString expected;
};

class RtfToPlainTextTest : public ::testing::TestWithParam<TPlainCase> {};

TEST_P(RtfToPlainTextTest, GivesTheControlsLines) {
  EXPECT_EQ(RtfToPlainText(GetParam().stored), GetParam().expected);
}

// Empty text gives an empty string, not a lone line break. The rows with a terminator pass an
// explicit length, because otherwise the byte array would end before the NUL: "ab", CR, LF and NUL
// make 5 bytes. A space before the opening brace is enough to make the bytes plain text.
const TPlainCase kPlainCases[] = {
    {"EmptyRichText", "{\\rtf1\\ansi }", ""},
    {"OneParagraph", "{\\rtf1 abc\\par}", "abc\r\n"},
    {"LastParagraphWithoutMark", "{\\rtf1 abc\\par def}", "abc\r\ndef\r\n"},
    {"LineBreakStartsALine", "{\\rtf1 a\\line b\\par}", "a\r\nb\r\n"},
    {"EmptyLinesKept", "{\\rtf1 a\\par\\par\\par b\\par}", "a\r\n\r\n\r\nb\r\n"},
    {"TabsStay", "{\\rtf1 a\\tab b}", "a\tb\r\n"},
    {"BulletsAreNotText",
     "{\\rtf1{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1{\\pntxtb\\'B7}}one\\par{\\pntext\\f1\\'B7\\tab}"
     "two\\par}",
     "one\r\ntwo\r\n"},
    {"NumbersAreNotText", "{\\rtf1{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec}one\\par}", "one\r\n"},
    {"PictureGivesNothing", "{\\rtf1 a{\\pict\\pngblip 89504e47}b\\par}", "ab\r\n"},
    {"Characters",
     "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 A;}{\\f1\\fcharset238 B;}}\\'e9 \\'80 \\f1\\'9e\\f0  "
     "\\u20013?}",
     QString::fromUtf8("é € ž 中\r\n")},
    {"PlainWindows1252", "caf\xe9 \x80\r\nnext", QString::fromUtf8("café €\r\nnext\r\n")},
    {"PlainMixedBreaks", "a\rb\nc\r\n\r\nd\r\n", "a\r\nb\r\nc\r\n\r\nd\r\n"},
    {"PlainEmpty", "", ""},
    {"PlainWithTerminator", QByteArray("ab\r\n\0", 5), "ab\r\n"},
    {"RichWithTerminator", QByteArray("{\\rtf1 ab\\par}\r\n\0", 17), "ab\r\n"},
    {"PlainLooksLikeRtfLater", " {\\rtf1 x}", " {\\rtf1 x}\r\n"},
    {"MalformedGivesTextReadSoFar", "{\\rtf1 ab{\\b c", "abc\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RtfToPlainTextTest, ::testing::ValuesIn(kPlainCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoadRichText, PlainTextBecomesParagraphs) {
  QTextDocument document;
  // The byte f6 is ö in Windows-1252. The closing break ends the second paragraph without opening
  // an empty third one.
  LoadRichText("one\r\ntw\xf6\r\n", document);
  EXPECT_EQ(testing::Describe(document), QString::fromUtf8("|[]one\n|[]twö"));
  EXPECT_EQ(DocumentToPlainLines(document), QString::fromUtf8("one\r\ntwö\r\n"));
}

TEST(LoadRichText, RichTextKeepsFormatting) {
  QTextDocument document;
  // The space after \b only ends the control word, so it must not show up in the text.
  LoadRichText("{\\rtf1 a\\b b}", document);
  EXPECT_EQ(testing::Describe(document), "|[]a[b]b");
}

}  // namespace
}  // namespace zelvane
