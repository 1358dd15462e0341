// engine/storage/base/cipher.h
// TCipher: a block cipher keyed from a password through a hash, with the one
// chaining mode the engine uses. Subclasses supply the single-block routines
// and the key schedule (block_ciphers.h, cipher_3tdes.h).
//
// Lifecycle: Create<C>(password) (keys at once when the password is not
// empty), InitKey or Init, EncipherBuffer/DecipherBuffer, destroy. The engine
// keys a new cipher for every buffer (page_coder.h) and keeps none.
//
// Key derivation (InitKey): digest := HashClass over the password's bytes (no
// terminator, no length); key := the first min(DigestSize, MaxKeySize) digest
// bytes; Init(key, iv); the digest is then overwritten by enciphering it in
// place and ResetFeedback() restores Feedback = Vector.
//
// Initialisation vector: Init wipes the state, leaving Vector filled with
// kVectorFillByte; an iv given is copied into Vector (it may be Vector()
// itself); without one Vector := EncipherBlock(Vector). Feedback := Vector.
//
// Chaining (B = block size, F = Feedback), output length = input length:
//   encipher whole block P:  C := E(P xor F);  F := C xor F
//   decipher whole block C:  P := D(C) xor F;  F := C xor F
//   final r < B bytes, both: K := E(F) (into Buffer); out := in xor K[0..r);
//                            F := K xor F
// Source and dest are the same buffer or do not overlap.
//
// Wiping (creation, every Init, destruction): both flags cleared; Vector,
// Feedback, Buffer and the key schedule filled with 0xAA, then 0x55, then
// Vector and Feedback with kVectorFillByte and the rest with 0x00. Key
// schedules held inside Crypto++ objects are destroyed, which zeroes them.
//
// Errors: EncipherBuffer/DecipherBuffer before a key was set, and block
// routines without a key schedule, throw ECipherException code 3 "<class> is
// not initialized call Init() or InitKey() before.". An over-long key is cut to
// MaxKeySize silently. A wrong password is not detected here.
// Threads: one object per thread.
#pragma once

#include <cryptopp/secblock.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/storage/base/hash.h"
#include "platform/exception.h"

namespace vsx {

// Initialisation vector of every enciphered buffer. Part of the stored format
// of encrypted files: never change it.
inline constexpr std::byte kVectorFillByte{0xFF};

// The largest block of any class (triple DES on 24 bytes).
inline constexpr int kMaxCipherBlockSize = 24;

class ECipherException : public platform::Exception {
 public:
  static constexpr int kNotInitialized = 3;
  ECipherException(int code, const std::string& message) : platform::Exception(message), m_code(code) {}
  int Code() const noexcept { return m_code; }

 private:
  int m_code;
};

struct TCipherContext {
  int BlockSize;
  int MaxKeySize;
};

class TCipher : public TProtection {
 public:
  ~TCipher() override;

  // Creates a cipher of class C; a non-empty password keys it with
  // InitKey(password) and no iv.
  template <class C>
  static std::unique_ptr<C> Create(std::string_view password) {
    auto cipher = std::make_unique<C>();
    if (!password.empty()) cipher->InitKey(password);
    return cipher;
  }

  virtual std::string_view ClassName() const noexcept = 0;
  const TCipherContext& Context() const noexcept { return m_context; }
  int BlockSize() const noexcept { return m_context.BlockSize; }
  int MaxKeySize() const noexcept { return m_context.MaxKeySize; }

  // nullptr means the default, THash_RipeMD256. A change drops the hash object.
  void SetHashClass(THashClass hashClass) noexcept;
  THashClass HashClass() const noexcept { return m_hashClass; }

  // An empty iv means none (see the top comment); a given one has at least
  // BlockSize() bytes, else std::invalid_argument.
  void InitKey(std::string_view password, std::span<const std::byte> iv = {});
  void Init(std::span<const std::byte> key, std::span<const std::byte> iv = {});

  // dest must hold at least source.size() bytes, else std::invalid_argument.
  void EncipherBuffer(std::span<const std::byte> source, std::span<std::byte> dest);
  void DecipherBuffer(std::span<const std::byte> source, std::span<std::byte> dest);
  void EncipherBuffer(std::span<std::byte> buffer) { EncipherBuffer(buffer, buffer); }
  void DecipherBuffer(std::span<std::byte> buffer) { DecipherBuffer(buffer, buffer); }

  // When Feedback differs from Vector: Buffer := Feedback, Feedback := Vector.
  void ResetFeedback() noexcept;

  // One block in place; block holds at least BlockSize() bytes.
  void EncipherBlock(std::span<std::byte> block);
  void DecipherBlock(std::span<std::byte> block);

  std::span<const std::byte> Vector() const noexcept { return View(m_vector); }
  std::span<const std::byte> Feedback() const noexcept { return View(m_feedback); }
  std::span<const std::byte> Buffer() const noexcept { return View(m_buffer); }
  bool IsInitialized() const noexcept { return m_initialized; }
  bool HasDerivedKey() const noexcept { return m_keyDerived; }

 protected:
  explicit TCipher(const TCipherContext& context);

  // The algorithm's key schedule from key (already cut to MaxKeySize).
  virtual void SetupKey(std::span<const std::byte> key) = 0;
  virtual bool HasKeySchedule() const noexcept = 0;
  // Fills key material the subclass holds itself and drops Crypto++ schedules.
  virtual void WipeKeySchedule(std::byte fill) noexcept = 0;
  virtual void RawEncipherBlock(std::byte* block) = 0;
  virtual void RawDecipherBlock(std::byte* block) = 0;

  // Fills bytes through volatile stores, so that wiping is never optimised away.
  static void FillSecure(std::span<std::byte> bytes, std::byte value) noexcept;

 private:
  static std::span<const std::byte> View(const CryptoPP::SecByteBlock& b) noexcept {
    return {reinterpret_cast<const std::byte*>(b.data()), b.size()};
  }
  static std::byte* Bytes(CryptoPP::SecByteBlock& b) noexcept {
    return reinterpret_cast<std::byte*>(b.data());
  }

  void Wipe(bool withKeySchedule) noexcept;
  void FinishKeySetup(std::span<const std::byte> iv);
  void CheckInitialized() const;
  [[noreturn]] void RaiseNotInitialized() const;
  THash& HashObject();

  TCipherContext m_context;
  bool m_keyDerived = false;
  bool m_initialized = false;
  CryptoPP::SecByteBlock m_vector;
  CryptoPP::SecByteBlock m_feedback;
  CryptoPP::SecByteBlock m_buffer;
  THashClass m_hashClass;
  std::unique_ptr<THash> m_hash;
};

}  // namespace vsx
