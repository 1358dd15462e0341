// engine/storage/disk/small_blob_page.h
// TVSXSmallBlobPage: a TableBlob page (type 11) holding several small BLOB
// values, each found by its BlobID (layout in blob_format.h).
//
// Contract
//  * The page is borrowed, pinned by the caller for the wrapper's life.
//  * The constructor checks the page before anything reads it: type 11
//    (20153), and every entry's header and bytes inside the data area with
//    a stored length >= 0 and no BlobID twice; a page that fails raises 20289
//    "Damaged BLOB page. PageNo=%d, Entry=%d, Offset=%d". So no call reads or
//    writes past the data area, whatever the page held.
//  * NewBlobID: candidates from the entry count up, 65534 followed by 0,
//    skipping ids in use; 65535 (-1, the large-BLOB mark) is never given:
//    20172 "Invalid blob field ID" when no other is free.
//  * AddBlob appends an entry after the last one (the caller has made sure it
//    fits: RoomLeft); DeleteBlob moves the entries after it down over it and
//    zeroes the bytes set free, 20171 "Cannot find blob field" for an unknown
//    id; ReadBlob fills a cache entry (not modified) and answers false for an
//    unknown id. Changes mark the page modified.
// Threads: under the table's database lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/storage/disk/blob_cache.h"
#include "engine/storage/disk/blob_format.h"
#include "engine/storage/file/page.h"
#include "engine/storage/table/record_forms.h"

namespace vsx {

class TVSXSmallBlobPage {
 public:
  explicit TVSXSmallBlobPage(TVSXPage& page);

  std::int32_t GetEntryCount() const noexcept { return static_cast<std::int32_t>(m_offsets.size()); }
  // Data offset of entry n (0-based, page order).
  std::int32_t GetEntry(std::int32_t n) const { return m_offsets.at(static_cast<std::size_t>(n)); }
  TVSXStoredBlobHeader EntryHeader(std::int32_t n) const;
  // Where the next entry would start, and the bytes left after it.
  std::int32_t EndOffset() const noexcept { return m_end; }
  std::int32_t RoomLeft() const noexcept { return m_dataSize - m_end; }

  std::uint16_t NewBlobID() const;
  void AddBlob(const TVSXBlobCacheEntry& entry, TVSXBlobRef& blobRef);
  void DeleteBlob(const TVSXBlobRef& blobRef, std::int32_t& freedBytes);
  bool ReadBlob(TVSXBlobCacheEntry& entry, const TVSXBlobRef& blobRef) const;

 private:
  void Validate();
  // Index of the entry with that id, -1 when none.
  std::int32_t Find(std::int16_t blobID) const noexcept;
  void StoreEntryCount();
  TVSXStoredBlobHeader EntryHeaderAt(std::int32_t offset) const noexcept;

  TVSXPage& m_page;
  const std::byte* m_data;  // read only: changes go through the page
  std::int32_t m_dataSize;
  std::vector<std::int32_t> m_offsets;  // of every entry, checked
  std::vector<std::int16_t> m_ids;
  std::int32_t m_end = kSmallBlobCountSize;
};

}  // namespace vsx
