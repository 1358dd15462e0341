// engine/storage/disk/blob_format.h
// The stored forms of a disk table's BLOB values in TableBlob pages (page
// type 11). A value's stored bytes are exactly what its compressed BLOB
// stream produced (compressed_blob_stream.h); this file fixes what goes
// around them. Little-endian throughout.
//
// BLOB header, 22 bytes, before every stored value:
//   offset 0   size 2  BlobID of a small BLOB (i16); not used in a large one
//   offset 2   size 4  block count of the compressed stream (i32)
//   offset 6   size 8  stored length: the value bytes that follow (i64)
//   offset 14  size 8  logical size: the uncompressed length (i64, low half
//                      then high half)
//
// Small BLOB page, data area:
//   offset 0   size 2  number of entries (u16)
//   offset 2   the entries back to back: a BLOB header, then its stored
//              bytes; entry i starts where entry i - 1 ends. The bytes after
//              the last entry are free.
// A value is small when stored length + 24 < page data size, else large.
//
// Large BLOB, over pages of its own:
//   first page: offset 0 the BLOB header, offset 22 the locator (10 bytes),
//     offset 32 the first value bytes, up to the end of the data area;
//   further data pages: value bytes from offset 0;
//   page list: the numbers (i32) of all data pages in order, first page
//     included. It starts right after the value's last byte in the last data
//     page (on a new page at offset 0 when the value ends exactly at that
//     page's end) and goes on over further pages from offset 0, each holding
//     as many whole numbers as fit; a list page's next-page header field
//     (offset 10) names the following list page (-1 after the last).
//   locator: offset 0 first list page (i32), offset 4 offset of the list in
//     it (u16), offset 6 number of data pages (i32).
//
// TVSXLargeBlobGeometry gives, from the stored length and the page data size
// alone, where every part of a large value must lie: readers hold a stored
// value to it, so a damaged header, locator or list is found before a byte is
// copied.
// Threads: pure values and functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vsx {

struct TVSXStoredBlobHeader {
  static constexpr std::int32_t kSize = 22;

  std::int16_t BlobID = 0;
  std::int32_t BlockCount = 0;
  std::int64_t StoredLength = 0;
  std::int64_t LogicalSize = 0;

  void Store(std::span<std::byte, kSize> form) const noexcept;
  static TVSXStoredBlobHeader Load(std::span<const std::byte, kSize> form) noexcept;
};

struct TVSXLargeBlobLocator {
  static constexpr std::int32_t kSize = 10;

  std::int32_t FirstListPage = -1;
  std::uint16_t ListOffset = 0;
  std::int32_t DataPageCount = 0;

  void Store(std::span<std::byte, kSize> form) const noexcept;
  static TVSXLargeBlobLocator Load(std::span<const std::byte, kSize> form) noexcept;
};

inline constexpr std::int32_t kSmallBlobCountSize = 2;
inline constexpr std::int32_t kLargeBlobLocatorOffset = TVSXStoredBlobHeader::kSize;
inline constexpr std::int32_t kLargeBlobDataOffset = kLargeBlobLocatorOffset + TVSXLargeBlobLocator::kSize;  // 32
inline constexpr std::int32_t kBlobListEntrySize = 4;

// Whether a value of storedLength bytes is stored small (shares a page).
constexpr bool IsSmallBlob(std::int64_t storedLength, std::int32_t pageDataSize) noexcept {
  return storedLength + 24 < pageDataSize;
}

// Where the parts of a large value of StoredLength bytes lie.
struct TVSXLargeBlobGeometry {
  std::int64_t DataPageCount = 0;
  // Offset of the page list in the last data page; 0 when the value fills
  // that page to its end, and the list starts on a page of its own.
  std::int32_t ListOffset = 0;
  bool ListOnOwnPage = false;
  // Value bytes on data page i (0 = the first page).
  std::int64_t BytesOnPage(std::int64_t i) const noexcept;

  static TVSXLargeBlobGeometry For(std::int64_t storedLength, std::int32_t pageDataSize) noexcept;

  std::int64_t StoredLength = 0;
  std::int32_t PageDataSize = 0;
};

// Whole list numbers a list page holds from offset on.
constexpr std::int32_t BlobListEntriesFrom(std::int32_t offset, std::int32_t pageDataSize) noexcept {
  return offset >= pageDataSize ? 0 : (pageDataSize - offset) / kBlobListEntrySize;
}

}  // namespace vsx
