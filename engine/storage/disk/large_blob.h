// engine/storage/disk/large_blob.h
// TVSXLargeBlobStore: BLOB values too large to share a page, each over TableBlob
// pages of its own with a page list (layout in blob_format.h).
//
//  * Store adds the pages (first page, further data pages, list pages as the
//    list needs them) in the session and gives the reference (first page,
//    BlobID -1).
//  * ReadLayout reads the header, the locator and the page list of the value
//    starting at a page and holds them to the geometry the stored length
//    gives (TVSXLargeBlobGeometry): the locator's page count and list offset,
//    the first list page (the last data page unless the value fills it),
//    the first data page, no page twice, every page number >= 0 and every
//    page of type 11 (20153). Anything else raises 20296 "Damaged BLOB
//    value. PageNo=%d, at page %d". So a damaged value is refused before a
//    byte is copied, and Delete never gives a page back twice.
//  * Load copies the value into a cache entry (not modified).
//  * Delete gives every data and list page back (RemovePage), each once,
//    after seeing every one is a BLOB page (20153); a value whose pages the
//    session has already given back raises 20296.
//  * LooksLarge: the plausibility test for a small BLOB id of 255, which
//    older files also wrote for large values: the page read as a large
//    value's first page has N data pages with (N - 2) * P < stored length <
//    N * P; any error answers false.
// Borrowed: the page manager. Every page pinned is released on all paths.
// Threads: under the table's database lock.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/storage/disk/blob_cache.h"
#include "engine/storage/disk/blob_format.h"
#include "engine/storage/table/record_forms.h"

namespace vsx {

class TVSXPageManager;

struct TVSXLargeBlobLayout {
  TVSXStoredBlobHeader Header;
  TVSXLargeBlobLocator Locator;
  std::vector<std::int32_t> DataPages;  // in value order, the first page first
  std::vector<std::int32_t> ListPages;  // in list order
  // Whether the first list page is also the last data page.
  bool ListStartsOnLastDataPage = false;
};

class TVSXLargeBlobStore {
 public:
  explicit TVSXLargeBlobStore(TVSXPageManager& pageManager) noexcept : m_pageManager(pageManager) {}

  void Store(std::int32_t sessionID, const TVSXBlobCacheEntry& entry, TVSXBlobRef& blobRef);
  TVSXLargeBlobLayout ReadLayout(std::int32_t sessionID, std::int32_t firstPage);
  void Load(std::int32_t sessionID, std::int32_t firstPage, TVSXBlobCacheEntry& entry);
  void Delete(std::int32_t sessionID, std::int32_t firstPage);
  bool LooksLarge(std::int32_t sessionID, std::int32_t pageNo) noexcept;

 private:
  void ReadList(std::int32_t sessionID, std::int32_t firstPage, TVSXLargeBlobLayout& layout);

  TVSXPageManager& m_pageManager;
};

}  // namespace vsx
