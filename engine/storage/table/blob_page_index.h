// engine/storage/table/blob_page_index.h
// TVSXBTreeBlobPageIndex: the map from a table's BLOB pages to the bytes used
// on each. A page takes Amount more bytes while Value + Amount stays below
// the page data size - 2. GetUsedSpace answers -1 for a page not in the map.
// Threads: see page_index.h.
#pragma once

#include "engine/storage/btree/page_index.h"

namespace vsx {

class TVSXBTreeBlobPageIndex final : public TVSXBTreePageIndex {
 public:
  using TVSXBTreePageIndex::TVSXBTreePageIndex;

  bool CanAdd(std::uint16_t value, std::int32_t amount) const override;

  void AddUsedSpace(std::int32_t sessionID, std::int32_t amount, std::int32_t pageNo) {
    AddToPage(sessionID, amount, pageNo);
  }
  void RemoveUsedSpace(std::int32_t sessionID, std::int32_t amount, std::int32_t pageNo) {
    RemoveFromPage(sessionID, amount, -1, pageNo);
  }
  std::int32_t GetUsedSpace(std::int32_t sessionID, std::int32_t pageNo);
};

}  // namespace vsx
