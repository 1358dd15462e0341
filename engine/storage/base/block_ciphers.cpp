#include "engine/storage/base/block_ciphers.h"

#include <algorithm>
#include <initializer_list>

namespace vsx {
namespace {

// Copies key into a zero-filled key of the first listed length that holds it.
CryptoPP::SecByteBlock PadToLength(std::span<const std::byte> key,
                                   std::initializer_list<std::size_t> lengths) {
  std::size_t length = *std::prev(lengths.end());
  for (std::size_t candidate : lengths) {
    if (key.size() <= candidate) {
      length = candidate;
      break;
    }
  }
  CryptoPP::SecByteBlock padded(length);
  std::fill(padded.begin(), padded.end(), 0);
  std::copy_n(reinterpret_cast<const CryptoPP::byte*>(key.data()), std::min(key.size(), length),
              padded.begin());
  return padded;
}

std::span<const std::byte> AsSpan(const CryptoPP::SecByteBlock& b) {
  return {reinterpret_cast<const std::byte*>(b.data()), b.size()};
}

}  // namespace

void TCipher_Rijndael::SetupKey(std::span<const std::byte> key) {
  m_cipher.SetKey(AsSpan(PadToLength(key, {16, 24, 32})));
}

void TCipher_Twofish::SetupKey(std::span<const std::byte> key) {
  m_cipher.SetKey(AsSpan(PadToLength(key, {16, 24, 32})));
}

void TCipher_Blowfish::SetupKey(std::span<const std::byte> key) {
  constexpr std::size_t kMinimum = 4;  // Crypto++'s shortest Blowfish key
  if (key.size() >= kMinimum) {
    m_cipher.SetKey(key);
    return;
  }
  // Blowfish XORs its key cyclically into the P-array, so a short key repeated
  // to a multiple of its length gives the same schedule.
  const std::size_t unit = std::max<std::size_t>(key.size(), 1);
  CryptoPP::SecByteBlock repeated(kMinimum * unit);
  for (std::size_t i = 0; i < repeated.size(); ++i)
    repeated[i] = key.empty() ? 0 : static_cast<CryptoPP::byte>(key[i % key.size()]);
  m_cipher.SetKey(AsSpan(repeated));
}

void TCipher_Square::SetupKey(std::span<const std::byte> key) {
  m_cipher.SetKey(AsSpan(PadToLength(key, {16})));
}

void TCipher_1DES::SetupKey(std::span<const std::byte> key) {
  SetStageKey(0, AsSpan(PadToLength(key, {8})));
}

void TCipher_1DES::WipeKeySchedule(std::byte) noexcept {
  for (auto& stage : m_stages) stage.Reset();
}

}  // namespace vsx
