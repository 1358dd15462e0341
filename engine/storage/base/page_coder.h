// engine/storage/base/page_coder.h
// The page coder: enciphers or deciphers one buffer in place under a password
// and a cipher index, used for page data and for the password-check bytes of
// an encrypted database file.
//
// Calling order, for every buffer (so the same plain bytes under the same
// password and index always give the same enciphered bytes):
//   1. create a cipher of the index's class (not keyed here: keying it with
//      the password and the default hash would only be wiped by step 3, and
//      for Blowfish that wasted key schedule would double the page's cost);
//   2. SetHashClass(the index's key hash);
//   3. InitKey(password, the cipher's own Vector): key = the first KeyBytes of
//      the digest, initialisation vector = kVectorFillByte in every position;
//   4. EncipherBuffer or DecipherBuffer over the buffer in place;
//   5. free the cipher (which wipes it).
// The output has the input's length; an empty buffer stays as it is.
//
// Errors: the result is false, and the buffer must be taken as undefined, when
// the index is outside 0-7 (then the buffer is untouched) or anything inside
// the cipher fails; reason, when given, receives a short text without the
// password. The caller must look at the result: a page that was not coded
// would otherwise be stored in clear. Nothing throws.
// Threads: no shared state; any thread may call.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "engine/storage/base/password.h"

namespace vsx {

enum class TVSXCoderDirection { Encipher, Decipher };

[[nodiscard]] bool CodeBuffer(int cipherIndex, std::string_view password, std::span<std::byte> buffer,
                              TVSXCoderDirection direction, std::string* reason = nullptr) noexcept;

[[nodiscard]] inline bool EncipherBuffer(const TVSXPassword& password, std::span<std::byte> buffer,
                                         std::string* reason = nullptr) noexcept {
  return CodeBuffer(password.CryptoAlgorithm, password.Password, buffer, TVSXCoderDirection::Encipher,
                    reason);
}

[[nodiscard]] inline bool DecipherBuffer(const TVSXPassword& password, std::span<std::byte> buffer,
                                         std::string* reason = nullptr) noexcept {
  return CodeBuffer(password.CryptoAlgorithm, password.Password, buffer, TVSXCoderDirection::Decipher,
                    reason);
}

}  // namespace vsx
