#include "platform/guid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstddef>

#include "platform/exception.h"

namespace platform {

TGUID CreateGUID() {
  std::array<std::uint8_t, 16> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw EOSError(static_cast<std::uint32_t>(errno), "Cannot create a GUID: no random bytes");
    }
    filled += static_cast<std::size_t>(got);
  }
  TGUID guid;
  guid.Data1 = static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
               static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
  guid.Data2 = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]);
  // Version 4 (random) in the top nibble of Data3, the RFC 4122 variant in Data4[0].
  guid.Data3 = static_cast<std::uint16_t>(((bytes[6] & 0x0F) | 0x40) << 8 | bytes[7]);
  for (std::size_t i = 0; i < 8; ++i) guid.Data4[i] = bytes[8 + i];
  guid.Data4[0] = static_cast<std::uint8_t>((guid.Data4[0] & 0x3F) | 0x80);
  return guid;
}

std::string GUIDToString(const TGUID& guid) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(38);
  const auto put = [&text](std::uint64_t value, int digits) {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) text.push_back(kHex[(value >> shift) & 0xF]);
  };
  text.push_back('{');
  put(guid.Data1, 8);
  text.push_back('-');
  put(guid.Data2, 4);
  text.push_back('-');
  put(guid.Data3, 4);
  text.push_back('-');
  put(guid.Data4[0], 2);
  put(guid.Data4[1], 2);
  text.push_back('-');
  for (std::size_t i = 2; i < 8; ++i) put(guid.Data4[i], 2);
  text.push_back('}');
  return text;
}

}  // namespace platform
