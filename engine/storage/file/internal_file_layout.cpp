#include "engine/storage/file/internal_file_layout.h"

#include <algorithm>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"

namespace vsx {

void EncodeInternalFileHeader(const TVSXInternalFileHeader& header,
                              std::span<std::byte, kInternalFileHeaderSize> out) noexcept {
  out[0] = static_cast<std::byte>(kInternalFileMarker);
  codec::StoreAt<1>(out, header.StoredSize);
  codec::StoreAt<5>(out, header.UncompressedSize);
  out[9] = static_cast<std::byte>(header.Compression);
}

TVSXInternalFileHeader DecodeInternalFileHeader(
    std::span<const std::byte, kInternalFileHeaderSize> in) noexcept {
  return {codec::LoadAt<std::int32_t, 1>(in), codec::LoadAt<std::int32_t, 5>(in),
          static_cast<std::uint8_t>(in[9])};
}

std::span<const std::byte, kInternalFileHeaderSize> InternalFileHeaderIn(std::span<const std::byte> firstPageData) {
  if (firstPageData.size() < kInternalFileHeaderSize) throw EVSXException(20237, "Invalid database format");
  return firstPageData.first<kInternalFileHeaderSize>();
}

std::span<std::byte, kInternalFileHeaderSize> InternalFileHeaderIn(std::span<std::byte> firstPageData) {
  (void)InternalFileHeaderIn(std::span<const std::byte>(firstPageData));  // the same bounds check
  return firstPageData.first<kInternalFileHeaderSize>();
}

std::int32_t InternalFilePageCount(std::int64_t size, std::int32_t dataSize) noexcept {
  const std::int64_t bytes = std::max<std::int64_t>(size, 0) + kInternalFileHeaderSize;
  return static_cast<std::int32_t>((bytes + dataSize - 1) / dataSize);
}

TVSXInternalFilePosition MapInternalFilePosition(std::int64_t position, std::int32_t dataSize) noexcept {
  const std::int64_t at = position + kInternalFileHeaderSize;
  return {static_cast<std::int32_t>(at / dataSize), static_cast<std::int32_t>(at % dataSize)};
}

std::vector<TVSXInternalFileRun> InternalFileRuns(std::int64_t position, std::int64_t count,
                                                  std::int32_t dataSize) {
  std::vector<TVSXInternalFileRun> runs;
  while (count > 0) {
    const auto at = MapInternalFilePosition(position, dataSize);
    const std::int64_t take = std::min<std::int64_t>(count, dataSize - at.DataOffset);
    runs.push_back({at.ChainPage, at.DataOffset, static_cast<std::int32_t>(take)});
    position += take;
    count -= take;
  }
  return runs;
}

}  // namespace vsx
