// engine/storage/base/crc32.h
// CalcCRC32: the engine's CRC-32 over page data and compressed blocks.
// Reflected polynomial 0xEDB88320, table-driven (eight bytes a step), continued
// from Start with no initial and no final inversion (so it is not the usual
// CRC-32: from 0, "abc" gives 0xCA6598D0 and "123456789" 0x2DFD2D88). The
// engine always starts from 0. A nil Data or Size <= 0 returns Start.
// Threads: pure function.
#pragma once

#include <cstdint>

namespace vsx {

std::uint32_t CalcCRC32(std::uint32_t start, const void* data, std::int32_t size) noexcept;

}  // namespace vsx
