#include "engine/storage/base/string_format_mime64.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace vsx {
namespace {

using namespace std::string_literals;

struct DecodeCase {
  std::string text;
  std::string bytes;
};

TEST(StringFormatMIME64Test, DecodesTolerantly) {
  const DecodeCase cases[] = {
      {"QUJD", "ABC"},
      {"QUI=", "AB"},
      {"QQ==", "A"},
      {"QQ", "A"},  // missing padding is completed
      {"QUI", "AB"},
      {"Q Q", "A"},  // blanks and line breaks are dropped
      {"Q\r\nQ", "A"},
      {" QU\r\n\tJD\n", "ABC"},
      {"QUJDREVG", "ABCDEF"},
      {"//79", "\xFF\xFE\xFD"},
      {"!!@@ \r\n#", ""},  // junk alone
      {"", ""},
      {"Q", ""},  // six bits hold no byte
      // A "=" in mid-text counts as a zero symbol and shortens the result by one.
      {"QQ==QUJD", "A\0\0A"s},
      {"QUI=QUJD", "AB\0AB"s},
      // Padding ends the data: three or more "=" in a group hold no byte.
      {"====", ""},
      {"Q===", ""},
      {"============QUJD", ""},
      {"QUJD====", "ABC"},
      {"QUJD====QUJD", "ABC"},
      {"QUJDQ===QUJD", "ABC"},
      // Several padded groups used up everything owed: no going back.
      {"QQ==QQ==QQ==", "A\0\0A\0"s},
      {"QQ==QQ==QQ==QQ==QQ==", "A\0\0A\0\0A\0\0"s},
  };
  const TStringFormat_MIME64 format;
  for (const auto& c : cases) EXPECT_EQ(format.Decode(c.text), c.bytes) << c.text;
}

TEST(StringFormatMIME64Test, LengthArgument) {
  const TStringFormat_MIME64 format;
  EXPECT_EQ(format.Decode(nullptr, 10), "");
  EXPECT_EQ(format.Decode(nullptr, -1), "");
  EXPECT_EQ(format.Decode("QUJD", 0), "");
  EXPECT_EQ(format.Decode("QUJD\0QUJD", -1), "ABC");  // zero-terminated
  EXPECT_EQ(format.Decode("QUJDREVG", 4), "ABC");     // only the first len characters
}

// Encodes as RFC 2045 does, to check the decoder against.
std::string Encode(const std::string& bytes) {
  const std::string_view alphabet = TStringFormat_MIME64::kCharTable.substr(0, 64);
  std::string out;
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - at);
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 3; ++i)
      v = (v << 8) | (i < n ? static_cast<unsigned char>(bytes[at + i]) : 0u);
    for (std::size_t i = 0; i < 4; ++i) out.push_back(i <= n ? alphabet[(v >> (18 - 6 * i)) & 63] : '=');
  }
  return out;
}

TEST(StringFormatMIME64Test, WrappedAndNoisyEncodingsDecodeToTheBytes) {
  std::mt19937 random(20261216);
  const std::string noise = " \t\r\n!*.-_~\x01\x7F\x80\xFF";
  const TStringFormat_MIME64 format;
  for (int round = 0; round < 300; ++round) {
    std::string bytes(random() % 200, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    const std::string encoded = Encode(bytes);
    std::string wrapped;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
      if (i % 76 == 0 && i > 0) wrapped += "\r\n";
      if (random() % 8 == 0) wrapped.push_back(noise[random() % noise.size()]);
      wrapped.push_back(encoded[i]);
    }
    ASSERT_EQ(format.Decode(wrapped), bytes) << wrapped;
    // Without padding too.
    std::string bare = encoded;
    while (!bare.empty() && bare.back() == '=') bare.pop_back();
    ASSERT_EQ(format.Decode(bare), bytes) << bare;
  }
}

TEST(StringFormatMIME64Test, NeverOwesMoreThanThreeQuartersOfTheKeptText) {
  std::mt19937 random(7);
  const std::string symbols = "QUJD==== \n";
  const TStringFormat_MIME64 format;
  for (int round = 0; round < 2000; ++round) {
    std::string text(random() % 40, ' ');
    std::size_t kept = 0;
    for (char& c : text) {
      c = symbols[random() % symbols.size()];
      if (c != ' ' && c != '\n') ++kept;
    }
    EXPECT_LE(format.Decode(text).size(), (kept + 3) / 4 * 3) << text;
  }
}

}  // namespace
}  // namespace vsx
