// platform/guid.cpp
#include "platform/guid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/exception.h"
#include "platform/format.h"

namespace platform {
namespace {

void FillRandom(std::uint8_t* bytes, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = getrandom(bytes + done, count - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw EOSError(static_cast<std::uint32_t>(errno),
                     Format("Cannot create a GUID: %s", {std::strerror(errno)}));
    }
    done += static_cast<std::size_t>(got);
  }
}

int HexValue(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads `digits` hexadecimal digits at text[pos].
bool ReadHex(std::string_view text, std::size_t pos, int digits, std::uint64_t& value) noexcept {
  value = 0;
  for (int i = 0; i < digits; ++i) {
    const int h = HexValue(text[pos + static_cast<std::size_t>(i)]);
    if (h < 0) return false;
    value = value * 16 + static_cast<std::uint64_t>(h);
  }
  return true;
}

}  // namespace

TGUID CreateGUID() {
  std::uint8_t bytes[16];
  FillRandom(bytes, sizeof bytes);
  // RFC 4122 version 4: random, with the version and variant bits set.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  TGUID guid;
  guid.D1 = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
            bytes[3];
  guid.D2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
  guid.D3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
  for (int i = 0; i < 8; ++i) guid.D4[static_cast<std::size_t>(i)] = bytes[8 + i];
  return guid;
}

std::string GUIDToString(const TGUID& guid) {
  char text[39];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.D1, guid.D2, guid.D3,
                guid.D4[0], guid.D4[1], guid.D4[2], guid.D4[3], guid.D4[4], guid.D4[5], guid.D4[6], guid.D4[7]);
  return text;
}

bool TryStringToGUID(std::string_view text, TGUID& guid) noexcept {
  if (text.size() != 38 || text[0] != '{' || text[9] != '-' || text[14] != '-' || text[19] != '-' ||
      text[24] != '-' || text[37] != '}')
    return false;
  std::uint64_t value = 0;
  TGUID result;
  if (!ReadHex(text, 1, 8, value)) return false;
  result.D1 = static_cast<std::uint32_t>(value);
  if (!ReadHex(text, 10, 4, value)) return false;
  result.D2 = static_cast<std::uint16_t>(value);
  if (!ReadHex(text, 15, 4, value)) return false;
  result.D3 = static_cast<std::uint16_t>(value);
  static constexpr std::size_t kBytePositions[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (std::size_t i = 0; i < 8; ++i) {
    if (!ReadHex(text, kBytePositions[i], 2, value)) return false;
    result.D4[i] = static_cast<std::uint8_t>(value);
  }
  guid = result;
  return true;
}

TGUID StringToGUID(std::string_view text) {
  TGUID guid;
  if (!TryStringToGUID(text, guid)) throw EConvertError(Format("'%s' is not a valid GUID value", {text}));
  return guid;
}

}  // namespace platform
