#include "engine/storage/base/cipher.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

namespace vsx {
namespace {

constexpr std::byte kFirstWipe{0xAA};
constexpr std::byte kSecondWipe{0x55};
constexpr std::byte kFinalWipe{0x00};

// A scratch block that is cleared when it goes out of scope.
struct ScratchBlock {
  std::array<std::byte, kMaxCipherBlockSize> bytes{};
  ~ScratchBlock() {
    CryptoPP::SecureWipeBuffer(reinterpret_cast<CryptoPP::byte*>(bytes.data()), bytes.size());
  }
};

void CheckRoom(std::size_t sourceSize, std::size_t destSize) {
  if (destSize < sourceSize) throw std::invalid_argument("cipher destination is shorter than the source");
}

}  // namespace

TCipher::TCipher(const TCipherContext& context)
    : m_context(context),
      m_vector(context.BlockSize),
      m_feedback(context.BlockSize),
      m_buffer(context.BlockSize),
      m_hashClass(THash_RipeMD256::Class()) {
  // The subclass is not built yet and has no key schedule: wipe our blocks only.
  Wipe(false);
}

TCipher::~TCipher() {
  // The subclass's members are gone already and wiped themselves; the blocks
  // are zeroed by SecByteBlock, the hash by its own destructor.
  FillSecure({Bytes(m_vector), m_vector.size()}, kFinalWipe);
  FillSecure({Bytes(m_feedback), m_feedback.size()}, kFinalWipe);
}

void TCipher::FillSecure(std::span<std::byte> bytes, std::byte value) noexcept {
  volatile std::byte* p = bytes.data();
  for (std::size_t i = 0; i < bytes.size(); ++i) p[i] = value;
}

void TCipher::Wipe(bool withKeySchedule) noexcept {
  m_keyDerived = false;
  m_initialized = false;
  const std::span<std::byte> vector{Bytes(m_vector), m_vector.size()};
  const std::span<std::byte> feedback{Bytes(m_feedback), m_feedback.size()};
  const std::span<std::byte> buffer{Bytes(m_buffer), m_buffer.size()};
  for (std::byte fill : {kFirstWipe, kSecondWipe}) {
    FillSecure(vector, fill);
    FillSecure(feedback, fill);
    FillSecure(buffer, fill);
    if (withKeySchedule) WipeKeySchedule(fill);
  }
  FillSecure(vector, kVectorFillByte);
  FillSecure(feedback, kVectorFillByte);
  FillSecure(buffer, kFinalWipe);
  if (withKeySchedule) WipeKeySchedule(kFinalWipe);
}

void TCipher::SetHashClass(THashClass hashClass) noexcept {
  if (hashClass == nullptr) hashClass = THash_RipeMD256::Class();
  if (hashClass == m_hashClass) return;
  m_hash.reset();
  m_hashClass = hashClass;
}

THash& TCipher::HashObject() {
  if (!m_hash) m_hash = m_hashClass->Create();
  return *m_hash;
}

void TCipher::InitKey(std::string_view password, std::span<const std::byte> iv) {
  THash& hash = HashObject();
  hash.Reset();
  hash.Update(std::as_bytes(std::span(password.data(), password.size())));
  hash.Finish();
  const int keySize = std::min(hash.DigestSize(), m_context.MaxKeySize);
  const std::span<std::byte> digest{hash.Digest(), static_cast<std::size_t>(hash.DigestSize())};
  Init(digest.first(static_cast<std::size_t>(keySize)), iv);
  // Leave no clear copy of the key in the hash object.
  EncipherBuffer(digest);
  ResetFeedback();
  m_keyDerived = true;
}

void TCipher::Init(std::span<const std::byte> key, std::span<const std::byte> iv) {
  if (!iv.empty() && iv.size() < static_cast<std::size_t>(m_context.BlockSize))
    throw std::invalid_argument("cipher initialisation vector is shorter than one block");
  // iv may be our own Vector, which the wipe sets to the fill byte: keep a copy
  // of a foreign iv only, so that both cases read what the caller meant.
  ScratchBlock ivCopy;
  const bool ownVector = iv.data() == Bytes(m_vector);
  if (!iv.empty() && !ownVector) std::memcpy(ivCopy.bytes.data(), iv.data(), m_context.BlockSize);

  // PrepareKeySetup: a negative size cannot occur with a span; cut to maximum.
  Wipe(true);
  key = key.first(std::min(key.size(), static_cast<std::size_t>(m_context.MaxKeySize)));
  SetupKey(key);

  if (iv.empty()) {
    FinishKeySetup({});
  } else if (ownVector) {
    FinishKeySetup(Vector());
  } else {
    FinishKeySetup(std::span(ivCopy.bytes).first(static_cast<std::size_t>(m_context.BlockSize)));
  }
}

void TCipher::FinishKeySetup(std::span<const std::byte> iv) {
  if (iv.empty()) {
    RawEncipherBlock(Bytes(m_vector));
  } else if (iv.data() != Bytes(m_vector)) {
    std::memcpy(Bytes(m_vector), iv.data(), m_vector.size());
  }
  std::memcpy(Bytes(m_feedback), Bytes(m_vector), m_vector.size());
  m_initialized = true;
}

void TCipher::ResetFeedback() noexcept {
  if (std::memcmp(m_feedback.data(), m_vector.data(), m_vector.size()) == 0) return;
  std::memcpy(m_buffer.data(), m_feedback.data(), m_buffer.size());
  std::memcpy(m_feedback.data(), m_vector.data(), m_feedback.size());
}

void TCipher::RaiseNotInitialized() const {
  throw ECipherException(ECipherException::kNotInitialized,
                         std::string(ClassName()) + " is not initialized call Init() or InitKey() before.");
}

void TCipher::CheckInitialized() const {
  if (!m_initialized || !HasKeySchedule()) RaiseNotInitialized();
}

void TCipher::EncipherBlock(std::span<std::byte> block) {
  if (block.size() < static_cast<std::size_t>(m_context.BlockSize))
    throw std::invalid_argument("cipher block is too short");
  if (!HasKeySchedule()) RaiseNotInitialized();
  RawEncipherBlock(block.data());
}

void TCipher::DecipherBlock(std::span<std::byte> block) {
  if (block.size() < static_cast<std::size_t>(m_context.BlockSize))
    throw std::invalid_argument("cipher block is too short");
  if (!HasKeySchedule()) RaiseNotInitialized();
  RawDecipherBlock(block.data());
}

void TCipher::EncipherBuffer(std::span<const std::byte> source, std::span<std::byte> dest) {
  CheckInitialized();
  CheckRoom(source.size(), dest.size());
  const std::size_t blockSize = static_cast<std::size_t>(m_context.BlockSize);
  std::byte* const feedback = Bytes(m_feedback);
  const std::size_t count = source.size();
  ScratchBlock block;
  std::size_t at = 0;
  for (; count - at >= blockSize; at += blockSize) {
    for (std::size_t i = 0; i < blockSize; ++i) block.bytes[i] = source[at + i] ^ feedback[i];
    RawEncipherBlock(block.bytes.data());
    for (std::size_t i = 0; i < blockSize; ++i) {
      feedback[i] ^= block.bytes[i];
      dest[at + i] = block.bytes[i];
    }
  }
  if (at < count) {
    std::byte* const keyStream = Bytes(m_buffer);
    std::memcpy(keyStream, feedback, blockSize);
    RawEncipherBlock(keyStream);
    for (std::size_t i = 0; at + i < count; ++i) dest[at + i] = source[at + i] ^ keyStream[i];
    for (std::size_t i = 0; i < blockSize; ++i) feedback[i] ^= keyStream[i];
  }
}

void TCipher::DecipherBuffer(std::span<const std::byte> source, std::span<std::byte> dest) {
  CheckInitialized();
  CheckRoom(source.size(), dest.size());
  const std::size_t blockSize = static_cast<std::size_t>(m_context.BlockSize);
  std::byte* const feedback = Bytes(m_feedback);
  const std::size_t count = source.size();
  ScratchBlock block;
  ScratchBlock cipherText;
  std::size_t at = 0;
  for (; count - at >= blockSize; at += blockSize) {
    // Keep the enciphered block: dest may be source.
    std::memcpy(cipherText.bytes.data(), source.data() + at, blockSize);
    std::memcpy(block.bytes.data(), cipherText.bytes.data(), blockSize);
    RawDecipherBlock(block.bytes.data());
    for (std::size_t i = 0; i < blockSize; ++i) {
      dest[at + i] = block.bytes[i] ^ feedback[i];
      feedback[i] ^= cipherText.bytes[i];
    }
  }
  if (at < count) {
    std::byte* const keyStream = Bytes(m_buffer);
    std::memcpy(keyStream, feedback, blockSize);
    RawEncipherBlock(keyStream);
    for (std::size_t i = 0; at + i < count; ++i) dest[at + i] = source[at + i] ^ keyStream[i];
    for (std::size_t i = 0; i < blockSize; ++i) feedback[i] ^= keyStream[i];
  }
}

}  // namespace vsx
