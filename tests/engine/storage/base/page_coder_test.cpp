#include "engine/storage/base/page_coder.h"

#include <cryptopp/aes.h>
#include <cryptopp/ripemd.h>
#include <gtest/gtest.h>

#include <set>

#include "engine/storage/base/cipher.h"
#include "engine/storage/base/cipher_registry.h"
#include "tests/engine/storage/base/cipher_test_util.h"

namespace vsx {
namespace {

using testing::Pattern;
using testing::ToHex;

std::vector<std::byte> Coded(int index, std::string_view password, std::vector<std::byte> data,
                             TVSXCoderDirection direction = TVSXCoderDirection::Encipher) {
  std::string reason;
  EXPECT_TRUE(CodeBuffer(index, password, data, direction, &reason)) << reason;
  return data;
}

class PageCoderIndexTest : public ::testing::TestWithParam<int> {};

TEST_P(PageCoderIndexTest, RoundTripsEveryLengthDeterministically) {
  const int index = GetParam();
  const int block = FindCipherEntry(index)->BlockSize;
  for (int size : {0, 1, block - 1, block, block + 1, 3 * block + 1, 4096}) {
    SCOPED_TRACE(size);
    const auto plain = Pattern(static_cast<std::size_t>(size), static_cast<unsigned>(size));
    const auto enciphered = Coded(index, "s3cret", plain);
    ASSERT_EQ(enciphered.size(), plain.size());
    if (size >= 4) {
      EXPECT_NE(ToHex(enciphered), ToHex(plain));
    }
    EXPECT_EQ(ToHex(Coded(index, "s3cret", enciphered, TVSXCoderDirection::Decipher)), ToHex(plain));
    EXPECT_EQ(ToHex(Coded(index, "s3cret", plain)), ToHex(enciphered)) << "same input, same output";
    if (size >= 4) {
      EXPECT_NE(ToHex(Coded(index, "s3creT", plain)), ToHex(enciphered)) << "other password";
      // A wrong password is not detected here: it just gives other bytes.
      EXPECT_NE(ToHex(Coded(index, "wrong", enciphered, TVSXCoderDirection::Decipher)), ToHex(plain));
    }
  }
}

TEST_P(PageCoderIndexTest, PasswordRecordOverloadsUseItsIndex) {
  const TVSXPassword password{"pass word", static_cast<std::uint8_t>(GetParam())};
  auto data = Pattern(100, 42);
  const auto plain = data;
  ASSERT_TRUE(EncipherBuffer(password, data));
  EXPECT_EQ(ToHex(data), ToHex(Coded(GetParam(), "pass word", plain)));
  ASSERT_TRUE(DecipherBuffer(password, data));
  EXPECT_EQ(ToHex(data), ToHex(plain));
}

// The coder leaves out keying the new cipher with the default hash, since
// InitKey wipes that key: the bytes must be those of the full order.
TEST_P(PageCoderIndexTest, SameBytesAsKeyingAtCreation) {
  const TVSXCipherEntry* entry = FindCipherEntry(GetParam());
  auto cipher = entry->Create("pass word");
  ASSERT_TRUE(cipher->IsInitialized());
  cipher->SetHashClass(entry->HashClass());
  cipher->InitKey("pass word", cipher->Vector());
  auto data = Pattern(77, 9);
  const auto plain = data;
  cipher->EncipherBuffer(data);
  EXPECT_EQ(ToHex(data), ToHex(Coded(GetParam(), "pass word", plain)));
}

INSTANTIATE_TEST_SUITE_P(AllIndexes, PageCoderIndexTest, ::testing::Range(0, kCryptoAlgorithmCount),
                         [](const auto& info) { return std::string(CryptoAlgorithmNames[info.param]); });

TEST(PageCoderTest, IndexesGiveDistinctOutputs) {
  const auto plain = Pattern(64, 3);
  std::set<std::string> outputs;
  for (int index = 0; index < kCryptoAlgorithmCount; ++index)
    outputs.insert(ToHex(Coded(index, "pw", plain)));
  EXPECT_EQ(outputs.size(), static_cast<std::size_t>(kCryptoAlgorithmCount));
}

TEST(PageCoderTest, IndexOutsideTheTableIsAFailureAndCodesNothing) {
  for (int index : {-1, 8, 9, 255, 1000}) {
    auto data = Pattern(32, 5);
    const auto before = data;
    std::string reason;
    EXPECT_FALSE(CodeBuffer(index, "pw", data, TVSXCoderDirection::Encipher, &reason)) << index;
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(ToHex(data), ToHex(before));
  }
  auto data = Pattern(16, 6);
  EXPECT_FALSE(EncipherBuffer(TVSXPassword{"pw", 8}, data));
}

// Index 0 with an empty password: key = RIPEMD-128 of no bytes, vector = the
// fill byte, chaining from there (one whole block and a partial one).
TEST(PageCoderTest, EmptyPasswordWithIndex0KeysFromTheDigestOfNoBytes) {
  std::vector<std::byte> key(16);
  CryptoPP::RIPEMD128().CalculateDigest(reinterpret_cast<CryptoPP::byte*>(key.data()), nullptr, 0);
  CryptoPP::AES::Encryption aes(reinterpret_cast<const CryptoPP::byte*>(key.data()), key.size());
  const auto plain = Pattern(21, 8);
  std::vector<std::byte> feedback(16, kVectorFillByte);
  std::vector<std::byte> expected(21);
  std::vector<std::byte> block(16);
  for (int i = 0; i < 16; ++i) block[i] = plain[i] ^ feedback[i];
  aes.ProcessBlock(reinterpret_cast<CryptoPP::byte*>(block.data()));
  for (int i = 0; i < 16; ++i) {
    expected[i] = block[i];
    feedback[i] ^= block[i];
  }
  aes.ProcessBlock(reinterpret_cast<CryptoPP::byte*>(feedback.data()));
  for (int i = 16; i < 21; ++i) expected[i] = plain[i] ^ feedback[i - 16];
  EXPECT_EQ(ToHex(Coded(0, "", plain)), ToHex(expected));
}

// Stored bytes of encrypted files: these must never change (they pin the key
// derivation, the vector fill byte, the triple-DES key fill and the chaining).
TEST(PageCoderTest, GoldenBytesPerIndex) {
  const char* golden[kCryptoAlgorithmCount] = {
      "5F242F19A306450979C68B01C2B2656EEA4BCC6E808B90657219A17EFF2927E5AB0142AD3B82CBFA",  // Rijndael_128
      "D2F78729E879ED13A4D76E2582CD2C9FD4E1A894BF44443B97453B45438968B2FD8A5F27E70700FE",  // Rijndael_256
      "BB7D1C8C4DB31653255721FC224B09196FC8AC70DF2E96B162B28143F8187A37834D45CADFA3AC52",  // DES_Single
      "E4E5EBF943B75B976D8683183B1C5A008DB224E97323D24E1BDAC10B42BE7ADE5C2D50A76BE162B4",  // DES_Triple
      "5DB7E5B6D2671D15E81EF68829457715FF15EACA091AABC59C81AB1985804ACC338216ED4CDFF8B1",  // Blowfish
      "4628D4DE4D29526F8C9C7DE26BA5A087F8FFAB82EFE926C5587FEB65EF9AA0E2B4CC76E957780DFD",  // Twofish_128
      "6D66EF4AFFB6091DDCF5437BB73D4A342592A1634C4F323A454FEDF7EBC6BCF5105A6E8931E2F8E3",  // Twofish_256
      "C631CD52FE785771D5BBD7F7952F850065F1F0A34D01740D1255FFDAAB2F5668C9FD8E64BDE2F4B0",  // Square
  };
  std::vector<std::byte> plain(40);  // 00 01 02 ... 27
  for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::byte>(i);
  for (int index = 0; index < kCryptoAlgorithmCount; ++index)
    EXPECT_EQ(ToHex(Coded(index, "Zelvane-1", plain)), golden[index]) << CryptoAlgorithmNames[index];
}

}  // namespace
}  // namespace vsx
