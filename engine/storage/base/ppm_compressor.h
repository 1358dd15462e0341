// engine/storage/base/ppm_compressor.h
// PPMCompress / PPMDecompress: the engine's framing of PPMd variant G
// (ppm_model.h), compression algorithm 3.
//
// Compressed buffer (little-endian):
//   offset  size  field
//   0       4     info word: bits 0-3 model order - 1, bits 4-11 model memory
//                 in MB - 1, bits 12-31 the variant, 6 ("G" - "A")
//   4       rest  range-coder output of the input bytes, then the coded end
//                 marker (an escape below order 0) and the coder's final four
//                 bytes, most significant first
// There is no length field; the end is coded in the stream.
//
// Contract
//  * PPMCompress returns the bytes written (info word included), 0 when the
//    parameters are out of range (order 2-16, memory 1-256 MB), the arena
//    cannot be had, or the output would pass outCapacity.
//  * PPMDecompress reads the order and memory from the info word and returns
//    the bytes produced; 0 when the variant is not 6, the parameters are out
//    of range, the arena cannot be had, the data is corrupt or the output
//    would pass outCapacity. Input bytes past the end read as 0xFF.
//  * The model lives for one call only: every buffer decodes on its own.
// Threads: no shared state; calls may run in parallel.
#pragma once

#include <cstdint>

namespace vsx {

inline constexpr std::uint32_t kPPMVariant = 6;
inline constexpr int kPPMMinOrder = 2;
inline constexpr int kPPMMaxOrder = 16;
inline constexpr int kPPMMaxMemoryMB = 256;

// Order 2-16 and 1-256 MB: what the info word can carry and the model runs.
constexpr bool PPMParametersValid(int maxOrder, int memoryMB) noexcept {
  return maxOrder >= kPPMMinOrder && maxOrder <= kPPMMaxOrder && memoryMB >= 1 && memoryMB <= kPPMMaxMemoryMB;
}

std::int32_t PPMCompress(const void* inBuf, std::int32_t inSize, void* outBuf, std::int32_t outCapacity,
                         int maxOrder, int memoryMB) noexcept;
std::int32_t PPMDecompress(const void* inBuf, std::int32_t inSize, void* outBuf,
                           std::int32_t outCapacity) noexcept;

}  // namespace vsx
