// engine/storage/base/cipher_3tdes.h
// Triple DES: TCipher_3DES (8-byte block, ordinary EDE) and TCipher_3TDES
// (24-byte block, cipher index 3), both from the single DES routine.
//
// Key buffer (24 bytes): filled with kTripleDESKeyFill, then the given key
// bytes (at most 24) copied to its start. K0 = bytes 0-7, K1 = 8-15,
// K2 = 16-23; index 3 gives 16 key bytes, so its K2 is the fill alone.
//
// TCipher_3DES block:  E(K0), D(K1), E(K2); deciphering D(K2), E(K1), D(K0).
//
// TCipher_3TDES block: three DES blocks b0, b1, b2 at offsets 0, 8, 16; w0..w5
// are its six 32-bit words in memory order, and "exchange" swaps w1 (bytes
// 4-7) with w2 (bytes 8-11), leaving w3 and w4 in place:
//   encipher: E(K0) each; exchange; D(K1) each; exchange; E(K2) each
//   decipher: D(K2) each; exchange; E(K1) each; exchange; D(K0) each
// Threads: one object per thread.
#pragma once

#include "engine/storage/base/block_ciphers.h"

namespace vsx {

// Fill of the triple-DES key buffer, hence the whole third key of index 3.
// Part of the stored format of encrypted files: never change it. Not a DES
// weak key (weak keys have all seven key bits of every byte equal).
inline constexpr std::byte kTripleDESKeyFill{0x5A};

class TCipher_3DES : public TCipher_1DES {
 public:
  TCipher_3DES() : TCipher_1DES({8, 24}) {}
  std::string_view ClassName() const noexcept override { return "TCipher_3DES"; }

 protected:
  explicit TCipher_3DES(const TCipherContext& context) : TCipher_1DES(context) {}
  void SetupKey(std::span<const std::byte> key) override;
  void RawEncipherBlock(std::byte* block) override;
  void RawDecipherBlock(std::byte* block) override;
};

class TCipher_3TDES final : public TCipher_3DES {
 public:
  TCipher_3TDES() : TCipher_3DES({24, 24}) {}
  std::string_view ClassName() const noexcept override { return "TCipher_3TDES"; }

 protected:
  void RawEncipherBlock(std::byte* block) override;
  void RawDecipherBlock(std::byte* block) override;
};

}  // namespace vsx
