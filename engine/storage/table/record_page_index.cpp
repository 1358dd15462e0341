/*
 * Reads the map from record pages to row counts without changing it: finds the first, last and
 * neighbouring page, and converts between a row's physical position and its page and place there.
 * Single steps go through a key path and take the page number from it. The conversions and the
 * total add up the counts page by page, so their cost grows with the pages passed.
 */
#include "engine/storage/table/record_page_index.h"

#include "engine/storage/base/engine_error.h"

namespace vsx {

// The limit starts at 0, so no page takes a row until SetMaxRecordsPerPage has set one. With a
// limit of 10, a count of 9 passes and 10 does not.
bool TVSXBTreeRecordPageIndex::CanAdd(std::uint16_t value, std::int32_t) const {
  return value < m_maxRecordsPerPage;
}

bool TVSXBTreeRecordPageIndex::FirstRecordPage(std::int32_t sessionID, std::int32_t& pageNo) {
  TVSXKeyPath path;
  // pageNo is written only together with a true result.
  if (!PathFirst(sessionID, path)) return false;
  pageNo = GetPageNo(sessionID, path);
  return true;
}

bool TVSXBTreeRecordPageIndex::LastRecordPage(std::int32_t sessionID, std::int32_t& pageNo) {
  TVSXKeyPath path;
  if (!PathLast(sessionID, path)) return false;
  pageNo = GetPageNo(sessionID, path);
  return true;
}

bool TVSXBTreeRecordPageIndex::NeighbourPage(std::int32_t sessionID, std::int32_t pageNo, std::int32_t& neighbour,
                                             bool forward) {
  TVSXKeyPath path;
  // A page missing from the map throws, while running off either end gives false, so callers can
  // tell the two apart.
  if (!FindPage(sessionID, pageNo, path)) throw EVSXException(forward ? 20104 : 20105, "Invalid page number");
  if (!(forward ? PathNext(sessionID, path) : PathPrior(sessionID, path))) return false;
  neighbour = GetPageNo(sessionID, path);
  return true;
}

bool TVSXBTreeRecordPageIndex::NextRecordPage(std::int32_t sessionID, std::int32_t pageNo, std::int32_t& next) {
  return NeighbourPage(sessionID, pageNo, next, true);
}

bool TVSXBTreeRecordPageIndex::PriorRecordPage(std::int32_t sessionID, std::int32_t pageNo, std::int32_t& prior) {
  return NeighbourPage(sessionID, pageNo, prior, false);
}

void TVSXBTreeRecordPageIndex::LocatePosition(std::int32_t sessionID, std::int32_t& pageNo,
                                              std::int32_t& indexInPage, std::int64_t position) {
  bool found = false;
  std::int64_t before = 0;
  if (position >= 0) {
    ForEachPage(sessionID, [&](std::int32_t page, std::uint16_t rows) {
      // With 3 rows on the first page and 5 on the second, position 4 fails 0 + 3 > 4, then passes
      // 3 + 5 > 4 and gives place 4 - 3 = 1.
      if (before + rows > position) {
        pageNo = page;
        indexInPage = static_cast<std::int32_t>(position - before);
        found = true;
        return false;
      }
      before += rows;
      return true;
    });
  }
  if (!found) throw EVSXException(20113, "Cannot set RecNo greater than RecordCount");
}

void TVSXBTreeRecordPageIndex::GetPosition(std::int32_t sessionID, std::int32_t pageNo, std::int32_t indexInPage,
                                           std::int64_t& position) {
  position = 0;
  TVSXKeyPath path;
  if (!FindPage(sessionID, pageNo, path)) throw EVSXException(20114, "Invalid page number");
  const TVSXKeyPathLevel leafLevel = path.Deepest();
  std::int64_t before = 0;
  // The pages before it on its own leaf, then every earlier leaf whole.
  Walker().WalkLeaves(sessionID, leafLevel.PageNo, /*forward=*/false, [&](TVSXBTreePage& leaf) {
    // The page's own entry is left out, since indexInPage stands for its part: entry 2 on a leaf
    // with counts 4, 6, 5 adds 10.
    const std::int32_t end = leaf.GetPageNo() == leafLevel.PageNo ? leafLevel.EntryNo : leaf.EntryCount();
    for (std::int32_t i = 0; i < end; ++i) before += PageIndexValue(leaf, i);
    return true;
  });
  position = before + indexInPage;
}

std::int64_t TVSXBTreeRecordPageIndex::VerifyRecordCount(std::int32_t sessionID, std::int64_t expected) {
  std::int64_t total = 0;
  ForEachPage(sessionID, [&](std::int32_t, std::uint16_t rows) {
    total += rows;
    return true;
  });
  if (total != expected)
    throw EVSXException::CreateFmt(20292,
                                   "Invalid table RecordPageIndex or MostUpdated. RecordPageIndex.RecordCount=%d, "
                                   "MostUpdated.RecordCount=%d",
                                   {static_cast<long long>(total), static_cast<long long>(expected)});
  return total;
}

}  // namespace vsx
