#include "engine/storage/base/crc32.h"

#include <array>

namespace vsx {
namespace {

constexpr std::array<std::uint32_t, 256> MakeTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t crc = i;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    table[i] = crc;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kTable = MakeTable();

}  // namespace

std::uint32_t CalcCRC32(std::uint32_t start, const void* data, std::int32_t size) noexcept {
  if (data == nullptr || size <= 0) return start;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::uint32_t crc = start;
  for (std::int32_t i = 0; i < size; ++i) crc = (crc >> 8) ^ kTable[(crc ^ bytes[i]) & 0xFF];
  return crc;
}

}  // namespace vsx
