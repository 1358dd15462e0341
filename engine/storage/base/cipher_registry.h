// engine/storage/base/cipher_registry.h
// What each cipher index 0-7 means: the cipher class, the hash class that
// turns the password into the key, and how many digest bytes become the key
// (see the table in password.h).
//
// FindCipherEntry returns nullptr for an index outside 0-7; CreateCipher
// throws std::out_of_range for one. Entries are immutable; any thread may read.
#pragma once

#include <memory>
#include <string_view>

#include "engine/storage/base/cipher.h"
#include "engine/storage/base/hash.h"
#include "engine/storage/base/password.h"

namespace vsx {

struct TVSXCipherEntry {
  std::string_view Name;
  std::string_view CipherClassName;
  int BlockSize;
  int KeyBytes;
  THashClass (*HashClass)() noexcept;
  // A new cipher of the class, keyed as TCipher::Create does.
  std::unique_ptr<TCipher> (*Create)(std::string_view password);
};

const TVSXCipherEntry* FindCipherEntry(int cipherIndex) noexcept;
std::unique_ptr<TCipher> CreateCipher(int cipherIndex, std::string_view password);

}  // namespace vsx
