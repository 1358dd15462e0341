#include "engine/storage/file/page_cipher.h"

#include <atomic>

namespace vsx {
namespace {
std::atomic<TVSXPageCoderProc> g_coder{nullptr};
}

bool DefaultPageCoder(int, std::string_view, std::span<std::byte>, TVSXPageCoding) noexcept {
  // Until the cipher framework is linked in, refuse: an encrypted page must
  // never be written or read as if it had been coded.
  return false;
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
