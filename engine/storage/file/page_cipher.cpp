#include "engine/storage/file/page_cipher.h"

#include <atomic>

#include "engine/storage/base/page_coder.h"

namespace vsx {
namespace {
std::atomic<TVSXPageCoderProc> g_coder{nullptr};
}

bool DefaultPageCoder(int cipherIndex, std::string_view password, std::span<std::byte> buffer,
                      TVSXPageCoding direction) noexcept {
  return CodeBuffer(
      cipherIndex, password, buffer,
      direction == TVSXPageCoding::Encipher ? TVSXCoderDirection::Encipher : TVSXCoderDirection::Decipher);
}

void SetPageCoder(TVSXPageCoderProc coder) noexcept {
  g_coder.store(coder);
}

bool CodePageBuffer(int cipherIndex, std::string_view password, std::span<std::byte> buffer,
                    TVSXPageCoding direction) noexcept {
  if (cipherIndex < 0 || cipherIndex > 7) return false;
  const TVSXPageCoderProc coder = g_coder.load();
  if (coder == nullptr) return DefaultPageCoder(cipherIndex, password, buffer, direction);
  try {
    return coder(cipherIndex, password, buffer, direction);
  } catch (...) {
    return false;
  }
}

}  // namespace vsx
