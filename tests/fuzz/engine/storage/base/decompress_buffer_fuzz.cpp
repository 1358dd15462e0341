// DecompressBuffer over arbitrary bytes: first byte the algorithm (1-3),
// next two the expected size (at most 64 KiB), the rest the stored bytes.
// Damaged input must fail or decode within bounds, never crash or hang.
#include <cstddef>
#include <cstdint>

#include "engine/storage/base/compression.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const auto algorithm = static_cast<std::uint8_t>(1 + data[0] % 3);
  std::int32_t outSize = data[1] | (data[2] << 8);
  const std::int32_t expected = outSize;
  vsx::HeapBuffer out;
  const bool ok =
      vsx::DecompressBuffer(algorithm, data + 3, static_cast<std::int32_t>(size - 3), outSize, out);
  if (ok != (outSize > 0)) __builtin_trap();
  if (algorithm == vsx::kCompressionPPM && outSize > expected) __builtin_trap();
  if (ok) {
    // Touch every byte reported, so a short buffer shows under ASan.
    volatile std::uint8_t sink = 0;
    for (std::int32_t i = 0; i < outSize; ++i) sink = sink ^ static_cast<std::uint8_t>(out[i]);
  }
  return 0;
}
