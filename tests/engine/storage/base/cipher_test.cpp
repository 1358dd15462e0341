#include "engine/storage/base/cipher.h"

#include <cryptopp/aes.h>
#include <cryptopp/ripemd.h>
#include <gtest/gtest.h>

#include "engine/storage/base/block_ciphers.h"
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

// The chaining written from its description, over Crypto++'s AES.
std::vector<std::byte> ModelEncipher(std::span<const std::byte> key, std::vector<std::byte> feedback,
                                     std::span<const std::byte> plain) {
  CryptoPP::AES::Encryption aes(Raw(key.data()), key.size());
  std::vector<std::byte> out;
  std::size_t at = 0;
  for (; plain.size() - at >= 16; at += 16) {
    std::vector<std::byte> block(16);
    for (int i = 0; i < 16; ++i) block[i] = plain[at + i] ^ feedback[i];
    aes.ProcessBlock(Raw(block.data()));
    for (int i = 0; i < 16; ++i) feedback[i] ^= block[i];
    out.insert(out.end(), block.begin(), block.end());
  }
  if (at < plain.size()) {
    aes.ProcessBlock(Raw(feedback.data()));
    for (std::size_t i = 0; at + i < plain.size(); ++i) out.push_back(plain[at + i] ^ feedback[i]);
  }
  return out;
}

TEST(CipherTest, ChainingMatchesTheModelForWholeAndPartialBlocks) {
  const auto key = Pattern(16, 1);
  const auto iv = Pattern(16, 2);
  for (std::size_t size : {0, 1, 15, 16, 17, 31, 32, 33, 49, 100}) {
    SCOPED_TRACE(size);
    const auto plain = Pattern(size, 3);
    TCipher_Rijndael cipher;
    cipher.Init(key, iv);
    std::vector<std::byte> out(size);
    cipher.EncipherBuffer(plain, out);
    EXPECT_EQ(ToHex(out), ToHex(ModelEncipher(key, iv, plain)));

    cipher.Init(key, iv);
    std::vector<std::byte> back(size);
    cipher.DecipherBuffer(out, back);
    EXPECT_EQ(ToHex(back), ToHex(plain));
  }
}

TEST(CipherTest, InPlaceEqualsSeparateBuffersAndFeedbackCarriesOver) {
  const auto key = Pattern(32, 4);
  const auto plain = Pattern(64, 5);
  TCipher_Twofish separate;
  separate.Init(key);
  std::vector<std::byte> expected(plain.size());
  separate.EncipherBuffer(plain, expected);

  TCipher_Twofish inPlace;
  inPlace.Init(key);
  auto buffer = plain;
  // Two calls over whole blocks continue one chain.
  inPlace.EncipherBuffer(std::span(buffer).first(32));
  inPlace.EncipherBuffer(std::span(buffer).subspan(32));
  EXPECT_EQ(ToHex(buffer), ToHex(expected));

  inPlace.Init(key);
  inPlace.DecipherBuffer(buffer);
  EXPECT_EQ(ToHex(buffer), ToHex(plain));
}

TEST(CipherTest, VectorIsTheFillOrItsEncipheredFormAndFeedbackStartsThere) {
  const auto key = Pattern(16, 6);
  TCipher_Rijndael cipher;
  cipher.Init(key, cipher.Vector());  // own vector: the fill byte everywhere
  const std::vector<std::byte> fill(16, kVectorFillByte);
  EXPECT_EQ(ToHex(std::vector(cipher.Vector().begin(), cipher.Vector().end())), ToHex(fill));
  EXPECT_EQ(ToHex(std::vector(cipher.Feedback().begin(), cipher.Feedback().end())), ToHex(fill));
  EXPECT_EQ(ToHex(std::vector(cipher.Buffer().begin(), cipher.Buffer().end())), std::string(32, '0'));

  cipher.Init(key);  // no iv: Vector := E(fill)
  CryptoPP::AES::Encryption aes(Raw(key.data()), key.size());
  auto expected = fill;
  aes.ProcessBlock(Raw(expected.data()));
  EXPECT_EQ(ToHex(std::vector(cipher.Vector().begin(), cipher.Vector().end())), ToHex(expected));
  EXPECT_EQ(ToHex(std::vector(cipher.Feedback().begin(), cipher.Feedback().end())), ToHex(expected));
}

TEST(CipherTest, ResetFeedbackKeepsTheOldFeedbackInBuffer) {
  TCipher_Blowfish cipher;
  cipher.Init(Pattern(16, 7), Pattern(8, 8));
  const auto vector = ToHex(std::vector(cipher.Vector().begin(), cipher.Vector().end()));
  auto data = Pattern(16, 9);
  cipher.EncipherBuffer(data);
  const auto feedback = ToHex(std::vector(cipher.Feedback().begin(), cipher.Feedback().end()));
  ASSERT_NE(feedback, vector);
  cipher.ResetFeedback();
  EXPECT_EQ(ToHex(std::vector(cipher.Feedback().begin(), cipher.Feedback().end())), vector);
  EXPECT_EQ(ToHex(std::vector(cipher.Buffer().begin(), cipher.Buffer().end())), feedback);
  cipher.ResetFeedback();  // equal now: Buffer stays
  EXPECT_EQ(ToHex(std::vector(cipher.Buffer().begin(), cipher.Buffer().end())), feedback);
}

TEST(CipherTest, InitKeyUsesTheFirstDigestBytesOfTheHashClass) {
  const std::string password = "correct horse";
  struct Row {
    THashClass hashClass;
    std::vector<std::byte> digest;
  };
  std::vector<std::byte> d128(16), d256(32);
  CryptoPP::RIPEMD128().CalculateDigest(
      Raw(d128.data()), reinterpret_cast<const CryptoPP::byte*>(password.data()), password.size());
  CryptoPP::RIPEMD256().CalculateDigest(
      Raw(d256.data()), reinterpret_cast<const CryptoPP::byte*>(password.data()), password.size());
  const Row rows[] = {{nullptr, d256}, {THash_RipeMD128::Class(), d128}, {THash_RipeMD256::Class(), d256}};
  const auto plain = Pattern(40, 10);
  for (const auto& row : rows) {
    TCipher_Rijndael keyed;
    keyed.SetHashClass(row.hashClass);
    keyed.InitKey(password);
    EXPECT_TRUE(keyed.HasDerivedKey());
    EXPECT_EQ(ToHex(std::vector(keyed.Feedback().begin(), keyed.Feedback().end())),
              ToHex(std::vector(keyed.Vector().begin(), keyed.Vector().end())));
    TCipher_Rijndael direct;
    direct.Init(row.digest);
    std::vector<std::byte> a(plain.size()), b(plain.size());
    keyed.EncipherBuffer(plain, a);
    direct.EncipherBuffer(plain, b);
    EXPECT_EQ(ToHex(a), ToHex(b));
  }
}

TEST(CipherTest, UseBeforeKeyingIsRefusedWithCode3) {
  auto unkeyed = TCipher::Create<TCipher_Square>("");
  EXPECT_FALSE(unkeyed->IsInitialized());
  std::vector<std::byte> data(20);
  try {
    unkeyed->EncipherBuffer(data);
    FAIL() << "no exception";
  } catch (const ECipherException& e) {
    EXPECT_EQ(e.Code(), ECipherException::kNotInitialized);
    EXPECT_STREQ(e.what(), "TCipher_Square is not initialized call Init() or InitKey() before.");
  }
  EXPECT_THROW(unkeyed->DecipherBuffer(data), ECipherException);
  // Even an empty buffer needs a key: using an unkeyed cipher is a caller's fault.
  EXPECT_THROW(unkeyed->EncipherBuffer(std::span<std::byte>()), ECipherException);

  auto keyed = TCipher::Create<TCipher_Square>("pw");
  EXPECT_TRUE(keyed->IsInitialized());
  EXPECT_TRUE(keyed->HasDerivedKey());
  std::vector<std::byte> tooShort(19);
  EXPECT_THROW(keyed->EncipherBuffer(data, tooShort), std::invalid_argument);
  std::vector<std::byte> shortIv(15);
  EXPECT_THROW(keyed->Init(Pattern(16), shortIv), std::invalid_argument);
}

}  // namespace
}  // namespace vsx
