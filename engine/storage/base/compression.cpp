#include "engine/storage/base/compression.h"

#include <array>
#include <cctype>
#include <cstring>
#include <limits>

#include "engine/storage/base/compression_p.h"
#include "engine/storage/base/ppm_compressor.h"

namespace vsx {
namespace {

constexpr std::array<PPMParameters, 10> kPPMLevels = {
    {{0, 0}, {2, 2}, {3, 3}, {4, 7}, {5, 16}, {7, 22}, {8, 25}, {10, 40}, {13, 100}, {16, 100}}};

bool CompressPPM(std::uint8_t level, const void* inBuf, std::int32_t inSize, HeapBuffer& outBuf,
                 std::int32_t& outSize) {
  const PPMParameters parameters = PPMParametersForLevel(level);
  // Level 0 (order 0, 0 MB) and unknown levels are refused before anything
  // is allocated.
  if (!PPMParametersValid(parameters.modelOrder, parameters.memoryMB)) return false;
  const std::int64_t capacity = static_cast<std::int64_t>(inSize) + inSize / 20 + 50;
  if (capacity > std::numeric_limits<std::int32_t>::max()) return false;
  detail::ReallocHeap(outBuf, capacity);
  std::memset(outBuf.get(), 0, static_cast<std::size_t>(capacity));
  outSize = PPMCompress(inBuf, inSize, outBuf.get(), static_cast<std::int32_t>(capacity),
                        parameters.modelOrder, parameters.memoryMB);
  return outSize > 0;
}

bool DecompressPPM(const void* inBuf, std::int32_t inSize, std::int32_t& outSize, HeapBuffer& outBuf) {
  const std::int32_t expected = outSize;
  outSize = 0;
  if (expected <= 0) return false;
  detail::ReallocHeap(outBuf, expected);
  outSize = PPMDecompress(inBuf, inSize, outBuf.get(), expected);
  return outSize > 0;
}

}  // namespace

PPMParameters PPMParametersForLevel(std::uint8_t level) noexcept {
  return level < kPPMLevels.size() ? kPPMLevels[level] : kPPMLevels[0];
}

bool CompressBuffer(std::uint8_t algorithm, std::uint8_t level, const void* inBuf, std::int32_t inSize,
                    HeapBuffer& outBuf, std::int32_t& outSize) noexcept {
  outSize = 0;
  outBuf.reset();
  if (algorithm == kCompressionNone || inSize <= 0 || inBuf == nullptr) return false;
  try {
    switch (algorithm) {
      case kCompressionZlib:
        detail::ZlibCompress(level, inBuf, inSize, outBuf, outSize);
        break;
      case kCompressionBzip:
        detail::BzipCompress(level, inBuf, inSize, outBuf, outSize);
        break;
      case kCompressionPPM:
        CompressPPM(level, inBuf, inSize, outBuf, outSize);
        break;
      default:
        break;
    }
  } catch (...) {
    outSize = 0;
  }
  if (outSize <= 0) {
    outSize = 0;
    outBuf.reset();
    return false;
  }
  return true;
}

bool DecompressBuffer(std::uint8_t algorithm, const void* inBuf, std::int32_t inSize, std::int32_t& outSize,
                      HeapBuffer& outBuf) noexcept {
  outBuf.reset();
  if (algorithm == kCompressionNone || inSize <= 0 || inBuf == nullptr) {
    outSize = 0;
    return false;
  }
  try {
    switch (algorithm) {
      case kCompressionZlib:
        detail::ZlibDecompress(inBuf, inSize, outSize, outBuf);
        break;
      case kCompressionBzip:
        detail::BzipDecompress(inBuf, inSize, outSize, outBuf);
        break;
      case kCompressionPPM:
        DecompressPPM(inBuf, inSize, outSize, outBuf);
        break;
      default:
        outSize = 0;
        break;
    }
  } catch (...) {
    outSize = 0;
  }
  if (outSize <= 0) {
    outSize = 0;
    outBuf.reset();
    return false;
  }
  return true;
}

std::uint8_t CompressionAlgorithmByName(std::string_view name) noexcept {
  static constexpr std::array<std::string_view, 4> kNames = {"NONE", "ZLIB", "BZIP", "PPM"};
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    const std::string_view candidate = kNames[i];
    if (candidate.size() != name.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < name.size() && same; ++k) {
      same = std::toupper(static_cast<unsigned char>(name[k])) == candidate[k];
    }
    if (same) return static_cast<std::uint8_t>(i);
  }
  return kCompressionNone;
}

}  // namespace vsx
