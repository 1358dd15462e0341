// engine/storage/file/page_crc.h
// PageCRC32: the CRC-32 stored for page data and the password check bytes,
// CalcCRC32 (engine/storage/base/crc32.h) from start value 0:
// reflected polynomial 0xEDB88320, start value 0, no inversion ("123456789"
// gives 0x2DFD2D88).
// Threads: pure function.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vsx {

std::uint32_t PageCRC32(std::span<const std::byte> data) noexcept;

}  // namespace vsx
