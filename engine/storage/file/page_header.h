// engine/storage/file/page_header.h
// The 40-byte header at the start of every page of a database file, and the
// page types. The page data follows it: PageDataSize = PageSize - 40.
// Little-endian, no padding.
//
//   off size field                                          fresh buffer
//   0   4    signature "VSXP"                               "VSXP"
//   4   4    change counter (i32, the page's version)       0 (random at allocation)
//   8   2    page type (i16, TVSXPageType)                  0 (type at allocation)
//   10  4    next page in a chain (i32), -1 none            -1
//   14  4    CRC-32 of the plain data (u32), encrypted files only  0
//   18  1    reserved                                       0
//   19  1    reserved                                       0
//   20  1    cipher index used for this page's data         0
//   21  1    reserved                                       0
//   22  4    owner object id (i32; record pages: the table) -1
//   26  4    reserved (i32)                                 -1
//   30  2    reserved (i16)                                 0
//   32  8    reserved                                       0
//
// Contract: the accessors take the page's bytes and check nothing but that
// they hold a whole header (PageHeaderOf: 20039 otherwise, never a read past
// the buffer); a page read from disk overwrites all of it.
// Threads: pure functions over the caller's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vsx {

inline constexpr std::size_t kPageHeaderSize = 40;

namespace page_header {
inline constexpr std::size_t kSignature = 0;
inline constexpr std::size_t kChangeCounter = 4;
inline constexpr std::size_t kPageType = 8;
inline constexpr std::size_t kNextPage = 10;
inline constexpr std::size_t kDataCrc = 14;
inline constexpr std::size_t kCipherIndex = 20;
inline constexpr std::size_t kOwnerObjectId = 22;
inline constexpr std::size_t kReservedI32 = 26;
}  // namespace page_header

enum class TVSXPageType : std::int16_t {
  Unknown = 0,
  Empty = 1,
  EAM = 2,
  PFS = 3,
  FileSystemDirectory = 4,
  ActiveSessionList = 5,
  TableList = 6,
  TableLocks = 7,
  TableMetaData = 8,
  TableMostUpdated = 9,
  TableRecord = 10,
  TableBlob = 11,
  TableIndex = 12,
};

// The engine's name of a page type ("TableRecord Page"...); a value outside
// 0-12 raises 30382 "Unknown Page Type: (%d)".
std::string PageTypeName(std::int16_t type);

// Raises, with the caller's code, "Wrong page type. Found '%s', but expecting:
// '%s'" when the stored type differs from the expected one.
void CheckPageType(std::int16_t found, TVSXPageType expected, int nativeCode);

// The first 40 bytes of a page; 20039 "Invalid page modification" when the
// buffer is shorter.
std::span<const std::byte, kPageHeaderSize> PageHeaderOf(std::span<const std::byte> page);
std::span<std::byte, kPageHeaderSize> PageHeaderOf(std::span<std::byte> page);

// Gives a zero-filled page buffer the values of a fresh page (table above).
void InitPageHeader(std::span<std::byte> page);

std::int32_t PageChangeCounter(std::span<const std::byte> page);
void SetPageChangeCounter(std::span<std::byte> page, std::int32_t value);
std::int16_t PageType(std::span<const std::byte> page);
void SetPageType(std::span<std::byte> page, TVSXPageType type);
std::int32_t PageNextPage(std::span<const std::byte> page);
void SetPageNextPage(std::span<std::byte> page, std::int32_t pageNo);
std::uint32_t PageDataCrc(std::span<const std::byte> page);
void SetPageDataCrc(std::span<std::byte> page, std::uint32_t crc);
std::uint8_t PageCipherIndex(std::span<const std::byte> page);
void SetPageCipherIndex(std::span<std::byte> page, std::uint8_t index);
std::int32_t PageOwnerObjectId(std::span<const std::byte> page);
void SetPageOwnerObjectId(std::span<std::byte> page, std::int32_t id);

}  // namespace vsx
