/*
 * Pins the helpers that work on the bytes of a calendar line: quoted-printable coding, and small
 * routines for blanks, values and soft line breaks. There are two decoders: the narrow one undoes
 * just the sequences the encoder writes, the full one takes any pair of hex digits. Bytes above
 * 127 pass through the encoder unchanged.
 */
#include "exchange/vcalendar/vcal_line_text.h"

#include <gtest/gtest.h>

namespace zelvane {
namespace {

struct QuotedPrintableCase {
  const char* text;
  const char* encoded;
};

class QuotedPrintableTest : public ::testing::TestWithParam<QuotedPrintableCase> {};

// Encoding each "=" is what keeps decoding unambiguous: the text =0A is written as =3D0A, and a
// single pass turns that back into =0A, not into a line break.
TEST_P(QuotedPrintableTest, EncodesOnlyEqualsAndLineBreaksAndDecodesBack) {
  EXPECT_EQ(EncodeQuotedPrintable(GetParam().text), GetParam().encoded);
  EXPECT_EQ(DecodeQuotedPrintable(GetParam().encoded), GetParam().text);
  // What this program writes decodes the same either way.
  EXPECT_EQ(DecodeQuotedPrintableFully(GetParam().encoded), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, QuotedPrintableTest,
    ::testing::Values(QuotedPrintableCase{"", ""}, QuotedPrintableCase{"plain text", "plain text"},
                      QuotedPrintableCase{"a=b", "a=3Db"}, QuotedPrintableCase{"one\r\ntwo", "one=0D=0Atwo"},
                      QuotedPrintableCase{"ends with =", "ends with =3D"},
                      // Text that looks encoded stays text.
                      QuotedPrintableCase{"=0A and =3D", "=3D0A and =3D3D"},
                      QuotedPrintableCase{"caf\xE9 \xC3\xA9 \t tab", "caf\xE9 \xC3\xA9 \t tab"}));

TEST(QuotedPrintableTest, NarrowDecodingLeavesOtherSequencesAlone) {
  // Lower-case =0a and =3d stay too, since the encoder writes upper case.
  EXPECT_EQ(DecodeQuotedPrintable("caf=E9 =ZZ =0a =3d"), "caf=E9 =ZZ =0a =3d");
}

TEST(QuotedPrintableTest, FullDecodingTakesEveryHexPairAndKeepsBrokenOnes) {
  EXPECT_EQ(DecodeQuotedPrintableFully("caf=E9 =c3=a9"), "caf\xE9 \xC3\xA9");
  EXPECT_EQ(DecodeQuotedPrintableFully("=ZZ =4 end="), "=ZZ =4 end=");
  EXPECT_EQ(DecodeQuotedPrintableFully("="), "=");
}

TEST(LineTextTest, SmallRoutines) {
  EXPECT_EQ(RemoveBlanks(" BEGIN : VEVENT\t"), "BEGIN:VEVENT");
  // The value starts after the first colon and its leading blanks; later colons and trailing
  // blanks belong to it.
  EXPECT_EQ(PropertyValue("SUMMARY;X=1:  a:b "), "a:b ");
  EXPECT_EQ(PropertyValue("no colon"), "");
  EXPECT_EQ(LastChar("abc="), '=');
  EXPECT_EQ(LastChar(""), '\0');
  // One "=" goes, not all of them.
  EXPECT_EQ(RemoveSoftBreak("abc=="), "abc=");
  EXPECT_EQ(RemoveSoftBreak("abc"), "abc");
  EXPECT_EQ(TrimBlanks(" \t a b \t"), "a b");
  EXPECT_EQ(AsciiUpperCase("Phone call \xE9"), "PHONE CALL \xE9");
  EXPECT_TRUE(StartsWithNoCase("charset=utf-8", "CHARSET="));
  EXPECT_FALSE(StartsWithNoCase("char", "CHARSET="));
}

}  // namespace
}  // namespace zelvane
