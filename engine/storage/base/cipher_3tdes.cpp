#include "engine/storage/base/cipher_3tdes.h"

#include <algorithm>
#include <array>

namespace vsx {
namespace {

constexpr std::size_t kKeyBufferSize = 24;
constexpr std::size_t kWordSize = 4;

// Swaps the second and third 32-bit words (bytes 4-7 and 8-11) of a 24-byte block.
void ExchangeWords(std::byte* block) {
  std::swap_ranges(block + kWordSize, block + 2 * kWordSize, block + 2 * kWordSize);
}

}  // namespace

void TCipher_3DES::SetupKey(std::span<const std::byte> key) {
  CryptoPP::SecByteBlock buffer(kKeyBufferSize);
  std::fill(buffer.begin(), buffer.end(), static_cast<CryptoPP::byte>(kTripleDESKeyFill));
  std::copy_n(reinterpret_cast<const CryptoPP::byte*>(key.data()), std::min(key.size(), kKeyBufferSize),
              buffer.begin());
  const std::span<const std::byte> bytes{reinterpret_cast<const std::byte*>(buffer.data()), buffer.size()};
  for (int stage = 0; stage < 3; ++stage)
    SetStageKey(stage, bytes.subspan(static_cast<std::size_t>(stage) * kDESBlockSize, kDESBlockSize));
}

void TCipher_3DES::RawEncipherBlock(std::byte* block) {
  StageEncipher(0, block);
  StageDecipher(1, block);
  StageEncipher(2, block);
}

void TCipher_3DES::RawDecipherBlock(std::byte* block) {
  StageDecipher(2, block);
  StageEncipher(1, block);
  StageDecipher(0, block);
}

void TCipher_3TDES::RawEncipherBlock(std::byte* block) {
  for (int part = 0; part < 3; ++part) StageEncipher(0, block + part * kDESBlockSize);
  ExchangeWords(block);
  for (int part = 0; part < 3; ++part) StageDecipher(1, block + part * kDESBlockSize);
  ExchangeWords(block);
  for (int part = 0; part < 3; ++part) StageEncipher(2, block + part * kDESBlockSize);
}

void TCipher_3TDES::RawDecipherBlock(std::byte* block) {
  for (int part = 0; part < 3; ++part) StageDecipher(2, block + part * kDESBlockSize);
  ExchangeWords(block);
  for (int part = 0; part < 3; ++part) StageEncipher(1, block + part * kDESBlockSize);
  ExchangeWords(block);
  for (int part = 0; part < 3; ++part) StageDecipher(0, block + part * kDESBlockSize);
}

}  // namespace vsx
