/*
 * Splits small RTF inputs into tokens and compares the result with a written-out form. Each case
 * hands its bytes to a TRtfTokenizer, which is drained up to its End token while the tokens are
 * spelled out into one space-separated string. The case table then needs no more than an input and
 * the expected string, and concentrates on limits: clamped numbers, cut words, incomplete hex
 * bytes and binary runs longer than the input.
 */
#include "data/rtf/rtf_tokenizer.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace zelvane {
namespace {

// Tokens as text: "{" "}" "\word" "\word=N" "\sym:c" "\'hh" "bin[bytes]" "text[bytes]".
std::string Tokens(const QByteArray& input) {
  TRtfTokenizer tokenizer(input);
  std::string out;
  // The bound turns a tokenizer that never reaches End into a test failure instead of a hang; the
  // inputs below need far fewer than 1000 tokens.
  for (int guard = 0; guard < 1000; ++guard) {
    const TRtfToken token = tokenizer.Next();
    // The space goes in front of a token and is left out for End, so the result has no trailing
    // space to expect.
    if (!out.empty() && token.kind != TRtfTokenKind::End) out += ' ';
    switch (token.kind) {
      case TRtfTokenKind::End:
        return out;
      case TRtfTokenKind::GroupStart:
        out += "{";
        break;
      case TRtfTokenKind::GroupEnd:
        out += "}";
        break;
      case TRtfTokenKind::ControlWord:
        out.append("\\").append(token.word.data(), static_cast<std::size_t>(token.word.size()));
        if (token.hasParameter) out.append("=").append(std::to_string(token.parameter));
        break;
      case TRtfTokenKind::ControlSymbol:
        out += std::string("\\sym:") + token.symbol;
        break;
      case TRtfTokenKind::HexByte:
        // toHex gives two lower-case digits, so \'A0 in the input is spelled \'a0 here.
        out += "\\'" + QByteArray(1, static_cast<char>(token.byte)).toHex().toStdString();
        break;
      case TRtfTokenKind::Binary:
        out += "bin[" + token.word.toByteArray().toStdString() + "]";
        break;
      case TRtfTokenKind::Text:
        out += "text[" + token.word.toByteArray().toStdString() + "]";
        break;
    }
  }
  ADD_FAILURE() << "tokenizer did not end";
  return out;
}

struct TTokenCase {
  const char* name;
  QByteArray input;
  std::string expected;
};

class RtfTokenizerTest : public ::testing::TestWithParam<TTokenCase> {};

TEST_P(RtfTokenizerTest, Splits) {
  EXPECT_EQ(Tokens(GetParam().input), GetParam().expected);
}

const TTokenCase kTokenCases[] = {
    {"WordsAndDelimiter", "{\\b\\fs20 x\\b0  y}", "{ \\b \\fs=20 text[x] \\b=0 text[ y] }"},
    {"NegativeParameter", "\\li-720x", "\\li=-720 text[x]"},
    {"MinusWithoutDigitsIsText", "\\li-x", "\\li text[-x]"},
    {"HugeParameterClamped", "\\fs99999999999999999999 \\fs-99999999999",
     "\\fs=" + std::to_string(std::numeric_limits<std::int32_t>::max()) +
         " \\fs=" + std::to_string(std::numeric_limits<std::int32_t>::min())},
    {"OverlongWordCut", "\\" + QByteArray(40, 'a') + "1", "\\" + std::string(32, 'a') + "=1"},
    {"HexBytes", "\\'e9\\'A0\\'4\\'zz", "\\'e9 \\'a0 \\'04 \\'00 text[zz]"},
    {"Symbols", "\\\\\\{\\}\\~\\*\\-", "\\sym:\\ \\sym:{ \\sym:} \\sym:~ \\sym:* \\sym:-"},
    {"BackslashNewlineIsParagraphSymbol", "a\\\r\nb", "text[a] \\sym:\n text[b]"},
    {"CrLfDropped", "a\r\nb\rc", "text[a] text[b] text[c]"},
    {"BinaryTakesRawBytes", "\\bin3 {}\\x", "bin[{}\\] text[x]"},
    {"BinaryClampedToInput", "\\bin99 ab", "bin[ab]"},
    {"NegativeBinaryIsEmpty", "\\bin-4 ab", "bin[] text[ab]"},
    {"BackslashAtEnd", "ab\\", "text[ab]"},
};

// The case name becomes part of the test name, so it has to be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RtfTokenizerTest, ::testing::ValuesIn(kTokenCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zelvane
