// engine/storage/file/header_search.h
// Locating the header of a database file: H is the lowest offset at which the
// 16 signature characters are followed by the i16 value 76 (block A's own
// size). A signature whose size field is not 76 is skipped.
//
// The file is read in windows of 10000 bytes starting at 0, 9984, 19968...;
// each offset is tested once, in ascending order, with its 18 bytes read whole
// even when they cross a window's end. The first 92 bytes are tried first, so
// an ordinary file costs one small read.
//
// Reader: reads up to buffer.size() bytes at a position and reports how many
// it got; false when the read failed, which ends the search (not found).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace vsx {

using THeaderReader =
    std::function<bool(std::int64_t position, std::span<std::byte> buffer, std::size_t& done)>;

inline constexpr std::int64_t kHeaderSearchWindow = 10000;
inline constexpr std::int64_t kHeaderSearchStep = 9984;
inline constexpr std::size_t kHeaderFirstRead = 92;

// The header position, or nullopt when no signature followed by 76 exists.
std::optional<std::int64_t> SearchHeader(std::int64_t fileSize, const THeaderReader& read);

}  // namespace vsx
