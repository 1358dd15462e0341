#include "engine/storage/base/cipher_registry.h"

#include <array>
#include <stdexcept>

#include "engine/storage/base/block_ciphers.h"
#include "engine/storage/base/cipher_3tdes.h"

namespace vsx {
namespace {

template <class C>
std::unique_ptr<TCipher> Make(std::string_view password) {
  return TCipher::Create<C>(password);
}

const std::array<TVSXCipherEntry, kCryptoAlgorithmCount> kEntries = {{
    {CryptoAlgorithmNames[0], "TCipher_Rijndael", 16, 16, &THash_RipeMD128::Class, &Make<TCipher_Rijndael>},
    {CryptoAlgorithmNames[1], "TCipher_Rijndael", 16, 32, &THash_RipeMD256::Class, &Make<TCipher_Rijndael>},
    {CryptoAlgorithmNames[2], "TCipher_1DES", 8, 8, &THash_RipeMD128::Class, &Make<TCipher_1DES>},
    {CryptoAlgorithmNames[3], "TCipher_3TDES", 24, 16, &THash_RipeMD128::Class, &Make<TCipher_3TDES>},
    {CryptoAlgorithmNames[4], "TCipher_Blowfish", 8, 32, &THash_RipeMD256::Class, &Make<TCipher_Blowfish>},
    {CryptoAlgorithmNames[5], "TCipher_Twofish", 16, 16, &THash_RipeMD128::Class, &Make<TCipher_Twofish>},
    {CryptoAlgorithmNames[6], "TCipher_Twofish", 16, 32, &THash_RipeMD256::Class, &Make<TCipher_Twofish>},
    {CryptoAlgorithmNames[7], "TCipher_Square", 16, 16, &THash_RipeMD128::Class, &Make<TCipher_Square>},
}};

}  // namespace

const TVSXCipherEntry* FindCipherEntry(int cipherIndex) noexcept {
  if (!IsValidCryptoAlgorithm(cipherIndex)) return nullptr;
  return &kEntries[static_cast<std::size_t>(cipherIndex)];
}

std::unique_ptr<TCipher> CreateCipher(int cipherIndex, std::string_view password) {
  const TVSXCipherEntry* entry = FindCipherEntry(cipherIndex);
  if (entry == nullptr) throw std::out_of_range("unknown cipher index");
  return entry->Create(password);
}

}  // namespace vsx
