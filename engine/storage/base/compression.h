// engine/storage/base/compression.h
// One entry point to compress and one to decompress a buffer with any of the
// engine's algorithms. The algorithm is one stored byte, the level one byte
// 0-9 on the same scale for all algorithms:
//
//   value  name    compressed bytes
//   0      "NONE"  no compression
//   1      "ZLIB"  a zlib stream (RFC 1950), made by the system's zlib
//   2      "BZIP"  a bzip2 stream, made by the system's libbz2
//   3      "PPM"   the engine's PPM format (ppm_compressor.h)
//
// Contract
//  * CompressBuffer: false with OutSize 0 for NONE or InSize <= 0; otherwise
//    true when the library produced output. ZLIB and BZIP start with a
//    capacity of (InSize + InSize/10 + 12 + 255) rounded down to 256 and grow
//    by 256 bytes; BZIP uses 100k × Level blocks, so level 0 fails; PPM gets
//    InSize + InSize/20 + 50 bytes and fails when its output would not fit.
//  * DecompressBuffer: OutSize carries the expected size in and the produced
//    size out; callers compare the two. Corrupt or truncated input gives false
//    with OutSize 0, never a read or write out of bounds.
//  * Neither raises: library and coder failures become false.
// Ownership: OutBuf is replaced by a block of the C heap (not of the engine
//  memory manager), freed by HeapBuffer.
// Threads: no shared state; calls may run in parallel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace vsx {

inline constexpr std::uint8_t kCompressionNone = 0;
inline constexpr std::uint8_t kCompressionZlib = 1;
inline constexpr std::uint8_t kCompressionBzip = 2;
inline constexpr std::uint8_t kCompressionPPM = 3;

struct HeapFree {
  void operator()(std::byte* p) const noexcept { std::free(p); }
};
using HeapBuffer = std::unique_ptr<std::byte[], HeapFree>;

// Model order and memory (MB) of PPM by level; level 0 and levels above 9
// give {0, 0}, which the PPM coder refuses.
struct PPMParameters {
  int modelOrder;
  int memoryMB;
};
PPMParameters PPMParametersForLevel(std::uint8_t level) noexcept;

bool CompressBuffer(std::uint8_t algorithm, std::uint8_t level, const void* inBuf, std::int32_t inSize,
                    HeapBuffer& outBuf, std::int32_t& outSize) noexcept;
bool DecompressBuffer(std::uint8_t algorithm, const void* inBuf, std::int32_t inSize, std::int32_t& outSize,
                      HeapBuffer& outBuf) noexcept;

// The index of "NONE", "ZLIB", "BZIP" or "PPM", matched without regard to
// case; any other name gives 0.
std::uint8_t CompressionAlgorithmByName(std::string_view name) noexcept;

}  // namespace vsx
