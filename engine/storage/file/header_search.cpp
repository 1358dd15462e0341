#include "engine/storage/file/header_search.h"

#include <algorithm>
#include <vector>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/file/header_layout.h"

namespace vsx {
namespace {

constexpr std::size_t kMatchSize = block_a::kSignatureSize + 2;  // signature and own-size field

bool MatchesAt(std::span<const std::byte> bytes, std::size_t at) {
  if (bytes.size() < at + kMatchSize) return false;
  for (std::size_t i = 0; i < block_a::kSignatureSize; ++i) {
    if (bytes[at + i] != static_cast<std::byte>(kDatabaseSignature[i])) return false;
  }
  return codec::GetLE<std::int16_t>(bytes, at + block_a::kOwnSize) == kBlockASize;
}

}  // namespace

std::optional<std::int64_t> SearchHeader(std::int64_t fileSize, const THeaderReader& read) {
  std::vector<std::byte> buffer(kHeaderFirstRead);
  std::size_t done = 0;
  if (!read(0, buffer, done)) return std::nullopt;
  if (MatchesAt(std::span(buffer.data(), done), 0)) return 0;

  // The window is read with the size field of its last offsets, so that a
  // match whose 18 bytes cross the window's end is still seen exactly once.
  buffer.assign(static_cast<std::size_t>(kHeaderSearchWindow) + 2, std::byte{0});
  for (std::int64_t start = 0; start < fileSize; start += kHeaderSearchStep) {
    if (!read(start, buffer, done)) return std::nullopt;
    const std::span<const std::byte> got(buffer.data(), done);
    const std::int64_t last = std::min<std::int64_t>(kHeaderSearchStep, static_cast<std::int64_t>(done));
    for (std::int64_t at = 0; at < last; ++at) {
      if (MatchesAt(got, static_cast<std::size_t>(at))) return start + at;
    }
  }
  return std::nullopt;
}

}  // namespace vsx
