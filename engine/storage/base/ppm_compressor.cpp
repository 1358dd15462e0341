#include "engine/storage/base/ppm_compressor.h"

#include <memory>
#include <new>
#include <optional>
#include <span>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/ppm_model.h"

namespace vsx {
namespace {

constexpr std::int32_t kInfoSize = 4;

// The model with its arena, or null when either cannot be had. Checked
// before anything is allocated, so order 0 / 0 MB costs nothing.
std::unique_ptr<ppm::Model> StartModel(int maxOrder, int memoryMB) {
  if (!PPMParametersValid(maxOrder, memoryMB)) return nullptr;
  std::unique_ptr<ppm::Model> model(new (std::nothrow) ppm::Model());
  if (!model || !model->Create(static_cast<std::uint32_t>(memoryMB) << 20)) return nullptr;
  model->Init(maxOrder);
  return model;
}

}  // namespace

std::int32_t PPMCompress(const void* inBuf, std::int32_t inSize, void* outBuf, std::int32_t outCapacity,
                         int maxOrder, int memoryMB) noexcept {
  if (inSize < 0 || (inBuf == nullptr && inSize > 0) || outBuf == nullptr || outCapacity < kInfoSize)
    return 0;
  auto model = StartModel(maxOrder, memoryMB);
  if (!model) return 0;
  auto* out = static_cast<std::uint8_t*>(outBuf);
  const std::uint32_t info = static_cast<std::uint32_t>(maxOrder - 1) |
                             (static_cast<std::uint32_t>(memoryMB - 1) << 4) | (kPPMVariant << 12);
  codec::StoreU32LE(reinterpret_cast<std::byte*>(out), info);

  ppm::RangeEncoder coder(out + kInfoSize, static_cast<std::uint32_t>(outCapacity - kInfoSize));
  const auto* in = static_cast<const std::uint8_t*>(inBuf);
  for (std::int32_t i = 0; i < inSize; ++i) {
    model->EncodeSymbol(coder, in[i]);
    if (coder.Overflowed() || coder.Failed()) return 0;
  }
  model->EncodeSymbol(coder, -1);
  coder.Flush();
  if (coder.Overflowed() || coder.Failed()) return 0;
  return kInfoSize + static_cast<std::int32_t>(coder.Written());
}

std::int32_t PPMDecompress(const void* inBuf, std::int32_t inSize, void* outBuf,
                           std::int32_t outCapacity) noexcept {
  if (inBuf == nullptr || inSize < 0 || outBuf == nullptr || outCapacity <= 0) return 0;
  const std::span<const std::byte> in(static_cast<const std::byte*>(inBuf), static_cast<std::size_t>(inSize));
  const std::optional<std::uint32_t> info = codec::GetU32LE(in);
  if (!info || (*info >> 12) != kPPMVariant) return 0;
  const int maxOrder = static_cast<int>(*info & 0x0F) + 1;
  const int memoryMB = static_cast<int>((*info >> 4) & 0xFF) + 1;
  auto model = StartModel(maxOrder, memoryMB);
  if (!model) return 0;

  const std::span<const std::byte> coded = in.subspan(kInfoSize);
  ppm::RangeDecoder coder(reinterpret_cast<const std::uint8_t*>(coded.data()),
                          static_cast<std::uint32_t>(coded.size()));
  auto* out = static_cast<std::uint8_t*>(outBuf);
  std::int32_t produced = 0;
  for (;;) {
    const int symbol = model->DecodeSymbol(coder);
    if (symbol == -1) break;
    if (symbol < 0 || coder.Failed() || produced >= outCapacity) return 0;
    out[produced++] = static_cast<std::uint8_t>(symbol);
  }
  return produced;
}

}  // namespace vsx
