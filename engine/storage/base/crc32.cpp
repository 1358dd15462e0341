#include "engine/storage/base/crc32.h"

#include <array>

namespace vsx {
namespace {

// Slicing by eight: Tables[k][b] is the CRC of byte b followed by k zero
// bytes, so eight bytes fold in with eight look-ups instead of eight steps
// one after another; the result is the byte-at-a-time one.
using TCrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr TCrcTables MakeTables() {
  TCrcTables tables{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t crc = i;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    tables[0][i] = crc;
  }
  for (std::size_t k = 1; k < tables.size(); ++k)
    for (std::uint32_t i = 0; i < 256; ++i)
      tables[k][i] = (tables[k - 1][i] >> 8) ^ tables[0][tables[k - 1][i] & 0xFF];
  return tables;
}

constexpr TCrcTables kTables = MakeTables();

std::uint32_t LoadU32LE(const std::uint8_t* bytes) noexcept {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

}  // namespace

std::uint32_t CalcCRC32(std::uint32_t start, const void* data, std::int32_t size) noexcept {
  if (data == nullptr || size <= 0) return start;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  const auto* end = bytes + size;
  std::uint32_t crc = start;
  while (end - bytes >= 8) {
    const std::uint32_t low = crc ^ LoadU32LE(bytes);
    const std::uint32_t high = LoadU32LE(bytes + 4);
    crc = kTables[7][low & 0xFF] ^ kTables[6][(low >> 8) & 0xFF] ^ kTables[5][(low >> 16) & 0xFF] ^
          kTables[4][low >> 24] ^ kTables[3][high & 0xFF] ^ kTables[2][(high >> 8) & 0xFF] ^
          kTables[1][(high >> 16) & 0xFF] ^ kTables[0][high >> 24];
    bytes += 8;
  }
  for (; bytes < end; ++bytes) crc = (crc >> 8) ^ kTables[0][(crc ^ *bytes) & 0xFF];
  return crc;
}

}  // namespace vsx
