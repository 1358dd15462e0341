// engine/storage/table/record_page_index.h
// TVSXBTreeRecordPageIndex ("RecordPageIndex" in messages): the map from a
// table's record pages to the number of rows on each. Its page-number order
// is the table's physical order (then slot order inside a page), so it also
// turns a physical row position into a page and back.
//
//  * CanAdd: a page takes one more row while it has a free slot (value <
//    MaxRecordsPerPage, which the record manager sets).
//  * SetRecordCount(PageNo, NewCount): NewCount >= 0 stores it (0 removes the
//    page); NewCount < 0 subtracts one row.
//  * Next/PriorRecordPage: 20104 / 20105 "Invalid page number" for a page
//    not in the map.
//  * LocatePosition: Position counts rows from 0; the page holding it and
//    the row's place among the page's rows; 20113 "Cannot set RecNo greater
//    than RecordCount" past the last row (or below the first).
//  * GetPosition: the rows before PageNo plus IndexInPage; 20114 "Invalid
//    page number" for a page not in the map.
//  * VerifyRecordCount: the sum of all counts; 20292 "Invalid table
//    RecordPageIndex or MostUpdated. RecordPageIndex.RecordCount=%d,
//    MostUpdated.RecordCount=%d" when it is not Expected.
// Threads: see page_index.h.
#pragma once

#include "engine/storage/btree/page_index.h"

namespace vsx {

class TVSXBTreeRecordPageIndex final : public TVSXBTreePageIndex {
 public:
  using TVSXBTreePageIndex::TVSXBTreePageIndex;

  bool CanAdd(std::uint16_t value, std::int32_t amount) const override;
  std::int32_t MaxRecordsPerPage() const noexcept { return m_maxRecordsPerPage; }
  void SetMaxRecordsPerPage(std::int32_t value) noexcept { m_maxRecordsPerPage = value; }

  bool FindPageWithFreeSlot(std::int32_t sessionID, std::int32_t& pageNo, TVSXKeyPath* found = nullptr) {
    return FindPageWithRoom(sessionID, 1, pageNo, found);
  }
  // A page with a free slot, its row count already one higher (a row's
  // insert, whose operation undoes the count should the row not go there).
  bool TakeFreeSlot(std::int32_t sessionID, std::int32_t& pageNo) { return AddToPageWithRoom(sessionID, 1, pageNo); }
  void AddRecords(std::int32_t sessionID, std::int32_t pageNo, std::int32_t count) {
    AddToPage(sessionID, count, pageNo);
  }
  // One row more on the page FindPageWithFreeSlot just gave with found.
  void AddRecordAt(std::int32_t sessionID, std::int32_t pageNo, const TVSXKeyPath& found) {
    AddToPageAt(sessionID, 1, pageNo, found);
  }
  void SetRecordCount(std::int32_t sessionID, std::int32_t pageNo, std::int32_t newCount) {
    RemoveFromPage(sessionID, 1, newCount, pageNo);
  }
  bool FirstRecordPage(std::int32_t sessionID, std::int32_t& pageNo);
  bool LastRecordPage(std::int32_t sessionID, std::int32_t& pageNo);
  bool NextRecordPage(std::int32_t sessionID, std::int32_t pageNo, std::int32_t& next);
  bool PriorRecordPage(std::int32_t sessionID, std::int32_t pageNo, std::int32_t& prior);
  void LocatePosition(std::int32_t sessionID, std::int32_t& pageNo, std::int32_t& indexInPage,
                      std::int64_t position);
  void GetPosition(std::int32_t sessionID, std::int32_t pageNo, std::int32_t indexInPage, std::int64_t& position);
  std::int64_t VerifyRecordCount(std::int32_t sessionID, std::int64_t expected);

 private:
  bool NeighbourPage(std::int32_t sessionID, std::int32_t pageNo, std::int32_t& neighbour, bool forward);

  std::int32_t m_maxRecordsPerPage = 0;
};

}  // namespace vsx
