#include "engine/storage/base/cipher_registry.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vsx {
namespace {

// Each entry's parts must agree with each other: the class made is the one
// named, its block is the one listed, and the key bytes are what InitKey takes
// from the digest.
TEST(CipherRegistryTest, EntriesAgreeWithTheirClasses) {
  for (int index = 0; index < kCryptoAlgorithmCount; ++index) {
    const TVSXCipherEntry* entry = FindCipherEntry(index);
    ASSERT_NE(entry, nullptr);
    SCOPED_TRACE(entry->Name);
    EXPECT_EQ(entry->Name, CryptoAlgorithmNames[index]);
    auto cipher = CreateCipher(index, "");
    EXPECT_FALSE(cipher->IsInitialized());
    EXPECT_EQ(cipher->ClassName(), entry->CipherClassName);
    EXPECT_EQ(cipher->BlockSize(), entry->BlockSize);
    EXPECT_EQ(std::min(entry->HashClass()->Create()->DigestSize(), cipher->MaxKeySize()), entry->KeyBytes);
  }
}

TEST(CipherRegistryTest, IndexesOutsideTheTable) {
  for (int index : {-1, 8, 255}) {
    EXPECT_EQ(FindCipherEntry(index), nullptr);
    EXPECT_THROW(CreateCipher(index, "pw"), std::out_of_range);
  }
}

}  // namespace
}  // namespace vsx
