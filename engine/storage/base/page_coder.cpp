#include "engine/storage/base/page_coder.h"

#include <exception>

#include "engine/storage/base/cipher_registry.h"

namespace vsx {
namespace {

bool Fail(std::string* reason, std::string_view text) noexcept {
  if (reason != nullptr) {
    try {
      *reason = text;
    } catch (...) {
    }
  }
  return false;
}

}  // namespace

bool CodeBuffer(int cipherIndex, std::string_view password, std::span<std::byte> buffer,
                TVSXCoderDirection direction, std::string* reason) noexcept {
  const TVSXCipherEntry* entry = FindCipherEntry(cipherIndex);
  if (entry == nullptr) return Fail(reason, "unknown cipher index");
  try {
    std::unique_ptr<TCipher> cipher = entry->Create({});
    cipher->SetHashClass(entry->HashClass());
    cipher->InitKey(password, cipher->Vector());
    if (direction == TVSXCoderDirection::Encipher) {
      cipher->EncipherBuffer(buffer);
    } else {
      cipher->DecipherBuffer(buffer);
    }
    return true;
  } catch (const std::exception& e) {
    return Fail(reason, e.what());
  } catch (...) {
    return Fail(reason, "unknown failure");
  }
}

}  // namespace vsx
