#include "engine/storage/base/ppm_compressor.h"

namespace vsx {

std::int32_t PPMCompress(const void*, std::int32_t, void*, std::int32_t, int, int) noexcept {
  return 0;
}
std::int32_t PPMDecompress(const void*, std::int32_t, void*, std::int32_t) noexcept {
  return 0;
}

}  // namespace vsx
