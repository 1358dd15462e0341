// engine/storage/base/block_cipher_pair_p.h
// Private to the cipher classes: one published block cipher from Crypto++,
// keyed once, enciphering and deciphering single blocks in place. The
// deciphering schedule is built on first use, since buffers that are only
// enciphered never need it. Reset() destroys both schedules (Crypto++ zeroes
// them) and the kept key.
#pragma once

#include <cryptopp/secblock.h>

#include <cstddef>
#include <optional>
#include <span>

namespace vsx::detail {

template <class Algorithm>
class BlockCipherPair {
 public:
  void SetKey(std::span<const std::byte> key) {
    Reset();
    m_key.Assign(reinterpret_cast<const CryptoPP::byte*>(key.data()), key.size());
    m_encryption.emplace();
    m_encryption->SetKey(m_key.data(), m_key.size());
  }
  void Reset() noexcept {
    m_encryption.reset();
    m_decryption.reset();
    m_key.CleanNew(0);
  }
  bool HasKey() const noexcept { return m_encryption.has_value(); }
  void Encipher(std::byte* block) { m_encryption->ProcessBlock(reinterpret_cast<CryptoPP::byte*>(block)); }
  void Decipher(std::byte* block) {
    if (!m_decryption) {
      m_decryption.emplace();
      m_decryption->SetKey(m_key.data(), m_key.size());
    }
    m_decryption->ProcessBlock(reinterpret_cast<CryptoPP::byte*>(block));
  }

 private:
  CryptoPP::SecByteBlock m_key;
  std::optional<typename Algorithm::Encryption> m_encryption;
  std::optional<typename Algorithm::Decryption> m_decryption;
};

}  // namespace vsx::detail
