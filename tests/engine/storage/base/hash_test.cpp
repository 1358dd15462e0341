#include "engine/storage/base/hash.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/storage/base/cipher_test_util.h"

namespace vsx {
namespace {

using testing::ToHex;

struct DigestCase {
  THashClass (*hashClass)() noexcept;
  std::string message;
  std::string digest;
};

std::string DigestOf(THashClass hashClass, std::string_view message) {
  auto hash = hashClass->Create();
  hash->Reset();
  hash->Update(std::as_bytes(std::span(message.data(), message.size())));
  hash->Finish();
  return ToHex(hash->Digest(), static_cast<std::size_t>(hash->DigestSize()));
}

TEST(HashTest, PublishedDigests) {
  const DigestCase cases[] = {
      {&THash_RipeMD128::Class, "", "CDF26213A150DC3ECB610F18F6B38B46"},
      {&THash_RipeMD128::Class, "abc", "C14A12199C66E4BA84636B0F69144C77"},
      {&THash_RipeMD256::Class, "", "02BA4C4E5F8ECD1877FC52D64D30E37A2D9774FB1E5D026380AE0168E3C5522D"},
      {&THash_RipeMD256::Class, "abc", "AFBD6E228B9D8CBBCEF5CA2D03E6DBA10AC0BC7DCBE4680E1E42D2E975459B65"},
  };
  for (const auto& c : cases) EXPECT_EQ(DigestOf(c.hashClass(), c.message), c.digest) << c.message;
}

TEST(HashTest, PiecewiseUpdatesAndResetGiveTheSameDigest) {
  const std::string message(200, 'q');  // crosses several 64-byte blocks
  for (THashClass hashClass : {THash_RipeMD128::Class(), THash_RipeMD256::Class()}) {
    const std::string whole = DigestOf(hashClass, message);
    auto hash = hashClass->Create();
    hash->Reset();
    hash->Update(std::as_bytes(std::span(message.data(), 10)));  // dropped by the next Reset
    hash->Reset();
    for (std::size_t at = 0; at < message.size(); at += 63)
      hash->Update(
          std::as_bytes(std::span(message.data() + at, std::min<std::size_t>(63, message.size() - at))));
    hash->Finish();
    EXPECT_EQ(ToHex(hash->Digest(), static_cast<std::size_t>(hash->DigestSize())), whole) << hashClass->Name;
  }
}

TEST(HashTest, DigestSizesAndClassIdentity) {
  EXPECT_EQ(THash_RipeMD128().DigestSize(), 16);
  EXPECT_EQ(THash_RipeMD256().DigestSize(), 32);
  EXPECT_EQ(THash_RipeMD128::Class(), THash_RipeMD128::Class());
  EXPECT_NE(THash_RipeMD128::Class(), THash_RipeMD256::Class());
}

}  // namespace
}  // namespace vsx
