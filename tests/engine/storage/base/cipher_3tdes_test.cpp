#include "engine/storage/base/cipher_3tdes.h"

#include <cryptopp/des.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/engine/storage/base/cipher_test_util.h"

namespace vsx {
namespace {

using testing::Pattern;
using testing::ToHex;

CryptoPP::byte* Raw(std::byte* p) {
  return reinterpret_cast<CryptoPP::byte*>(p);
}
const CryptoPP::byte* Raw(const std::byte* p) {
  return reinterpret_cast<const CryptoPP::byte*>(p);
}

// The construction written out step by step with Crypto++'s plain DES.
std::vector<std::byte> ModelEncipher3TDES(std::vector<std::byte> block, std::span<const std::byte> key24) {
  auto stage = [&](int k, bool encipher) {
    for (int part = 0; part < 3; ++part) {
      if (encipher) {
        CryptoPP::DES::Encryption des(Raw(key24.data() + 8 * k), 8);
        des.ProcessBlock(Raw(block.data() + 8 * part));
      } else {
        CryptoPP::DES::Decryption des(Raw(key24.data() + 8 * k), 8);
        des.ProcessBlock(Raw(block.data() + 8 * part));
      }
    }
  };
  auto exchangeBytes4To7With8To11 = [&] {
    std::swap_ranges(block.begin() + 4, block.begin() + 8, block.begin() + 8);
  };
  stage(0, true);
  exchangeBytes4To7With8To11();
  stage(1, false);
  exchangeBytes4To7With8To11();
  stage(2, true);
  return block;
}

TEST(Cipher3TDESTest, SixteenByteKeyUsesTheFillAsThirdKey) {
  const auto key16 = Pattern(16, 3);
  std::vector<std::byte> key24(key16);
  key24.resize(24, kTripleDESKeyFill);
  for (unsigned seed = 1; seed <= 4; ++seed) {
    const auto plain = Pattern(24, seed);
    TCipher_3TDES cipher;
    cipher.Init(key16);
    auto block = plain;
    cipher.EncipherBlock(block);
    EXPECT_EQ(ToHex(block), ToHex(ModelEncipher3TDES(plain, key24)));
    cipher.DecipherBlock(block);
    EXPECT_EQ(ToHex(block), ToHex(plain));
  }
}

TEST(Cipher3TDESTest, OnlyTheSecondAndThirdWordsTradePlaces) {
  // With all three keys equal, a word exchange that also moved bytes 12-19
  // would give a different block than the model.
  const auto key = Pattern(8, 9);
  std::vector<std::byte> key24;
  for (int i = 0; i < 3; ++i) key24.insert(key24.end(), key.begin(), key.end());
  const auto plain = Pattern(24, 11);
  TCipher_3TDES cipher;
  cipher.Init(key24);
  auto block = plain;
  cipher.EncipherBlock(block);
  EXPECT_EQ(ToHex(block), ToHex(ModelEncipher3TDES(plain, key24)));
}

TEST(Cipher3TDESTest, EightByteTripleDESIsOrdinaryEDE3) {
  const auto key24 = Pattern(24, 5);
  const auto plain = Pattern(8, 6);
  TCipher_3DES cipher;
  cipher.Init(key24);
  auto block = plain;
  cipher.EncipherBlock(block);
  CryptoPP::DES_EDE3::Encryption reference(Raw(key24.data()), 24);
  auto expected = plain;
  reference.ProcessBlock(Raw(expected.data()));
  EXPECT_EQ(ToHex(block), ToHex(expected));
  cipher.DecipherBlock(block);
  EXPECT_EQ(ToHex(block), ToHex(plain));
}

TEST(Cipher3TDESTest, FillIsNotAWeakDESKey) {
  // A weak key enciphers twice to the identity.
  const std::vector<std::byte> key(8, kTripleDESKeyFill);
  CryptoPP::DES::Encryption des(Raw(key.data()), 8);
  auto block = Pattern(8, 2);
  const auto plain = block;
  des.ProcessBlock(Raw(block.data()));
  des.ProcessBlock(Raw(block.data()));
  EXPECT_NE(ToHex(block), ToHex(plain));
}

}  // namespace
}  // namespace vsx
