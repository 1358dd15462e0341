#include "engine/storage/base/block_ciphers.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/storage/base/cipher_3tdes.h"
#include "tests/engine/storage/base/cipher_test_util.h"

namespace vsx {
namespace {

using testing::FromHex;
using testing::ToHex;

struct KnownAnswer {
  const char* name;
  std::function<std::unique_ptr<TCipher>()> make;
  const char* key;
  const char* plain;
  const char* cipher;
};

template <class C>
std::function<std::unique_ptr<TCipher>()> Maker() {
  return [] { return std::make_unique<C>(); };
}

// Published vectors, run through the cipher's own block routines.
TEST(BlockCiphersTest, KnownAnswers) {
  const KnownAnswer cases[] = {
      // FIPS-197 appendix C.1 and C.3
      {"AES-128", Maker<TCipher_Rijndael>(), "000102030405060708090A0B0C0D0E0F",
       "00112233445566778899AABBCCDDEEFF", "69C4E0D86A7B0430D8CDB78070B4C55A"},
      {"AES-256", Maker<TCipher_Rijndael>(),
       "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F", "00112233445566778899AABBCCDDEEFF",
       "8EA2B7CA516745BFEAFC49904B496089"},
      {"DES", Maker<TCipher_1DES>(), "133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
      {"Blowfish", Maker<TCipher_Blowfish>(), "0000000000000000", "0000000000000000", "4EF997456198DD78"},
      {"Twofish-128", Maker<TCipher_Twofish>(), "00000000000000000000000000000000",
       "00000000000000000000000000000000", "9F589F5CF6122C32B6BFEC2F2AE8C35A"},
      {"Twofish-256", Maker<TCipher_Twofish>(),
       "0000000000000000000000000000000000000000000000000000000000000000", "00000000000000000000000000000000",
       "57FF739D4DC92C1BD7FC01700CC8216F"},
      {"Square", Maker<TCipher_Square>(), "000102030405060708090A0B0C0D0E0F",
       "000102030405060708090A0B0C0D0E0F", "7C3491D94994E70F0EC2E7A5CCB5A14F"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto cipher = c.make();
    cipher->Init(FromHex(c.key));
    auto block = FromHex(c.plain);
    cipher->EncipherBlock(block);
    EXPECT_EQ(ToHex(block), c.cipher);
    cipher->DecipherBlock(block);
    EXPECT_EQ(ToHex(block), c.plain);
  }
}

TEST(BlockCiphersTest, ClassConstants) {
  struct Row {
    std::unique_ptr<TCipher> cipher;
    int block, maxKey;
  };
  Row rows[] = {{std::make_unique<TCipher_Rijndael>(), 16, 32}, {std::make_unique<TCipher_Blowfish>(), 8, 56},
                {std::make_unique<TCipher_1DES>(), 8, 8},       {std::make_unique<TCipher_3DES>(), 8, 24},
                {std::make_unique<TCipher_3TDES>(), 24, 24},    {std::make_unique<TCipher_Twofish>(), 16, 32},
                {std::make_unique<TCipher_Square>(), 16, 16}};
  for (const auto& r : rows) {
    EXPECT_EQ(r.cipher->BlockSize(), r.block) << r.cipher->ClassName();
    EXPECT_EQ(r.cipher->MaxKeySize(), r.maxKey) << r.cipher->ClassName();
  }
}

std::string EncipherOneBlock(TCipher& cipher, std::span<const std::byte> key) {
  cipher.Init(key);
  std::vector<std::byte> block(static_cast<std::size_t>(cipher.BlockSize()), std::byte{0x3C});
  cipher.EncipherBlock(block);
  return ToHex(block);
}

TEST(BlockCiphersTest, OverlongKeysAreCutAndShortKeysFollowEachAlgorithmsRule) {
  const auto key = testing::Pattern(64, 7);
  const std::span<const std::byte> k(key);
  TCipher_Rijndael rijndael;
  EXPECT_EQ(EncipherOneBlock(rijndael, k.first(40)), EncipherOneBlock(rijndael, k.first(32)));
  std::vector<std::byte> padded(k.begin(), k.begin() + 10);
  padded.resize(16);  // zeros
  EXPECT_EQ(EncipherOneBlock(rijndael, k.first(10)), EncipherOneBlock(rijndael, padded));
  TCipher_Twofish twofish;
  EXPECT_EQ(EncipherOneBlock(twofish, k.first(10)), EncipherOneBlock(twofish, padded));
  TCipher_Square square;
  EXPECT_EQ(EncipherOneBlock(square, k.first(20)), EncipherOneBlock(square, k.first(16)));
  TCipher_1DES des;
  EXPECT_EQ(EncipherOneBlock(des, k.first(9)), EncipherOneBlock(des, k.first(8)));
  // Blowfish cycles its key: "ab" keys like "abab".
  TCipher_Blowfish blowfish;
  const std::vector<std::byte> ab = {std::byte{'a'}, std::byte{'b'}};
  const std::vector<std::byte> abab = {std::byte{'a'}, std::byte{'b'}, std::byte{'a'}, std::byte{'b'}};
  EXPECT_EQ(EncipherOneBlock(blowfish, ab), EncipherOneBlock(blowfish, abab));
  EXPECT_EQ(EncipherOneBlock(blowfish, k.first(60)), EncipherOneBlock(blowfish, k.first(56)));
  // No key bytes at all still gives a usable key.
  EXPECT_NO_THROW(EncipherOneBlock(blowfish, {}));
  EXPECT_NO_THROW(EncipherOneBlock(rijndael, {}));
}

TEST(BlockCiphersTest, BlockRoutinesWithoutKeyRaiseCode3) {
  TCipher_Twofish cipher;
  std::vector<std::byte> block(16);
  try {
    cipher.EncipherBlock(block);
    FAIL() << "no exception";
  } catch (const ECipherException& e) {
    EXPECT_EQ(e.Code(), 3);
    EXPECT_STREQ(e.what(), "TCipher_Twofish is not initialized call Init() or InitKey() before.");
  }
  EXPECT_THROW(cipher.DecipherBlock(block), ECipherException);
  std::vector<std::byte> shortBlock(15);
  cipher.Init(FromHex("00"));
  EXPECT_THROW(cipher.EncipherBlock(shortBlock), std::invalid_argument);
}

}  // namespace
}  // namespace vsx
