// engine/storage/base/compression_p.h
// The per-library halves of CompressBuffer / DecompressBuffer. Each throws on
// a library failure; the dispatcher turns every exception into false.
#pragma once

#include <cstdint>
#include <limits>
#include <new>

#include "engine/storage/base/compression.h"

namespace vsx::detail {

// Resizes a C-heap buffer, keeping its contents; throws std::bad_alloc.
inline void ReallocHeap(HeapBuffer& buffer, std::int64_t newSize) {
  if (newSize <= 0 || newSize > std::numeric_limits<std::int32_t>::max()) throw std::bad_alloc();
  void* p = std::realloc(buffer.get(), static_cast<std::size_t>(newSize));
  if (p == nullptr) throw std::bad_alloc();
  (void)buffer.release();
  buffer.reset(static_cast<std::byte*>(p));
}

// (InSize + InSize div 10 + 12 + 255) rounded down to a multiple of 256.
inline std::int64_t DeflateCapacity(std::int32_t inSize) {
  return (static_cast<std::int64_t>(inSize) + inSize / 10 + 12 + 255) / 256 * 256;
}

// The first output size of the decompressors when the expected size does
// not give one: (InSize + 255) rounded down to 256. The output then grows by
// at least that much and at least doubles, so a small expected size cannot
// make decompression quadratic.
inline std::int64_t InflateIncrement(std::int32_t inSize) {
  return (static_cast<std::int64_t>(inSize) + 255) / 256 * 256;
}

void ZlibCompress(std::uint8_t level, const void* inBuf, std::int32_t inSize, HeapBuffer& outBuf,
                  std::int32_t& outSize);
// Returns false (output freed, OutSize 0) on a negative zlib status.
bool ZlibDecompress(const void* inBuf, std::int32_t inSize, std::int32_t& outSize, HeapBuffer& outBuf);
void BzipCompress(std::uint8_t level, const void* inBuf, std::int32_t inSize, HeapBuffer& outBuf,
                  std::int32_t& outSize);
void BzipDecompress(const void* inBuf, std::int32_t inSize, std::int32_t& outSize, HeapBuffer& outBuf);

}  // namespace vsx::detail
