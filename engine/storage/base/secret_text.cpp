#include "engine/storage/base/secret_text.h"

#include <cryptopp/misc.h>

#include <algorithm>
#include <cstddef>

namespace vsx {

bool SecretsEqual(std::string_view a, std::string_view b) noexcept {
  const std::size_t longer = std::max(a.size(), b.size());
  // Lengths that differ already make the texts unequal; the loop still runs
  // over the longer one so that the difference costs no less time.
  unsigned difference = a.size() == b.size() ? 0u : 1u;
  for (std::size_t i = 0; i < longer; ++i) {
    const auto left = static_cast<unsigned char>(i < a.size() ? a[i] : 0);
    const auto right = static_cast<unsigned char>(i < b.size() ? b[i] : 0);
    difference |= static_cast<unsigned>(left ^ right);
  }
  return difference == 0;
}

void WipeSecret(std::string& text) noexcept {
  // The whole buffer, spare capacity included: a shorter text assigned
  // earlier leaves the older, longer one's tail behind it.
  text.resize(text.capacity());
  CryptoPP::SecureWipeBuffer(reinterpret_cast<CryptoPP::byte*>(text.data()), text.size());
  text.clear();
}

}  // namespace vsx
