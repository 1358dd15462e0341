#include "engine/storage/file/page_crc.h"

#include <algorithm>
#include <limits>

#include "engine/storage/base/crc32.h"

namespace vsx {

std::uint32_t PageCRC32(std::span<const std::byte> data) noexcept {
  // Pages and the check block are far below 2 GiB; larger spans are chained.
  std::uint32_t crc = 0;
  constexpr std::size_t kChunk = std::numeric_limits<std::int32_t>::max();
  for (std::size_t at = 0; at < data.size(); at += kChunk) {
    const std::size_t n = std::min(kChunk, data.size() - at);
    crc = CalcCRC32(crc, data.data() + at, static_cast<std::int32_t>(n));
  }
  return crc;
}

}  // namespace vsx
