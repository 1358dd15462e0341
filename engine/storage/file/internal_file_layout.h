// engine/storage/file/internal_file_layout.h
// Where the bytes of an internal file lie in its chain of pages. With D the
// page data size, a file of N bytes occupies ceil((N + 10) / D) pages: the
// first page's data starts with the 10-byte file header, the file's bytes
// follow at data offset 10 and go on at data offset 0 of each later page.
// File position n lies in chain page (n + 10) div D at data offset
// (n + 10) mod D. The chain is linked through the next-page field of the page
// header; the last page has -1 there.
//
// File header (first page, data offsets, little-endian):
//
//   offset  size  transacted file                       direct-access file
//     0       1   10                                    10
//     1       4   stored size (compressed when so)      file size N
//     5       4   uncompressed size                     0
//     9       1   compression algorithm (0-3)           0
//
// Threads: pure functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vsx {

inline constexpr std::int32_t kInternalFileHeaderSize = 10;
inline constexpr std::uint8_t kInternalFileMarker = 10;

struct TVSXInternalFileHeader {
  std::int32_t StoredSize = 0;
  std::int32_t UncompressedSize = 0;
  std::uint8_t Compression = 0;
};

void EncodeInternalFileHeader(const TVSXInternalFileHeader& header,
                              std::span<std::byte, kInternalFileHeaderSize> out) noexcept;
TVSXInternalFileHeader DecodeInternalFileHeader(
    std::span<const std::byte, kInternalFileHeaderSize> in) noexcept;
// The header at the start of a chain's first page data; 20237 "Invalid
// database format" when that data cannot hold it (a damaged page size in
// block A), never an access past the page.
std::span<std::byte, kInternalFileHeaderSize> InternalFileHeaderIn(std::span<std::byte> firstPageData);
std::span<const std::byte, kInternalFileHeaderSize> InternalFileHeaderIn(std::span<const std::byte> firstPageData);

// ceil((size + 10) / dataSize); a negative size counts as 0.
std::int32_t InternalFilePageCount(std::int64_t size, std::int32_t dataSize) noexcept;

struct TVSXInternalFilePosition {
  std::int32_t ChainPage = 0;   // 0 = the first page of the chain
  std::int32_t DataOffset = 0;  // from the start of the page's data
};
TVSXInternalFilePosition MapInternalFilePosition(std::int64_t position, std::int32_t dataSize) noexcept;

// The runs of page bytes that hold file positions position .. position +
// count - 1, one per chain page, in chain order (none when count <= 0).
struct TVSXInternalFileRun {
  std::int32_t ChainPage = 0;
  std::int32_t DataOffset = 0;
  std::int32_t Count = 0;
};
std::vector<TVSXInternalFileRun> InternalFileRuns(std::int64_t position, std::int64_t count,
                                                  std::int32_t dataSize);

}  // namespace vsx
