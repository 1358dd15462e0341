// engine/storage/base/hash.h
// THash and the two digests that turn a password into a cipher key.
//
//   THash                   Reset, Update, Finish, Digest, DigestSize
//   > THash_MD4             the MD4 family's block buffer, padding (0x80,
//                           zeros, 64-bit little-endian bit count) and digest
//                           store; its own MD4 digest is never used
//     > THash_RipeMD128     16-byte digest
//     > THash_RipeMD256     32-byte digest
// The compression functions are the published ones, from Crypto++.
//
// Use: Reset(), any number of Update(), Finish(); then Digest() addresses
// DigestSize() bytes, which stay until the next Reset() or Finish(). The digest
// buffer is writable so that key derivation can overwrite it in place; it is
// cleared when the hash is freed.
// THashClass names a hash class (for TCipher::SetHashClass): compare by
// pointer, Create() makes a new object of the class.
// Errors: none beyond std::bad_alloc. Threads: one object per thread.
#pragma once

#include <cryptopp/cryptlib.h>
#include <cryptopp/secblock.h>

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include "engine/storage/base/protection.h"

namespace vsx {

class THash;

struct THashClassInfo {
  std::string_view Name;
  std::unique_ptr<THash> (*Create)();
};
using THashClass = const THashClassInfo*;

class THash : public TProtection {
 public:
  virtual void Reset() = 0;
  virtual void Update(std::span<const std::byte> data) = 0;
  virtual void Finish() = 0;
  virtual std::byte* Digest() noexcept = 0;
  virtual int DigestSize() const noexcept = 0;
};

class THash_MD4 : public THash {
 public:
  void Reset() override;
  void Update(std::span<const std::byte> data) override;
  void Finish() override;
  std::byte* Digest() noexcept override;
  int DigestSize() const noexcept override;

 protected:
  // Takes over the family member that does the compression.
  explicit THash_MD4(std::unique_ptr<CryptoPP::HashTransformation> transform);

 private:
  std::unique_ptr<CryptoPP::HashTransformation> m_transform;
  CryptoPP::SecByteBlock m_digest;
};

class THash_RipeMD128 final : public THash_MD4 {
 public:
  THash_RipeMD128();
  static THashClass Class() noexcept;
};

class THash_RipeMD256 final : public THash_MD4 {
 public:
  THash_RipeMD256();
  static THashClass Class() noexcept;
};

}  // namespace vsx
