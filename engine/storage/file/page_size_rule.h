// engine/storage/file/page_size_rule.h
// Which page sizes a database file may have: the one rule that creating and
// opening a file both apply.
//
// A page must hold, whole, every fixed structure the file keeps in a single
// page: the 40-byte page header, and behind it in the data area
//   * the 10-byte header of an internal file's first page (the system
//     directory, the table list, the active-sessions and table-locks files
//     all start with it), and
//   * one byte of a PFS or EAM map (a map page covers 8 or 4 x pages-per-
//     extent pages per data byte, so one byte is enough for the arithmetic).
// The smallest page is therefore 40 + 10 = 50 bytes. The size is stored as a
// u16, so the largest is 65535. Structures that several pages share (internal
// file contents, BLOB chains) need nothing more; rows and index entries are
// checked against the page by their own layers when a table is made.
//
// A size outside the rule raises 20237 "Invalid database format", at create
// (as given by the caller) and at open (as read from block A), before any
// page is read or written.
// Threads: pure functions.
#pragma once

#include <cstdint>

#include "engine/storage/file/internal_file_layout.h"
#include "engine/storage/file/page_header.h"

namespace vsx {

inline constexpr std::int32_t kMapPageMinDataSize = 1;
inline constexpr std::int32_t kMinPageSize =
    static_cast<std::int32_t>(kPageHeaderSize) +
    (kInternalFileHeaderSize > kMapPageMinDataSize ? kInternalFileHeaderSize : kMapPageMinDataSize);
inline constexpr std::int32_t kMaxPageSize = 65535;

inline constexpr bool IsPageSizeAllowed(std::int64_t pageSize) noexcept {
  return pageSize >= kMinPageSize && pageSize <= kMaxPageSize;
}

// 20237 "Invalid database format" for a size the rule refuses.
void CheckPageSize(std::int64_t pageSize);

static_assert(kMinPageSize == 50);

}  // namespace vsx
