// engine/storage/btree/btree_page_layout.h
// The data area of a B-tree page (page type 12, "TableIndex Page"): part of
// the database file format. It follows the page header of the page manager
// (40 bytes on disk, none in memory storages) and fills the rest of the page.
// Offsets from the start of the data area; integers little-endian.
//
//   off size field            meaning
//   0   1    IsRoot           1 on the root page of the tree, else 0
//   1   1    IsLeaf           non-zero on a leaf page, 0 on a node page
//   2   4    PrevPageNo       previous page on the same level (i32), -1 none
//   6   4    NextPageNo       next page on the same level (i32), -1 none
//   10  1    RootLeafMark     1 when initialised as an empty root leaf; never read
//   11  1    EntryExtension   written 0; non-zero: every entry is 6 bytes longer
//   12  2    KeySize          bytes of an entry's key (u16)
//   14  2    EntryCount       entries on the page (u16)
//   16  2    ExtraHeaderSize  bytes between this header and the first entry; written 0
//   18+E     entries          entry i at 18 + ExtraHeaderSize + i * EntrySize
//
// HeaderSize = 18 + ExtraHeaderSize. An entry is the key (KeySize bytes, laid
// out by the tree's key layout) then the reference: on a leaf RefSize bytes of
// the key layout (a TVSXRecordID, or a u16 count in a page map), on a node the
// child's page number (i32). EntrySize = KeySize + reference (+ 6 with
// EntryExtension).
// Entries are in ascending (key, reference) order. A node's entry i points to
// child i; for i >= 1 its key is not greater than any key of child i's subtree
// and not less than any key of child i-1's; entry 0's key is never searched
// (all zero after a root split).
#pragma once

#include <cstdint>

namespace vsx::btree_page {

inline constexpr std::int32_t kIsRoot = 0;
inline constexpr std::int32_t kIsLeaf = 1;
inline constexpr std::int32_t kPrevPageNo = 2;
inline constexpr std::int32_t kNextPageNo = 6;
inline constexpr std::int32_t kRootLeafMark = 10;
inline constexpr std::int32_t kEntryExtension = 11;
inline constexpr std::int32_t kKeySize = 12;
inline constexpr std::int32_t kEntryCount = 14;
inline constexpr std::int32_t kExtraHeaderSize = 16;
inline constexpr std::int32_t kFixedHeaderSize = 18;

inline constexpr std::int32_t kExtensionSize = 6;
inline constexpr std::int32_t kNodeRefSize = 4;
inline constexpr std::int16_t kPageType = 12;

}  // namespace vsx::btree_page
