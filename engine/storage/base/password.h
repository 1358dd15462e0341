// engine/storage/base/password.h
// TVSXPassword and the cipher index that selects one of the eight
// cipher/hash pairs of an encrypted database file.
//
//   index  name            cipher            block  key hash    key bytes
//   0      "Rijndael_128"  TCipher_Rijndael  16     RIPEMD-128  16
//   1      "Rijndael_256"  TCipher_Rijndael  16     RIPEMD-256  32
//   2      "DES_Single"    TCipher_1DES      8      RIPEMD-128  8
//   3      "DES_Triple"    TCipher_3TDES     24     RIPEMD-128  16
//   4      "Blowfish"      TCipher_Blowfish  8      RIPEMD-256  32
//   5      "Twofish_128"   TCipher_Twofish   16     RIPEMD-128  16
//   6      "Twofish_256"   TCipher_Twofish   16     RIPEMD-256  32
//   7      "Square"        TCipher_Square    16     RIPEMD-128  16
// The index is stored in the file (header block B and every page header), so
// the values never change. The classes behind each index are in
// cipher_registry.h.
//
// The password is held as 8-bit characters (Windows-1252), exactly the bytes
// that are hashed into the key. It is a secret: never log or store it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vsx {

enum class TVSXCryptoAlgorithm : std::uint8_t {
  Rijndael128 = 0,
  Rijndael256 = 1,
  DESSingle = 2,
  DESTriple = 3,
  Blowfish = 4,
  Twofish128 = 5,
  Twofish256 = 6,
  Square = 7,
};

inline constexpr int kCryptoAlgorithmCount = 8;

inline constexpr std::array<std::string_view, kCryptoAlgorithmCount> CryptoAlgorithmNames = {
    "Rijndael_128", "Rijndael_256", "DES_Single",  "DES_Triple",
    "Blowfish",     "Twofish_128",  "Twofish_256", "Square",
};

inline constexpr bool IsValidCryptoAlgorithm(int index) noexcept {
  return index >= 0 && index < kCryptoAlgorithmCount;
}

struct TVSXPassword {
  std::string Password;
  std::uint8_t CryptoAlgorithm = 0;
};

}  // namespace vsx
