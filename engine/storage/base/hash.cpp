#include "engine/storage/base/hash.h"

#include <cryptopp/ripemd.h>

namespace vsx {

THash_MD4::THash_MD4(std::unique_ptr<CryptoPP::HashTransformation> transform)
    : m_transform(std::move(transform)), m_digest(m_transform->DigestSize()) {}

void THash_MD4::Reset() {
  m_transform->Restart();
  m_digest.CleanNew(m_transform->DigestSize());
}

void THash_MD4::Update(std::span<const std::byte> data) {
  m_transform->Update(reinterpret_cast<const CryptoPP::byte*>(data.data()), data.size());
}

void THash_MD4::Finish() {
  m_transform->Final(m_digest.data());
}

std::byte* THash_MD4::Digest() noexcept {
  return reinterpret_cast<std::byte*>(m_digest.data());
}

int THash_MD4::DigestSize() const noexcept {
  return static_cast<int>(m_digest.size());
}

THash_RipeMD128::THash_RipeMD128() : THash_MD4(std::make_unique<CryptoPP::RIPEMD128>()) {}

THashClass THash_RipeMD128::Class() noexcept {
  static const THashClassInfo info{
      "THash_RipeMD128", []() -> std::unique_ptr<THash> { return std::make_unique<THash_RipeMD128>(); }};
  return &info;
}

THash_RipeMD256::THash_RipeMD256() : THash_MD4(std::make_unique<CryptoPP::RIPEMD256>()) {}

THashClass THash_RipeMD256::Class() noexcept {
  static const THashClassInfo info{
      "THash_RipeMD256", []() -> std::unique_ptr<THash> { return std::make_unique<THash_RipeMD256>(); }};
  return &info;
}

}  // namespace vsx
