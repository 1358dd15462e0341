// engine/storage/base/block_ciphers.h
// The published block ciphers behind the cipher indexes, each a TCipher over
// Crypto++'s single-block routine (cipher.h holds the chaining and the key
// derivation).
//
//   class              block  max key  key bytes given to the algorithm
//   TCipher_Rijndael   16     32       0-16 -> 16, 17-24 -> 24, 25-32 -> 32,
//                                      missing bytes zero
//   TCipher_Twofish    16     32       as Rijndael (Twofish's own rule for short keys)
//   TCipher_Blowfish   8      56       as given; shorter than 4 bytes repeated
//                                      to 4 (Blowfish cycles its key anyway);
//                                      no bytes count as one zero byte
//   TCipher_1DES       8      8        padded with zeros to 8; parity ignored
//   TCipher_Square     16     16       padded with zeros to 16
// DES and Blowfish use their standards' big-endian halves, the others their
// own standards' byte order (all as Crypto++ implements them).
// Threads: one object per thread.
#pragma once

#include <cryptopp/blowfish.h>
#include <cryptopp/des.h>
#include <cryptopp/rijndael.h>
#include <cryptopp/square.h>
#include <cryptopp/twofish.h>

#include <array>

#include "engine/storage/base/block_cipher_pair_p.h"
#include "engine/storage/base/cipher.h"

namespace vsx {

namespace detail {
// A cipher whose single-block routine is one Crypto++ primitive; the class
// below it only names itself and shapes the key.
template <class Primitive>
class TCryptoPPBlockCipher : public TCipher {
 protected:
  explicit TCryptoPPBlockCipher(const TCipherContext& context) : TCipher(context) {}
  bool HasKeySchedule() const noexcept override { return m_cipher.HasKey(); }
  void WipeKeySchedule(std::byte) noexcept override { m_cipher.Reset(); }
  void RawEncipherBlock(std::byte* block) override { m_cipher.Encipher(block); }
  void RawDecipherBlock(std::byte* block) override { m_cipher.Decipher(block); }

  BlockCipherPair<Primitive> m_cipher;
};
}  // namespace detail

class TCipher_Rijndael final : public detail::TCryptoPPBlockCipher<CryptoPP::Rijndael> {
 public:
  TCipher_Rijndael() : TCryptoPPBlockCipher({16, 32}) {}
  std::string_view ClassName() const noexcept override { return "TCipher_Rijndael"; }

 protected:
  void SetupKey(std::span<const std::byte> key) override;
};

class TCipher_Twofish final : public detail::TCryptoPPBlockCipher<CryptoPP::Twofish> {
 public:
  TCipher_Twofish() : TCryptoPPBlockCipher({16, 32}) {}
  std::string_view ClassName() const noexcept override { return "TCipher_Twofish"; }

 protected:
  void SetupKey(std::span<const std::byte> key) override;
};

class TCipher_Blowfish final : public detail::TCryptoPPBlockCipher<CryptoPP::Blowfish> {
 public:
  TCipher_Blowfish() : TCryptoPPBlockCipher({8, 56}) {}
  std::string_view ClassName() const noexcept override { return "TCipher_Blowfish"; }

 protected:
  void SetupKey(std::span<const std::byte> key) override;
};

class TCipher_Square final : public detail::TCryptoPPBlockCipher<CryptoPP::Square> {
 public:
  TCipher_Square() : TCryptoPPBlockCipher({16, 16}) {}
  std::string_view ClassName() const noexcept override { return "TCipher_Square"; }

 protected:
  void SetupKey(std::span<const std::byte> key) override;
};

// Single DES, and the base of the triple-DES classes (cipher_3tdes.h), which
// run the same DES routine under up to three keys ("stages").
class TCipher_1DES : public TCipher {
 public:
  TCipher_1DES() : TCipher({8, 8}) {}
  std::string_view ClassName() const noexcept override { return "TCipher_1DES"; }

 protected:
  static constexpr int kDESBlockSize = 8;
  explicit TCipher_1DES(const TCipherContext& context) : TCipher(context) {}

  void SetupKey(std::span<const std::byte> key) override;
  bool HasKeySchedule() const noexcept override { return m_stages[0].HasKey(); }
  void WipeKeySchedule(std::byte) noexcept override;
  void RawEncipherBlock(std::byte* block) override { m_stages[0].Encipher(block); }
  void RawDecipherBlock(std::byte* block) override { m_stages[0].Decipher(block); }

  // Keys stage k from the 8 bytes at key (k = 0..2).
  void SetStageKey(int stage, std::span<const std::byte> key) { m_stages.at(stage).SetKey(key); }
  void StageEncipher(int stage, std::byte* block8) { m_stages[stage].Encipher(block8); }
  void StageDecipher(int stage, std::byte* block8) { m_stages[stage].Decipher(block8); }

 private:
  std::array<detail::BlockCipherPair<CryptoPP::DES>, 3> m_stages;
};

}  // namespace vsx
