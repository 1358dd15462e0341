/*
 * Stores a table's rows in equal-sized slots on row pages and keeps a page index that maps each
 * row page to its row count. An insert takes a page with a free slot from the index or adds a new
 * page; a delete lowers the count and gives an emptied page back. Navigation runs in order of page
 * number and then slot, first inside the pinned page and then to the neighbour the index names.
 * InitRecordManager must come before the row operations, which share one scratch buffer. The
 * record counter, the index and the pages must agree, which CheckInvariants tests.
 */
#include "engine/storage/disk/disk_record_manager.h"

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/invariants.h"
#include "engine/storage/base/stream_items.h"
#include "engine/storage/disk/small_record_page.h"
#include "engine/storage/disk/stored_page_checks.h"
#include "engine/storage/file/disk_page_manager.h"
#include "engine/storage/file/internal_page_pin.h"
#include "engine/storage/table/field_defs.h"
#include "engine/storage/table/scan_search_condition.h"

namespace vsx {
namespace {

// The page manager's "Cannot read page".
constexpr int kCannotReadPage = 20154;

}  // namespace

// A row page pinned for one step: the pin and its reading.
class TVSXDiskRecordManager::RowPage {
 public:
  // With anyType the page is accepted whatever its type, for positions whose page may have been
  // given back and reused since. The caller must then run PassesPageCheck before it believes the
  // rows.
  RowPage(TVSXPageManager& pageManager, std::int32_t sessionID, std::int32_t pageNo, bool anyType,
          std::int32_t recordSize, std::int32_t recordsPerPage)
      : m_pin(pageManager, pageManager.GetPage(sessionID, pageNo, true,
                                               anyType ? TVSXPage::kAnyPageType
                                                       : static_cast<std::uint8_t>(TVSXPageType::TableRecord))),
        m_records(Checked(m_pin.Page(), anyType), recordSize, recordsPerPage) {}

  TVSXSmallRecordPage& Records() noexcept { return m_records; }
  TVSXPage& Page() const noexcept { return m_pin.Page(); }

 private:
  // Hands the page through so that the type is checked inside the initializer list, before the
  // record view is built over it.
  static TVSXPage& Checked(TVSXPage& page, bool anyType) {
    if (!anyType) CheckPinnedPageType(page, TVSXPageType::TableRecord);
    return page;
  }

  // Must stay declared before m_records: members are built in this order and destroyed in reverse,
  // so the page is pinned for the whole life of the view that reads it.
  TVSXPagePin m_pin;
  TVSXSmallRecordPage m_records;
};

TVSXDiskRecordManager::TVSXDiskRecordManager(TVSXPageManager& pageManager, const TVSXFieldDefs& fieldDefs,
                                             std::int32_t tableObjectID)
    : TVSXBaseRecordManager(0),
      m_pageManager(pageManager),
      m_fieldDefs(fieldDefs),
      m_tableObjectID(tableObjectID),
      m_pageIndex(pageManager) {}

// Sets the record layout and resets both counters to zero, so the stored counters of an existing
// table have to be loaded after this call, not before.
void TVSXDiskRecordManager::InitRecordManager(std::int32_t recordBufferSize, std::int32_t recordSize,
                                              std::int32_t fieldCount) {
  // Row counts are 16-bit in the page map.
  const std::int32_t rows = std::min<std::int32_t>(
      TVSXSmallRecordPage::RecordsPerPage(m_pageManager.PageDataSize(), recordSize), 0xFFFF);
  // Tested before any member is set, so a record that is too large leaves the manager as it was.
  if (rows <= 0)
    throw EVSXException(20174,
                        "Cannot create table. Record is too large to fit in current database page. Please "
                        "increase page size of database file or decrease record size");
  SetRecordBufferSize(recordBufferSize);
  m_recordSize = recordSize;
  m_recordsPerPage = rows;
  m_fieldCount = fieldCount;
  // One buffer of the stored record's size serves InsertRecord, UpdateRecord and ReadRow. What it
  // holds is good only until the next of these calls.
  m_scratch = EngineBuffer(recordSize, /*zeroed=*/true);
  // The forms differ only in BLOB fields, each longer in memory.
  m_formsAlike = fieldCount > 0 && m_fieldDefs.GetCount() == fieldCount &&
                 m_fieldDefs.GetStoredRecordSize() == recordSize && m_fieldDefs.GetMemoryRecordSize() == recordSize;
  m_pageIndex.SetMaxRecordsPerPage(rows);
  RestoreCounters(0, 0);
}

void TVSXDiskRecordManager::RequireFields() const {
  // InitRecordManager accepts only a positive number of rows per page, so zero or less means that
  // it has not succeeded yet.
  if (m_recordsPerPage <= 0) throw std::logic_error("TVSXDiskRecordManager: InitRecordManager not called");
}

TVSXDiskRecordManager::RowPage TVSXDiskRecordManager::PinRowPage(std::int32_t sessionID, std::int32_t pageNo,
                                                                 bool anyType) {
  return RowPage(m_pageManager, sessionID, pageNo, anyType, m_recordSize, m_recordsPerPage);
}

// Tells whether a page may be read as a row page of this table. The owner id matters because a
// page can be a proper row page and still belong to another table, for example after it was given
// back and used again.
bool TVSXDiskRecordManager::PassesPageCheck(const TVSXPage& page) const {
  // The page's own fields first: they pass for every sound page, and asking
  // whether the checks are lenient costs more (every row read asks).
  const std::span<const std::byte> bytes(page.GetBuffer(), static_cast<std::size_t>(page.GetPageSize()));
  if (page.ChangeCounter() <= kMaxLiveChangeCounter &&
      page.PageType() == static_cast<std::int16_t>(TVSXPageType::TableRecord) &&
      PageOwnerObjectId(bytes) == m_tableObjectID)
    return true;
  // A page that fails one of the tests above is still accepted when the checks are lenient, so
  // true does not prove that this table owns the page.
  return LenientRecordPageChecks(m_pageManager);
}

// ---- changes ----

void TVSXDiskRecordManager::DeleteAllRecords(std::int32_t sessionID) {
  // The page numbers are collected first, so the walk through the index is over before any page is
  // removed.
  std::vector<std::int32_t> pages;
  // A root of -1 means that there is no index tree to walk.
  if (m_pageIndex.RootPageNo() != -1) {
    TVSXKeyPath path;
    for (bool more = m_pageIndex.PathFirst(sessionID, path); more; more = m_pageIndex.PathNext(sessionID, path))
      pages.push_back(m_pageIndex.GetPageNo(sessionID, path));
  }
  for (std::int32_t pageNo : pages) m_pageManager.RemovePage(sessionID, pageNo);
  // The tree is emptied after its pages are gone and the counters change last, so an error on the
  // way leaves the counters untouched.
  m_pageIndex.EmptyTree(sessionID);
  CountDeleteAll();
  // The value moves on rather than back to 0: another process that cached
  // the rows at some value must never meet that value again over other rows.
  CountUpdate(sessionID);
}

// Every exception becomes a false result. The counters and recordID are then unchanged, but pages
// and index may already be altered, and the caller has to undo them.
bool TVSXDiskRecordManager::InsertRecord(std::int32_t sessionID, const std::byte* buffer, TVSXRecordID& recordID) {
  TVSXRecordID placed;
  std::int32_t rowsBefore = 0;
  std::int32_t rowsAfter = 0;
  std::int32_t indexedBefore = 0;
  try {
    // Inside the try, so a manager that was never initialised makes the insert return false, while
    // UpdateRecord and DeleteRecord let the exception out.
    RequireFields();
    ToStoredForm(m_fieldDefs, buffer, m_scratch.data());
    std::int32_t pageNo = -1;
    // The page map counts the row as it finds the page (one visit of its
    // leaf); should the row not go there, the caller's operation undoes the
    // count with the rest.
    if (m_pageIndex.TakeFreeSlot(sessionID, pageNo)) {
      // TakeFreeSlot has already counted the new row, hence the minus one: a page that had 7 rows
      // is listed with 8 by now, and indexedBefore becomes 7.
      if constexpr (kCheckInvariants) indexedBefore = IndexedRows(sessionID, pageNo) - 1;
      RowPage page = PinRowPage(sessionID, pageNo, false);
      if (!PassesPageCheck(page.Page())) return false;
      if constexpr (kCheckInvariants) rowsBefore = page.Records().GetRecordCount();
      page.Records().AddRecord(m_scratch.data(), placed);
      if constexpr (kCheckInvariants) rowsAfter = page.Records().GetRecordCount();
    } else {
      TVSXPagePin pin(m_pageManager, m_pageManager.AddPage(sessionID, static_cast<std::int16_t>(TVSXPageType::TableRecord)));
      // The owner id has to be on the page from the start: PassesPageCheck compares it on later
      // visits, and RebuildPageIndex finds the table's pages by it.
      SetPageOwnerObjectId(pin.ChangeBytes(), m_tableObjectID);
      TVSXSmallRecordPage page(pin.Page(), m_recordSize, m_recordsPerPage);
      page.AddRecord(m_scratch.data(), placed);
      if constexpr (kCheckInvariants) rowsAfter = page.GetRecordCount();
      // The new page is not listed yet, so this gives 0, and AddRecords below then enters the page
      // with its first row.
      if constexpr (kCheckInvariants) indexedBefore = IndexedRows(sessionID, placed.PageNo);
      m_pageIndex.AddRecords(sessionID, placed.PageNo, 1);
    }
  } catch (...) {
    // The table data reports a failed insert; its operation undoes the pages.
    return false;
  }
  // Set only now, so that a failed insert never hands out a position.
  recordID = placed;
  CountInsert(sessionID);
  if constexpr (kCheckInvariants) CheckRowsMoved(sessionID, placed.PageNo, rowsAfter - rowsBefore, indexedBefore + 1);
  return true;
}

// Overwrites the row in its own slot. The row keeps its record ID and the page its row count, so
// the index needs no change. Unlike in InsertRecord, exceptions from the page manager reach the
// caller.
bool TVSXDiskRecordManager::UpdateRecord(std::int32_t sessionID, const std::byte* buffer,
                                         const TVSXRecordID& recordID) {
  RequireFields();
  // A negative page number is no position in the file, so it is refused before a page is asked
  // for.
  if (recordID.PageNo < 0) return false;
  ToStoredForm(m_fieldDefs, buffer, m_scratch.data());
  RowPage page = PinRowPage(sessionID, recordID.PageNo, false);
  if (!PassesPageCheck(page.Page()) || !page.Records().UpdateRecord(m_scratch.data(), recordID)) return false;
  CountUpdate(sessionID);
  return true;
}

// Frees the slot, brings the index to the new count and gives the page back once it is empty.
// False means that nothing was counted: the position was negative, the page failed its check or
// the slot could not be deleted.
bool TVSXDiskRecordManager::DeleteRecord(std::int32_t sessionID, const TVSXRecordID& recordID) {
  RequireFields();
  if (recordID.PageNo < 0) return false;
  std::int32_t rowsBefore = 0;
  std::int32_t rowsLeft = 0;
  {
    // The pin lives only in this block, so the page is released before it may be removed below.
    RowPage page = PinRowPage(sessionID, recordID.PageNo, false);
    rowsBefore = page.Records().GetRecordCount();
    if (!PassesPageCheck(page.Page()) || !page.Records().DeleteRecord(recordID)) return false;
    rowsLeft = page.Records().GetRecordCount();
  }
  // The map first: a page it does not list raises before the page is given up.
  m_pageIndex.SetRecordCount(sessionID, recordID.PageNo, rowsLeft);
  // Navigation expects a listed page to hold at least one row, so a page must not stay in use
  // after its last row is gone.
  if (rowsLeft == 0) m_pageManager.RemovePage(sessionID, recordID.PageNo);
  CountDelete(sessionID);
  if constexpr (kCheckInvariants) CheckRowsMoved(sessionID, recordID.PageNo, rowsLeft - rowsBefore, rowsLeft);
  return true;
}

// Gives 0 for a page the index does not list, so an unlisted page and a count of zero look the
// same to the callers.
std::int32_t TVSXDiskRecordManager::IndexedRows(std::int32_t sessionID, std::int32_t pageNo) {
  TVSXKeyPath path;
  return m_pageIndex.FindPage(sessionID, pageNo, path) ? m_pageIndex.GetPageValue(sessionID, path) : 0;
}

// Checks that one insert or delete moved exactly one row and that the index followed. An insert on
// a page with 7 rows passes 1 and 8; deleting the only row of a page passes -1 and 0.
void TVSXDiskRecordManager::CheckRowsMoved(std::int32_t sessionID, std::int32_t pageNo, std::int32_t rowsMoved,
                                           std::int32_t indexed) {
  const int delta = rowsMoved;
  if (delta != 1 && delta != -1)
    BrokenInvariant("disk record manager", 1,
                    "page " + std::to_string(pageNo) + " changed by " + std::to_string(delta) + " rows for one");
  if (IndexedRows(sessionID, pageNo) != indexed)
    BrokenInvariant("disk record manager", 1,
                    "the RecordPageIndex counts " + std::to_string(IndexedRows(sessionID, pageNo)) + " rows on page " +
                        std::to_string(pageNo) + ", " + std::to_string(indexed) + " expected");
}

// Walks every listed page and pins it, so the cost grows with the table. It compares each page's
// row count with the index, then the sum with the record counter.
void TVSXDiskRecordManager::CheckInvariants(std::int32_t sessionID) {
  RequireFields();
  std::int64_t rows = 0;
  std::int32_t pageNo = -1;
  for (bool listed = m_pageIndex.FirstRecordPage(sessionID, pageNo); listed;
       listed = m_pageIndex.NextRecordPage(sessionID, pageNo, pageNo)) {
    const std::int32_t indexed = IndexedRows(sessionID, pageNo);
    RowPage page = PinRowPage(sessionID, pageNo, false);
    if (page.Records().GetRecordCount() != indexed)
      BrokenInvariant("disk record manager", 1,
                      "page " + std::to_string(pageNo) + " holds " + std::to_string(page.Records().GetRecordCount()) +
                          " rows, the RecordPageIndex says " + std::to_string(indexed));
    rows += indexed;
  }
  if (rows != RecordCount())
    BrokenInvariant("disk record manager", 2,
                    "the pages hold " + std::to_string(rows) + " rows, RecordCount is " + std::to_string(RecordCount()));
}

// The same order in which navigation visits the rows: page 3 slot 9 comes before page 4 slot 0.
int TVSXDiskRecordManager::CompareRecordIDs(const TVSXRecordID& a, const TVSXRecordID& b) const {
  if (a.PageNo != b.PageNo) return a.PageNo < b.PageNo ? -1 : 1;
  if (a.SlotNo != b.SlotNo) return a.SlotNo < b.SlotNo ? -1 : 1;
  return 0;
}

// Ignores the position and answers with the middle of the table, 3 for 7 rows, without reading a
// page. GetRecNo gives the exact number.
std::int64_t TVSXDiskRecordManager::GetApproxRecNo(std::int32_t, const TVSXRecordID&) {
  return RecordCount() / 2;
}

// ---- navigation ----

void TVSXDiskRecordManager::ReadRow(const TVSXSmallRecordPage& page, const TVSXRecordID& recordID,
                                    TVSXNavigationInfo& info) {
  // Without a buffer only the position is set, and the slot is not read or checked.
  if (info.RecordBuffer) {
    // Without BLOB fields the stored form is the memory form: one copy.
    if (m_formsAlike && m_fieldDefs.GetCount() == m_fieldCount) {
      // The field count is compared again because the definitions are held by reference and may
      // have changed since InitRecordManager compared the two forms.
      if (!page.ReadRecord(recordID, info.RecordBuffer)) throw EVSXException(20145, "Record not found");
    } else {
      if (!page.ReadRecord(recordID, m_scratch.data())) throw EVSXException(20145, "Record not found");
      ToMemoryForm(m_fieldDefs, m_scratch.data(), info.RecordBuffer);
    }
  }
  // The position moves only after the read succeeded; a record that is not found throws and leaves
  // info where it was.
  info.RecordID = recordID;
  info.Bof = false;
  info.Eof = false;
  info.Result = grrRecordRead;
}

// Turns position and mode into one step. Before the first row, next reads the first row and prior
// reports the beginning; after the last row, prior reads the last row and next reports the end;
// current at either edge finds no record. From a row, next and prior go to MoveFromPosition, and
// current reads the row in place.
void TVSXDiskRecordManager::GetRecord(std::int32_t sessionID, TVSXNavigationInfo& info) {
  RequireFields();
  // An empty table reports the end in every mode, even for prior, and no page is touched.
  if (RecordCount() == 0) {
    info.Result = grrEndReached;
    return;
  }
  const std::uint8_t mode = info.GetRecordMode;
  if (info.Bof || info.Eof) {
    // When both flags are set, the position counts as the beginning.
    const bool fromStart = info.Bof;
    if (mode == grmCurrent)
      info.Result = grrNoRecord;
    else if (mode == grmPrior && fromStart)
      info.Result = grrBeginningReached;
    else if (mode == grmNext && !fromStart)
      info.Result = grrEndReached;
    else
      ReadEdgeRow(sessionID, info, fromStart);
    return;
  }
  if (mode == grmNext || mode == grmPrior) {
    MoveFromPosition(sessionID, info, mode == grmNext);
    return;
  }
  const TVSXRecordID at = info.RecordID;
  std::optional<RowPage> page;
  // The row may have been deleted, or its page given back or reused, since the position was taken.
  // All of these mean no record here, not an error.
  if (!PinPositionPage(sessionID, at.PageNo, page) || !PassesPageCheck(page->Page()) ||
      !page->Records().IsSlotUsed(at.SlotNo)) {
    info.Result = grrNoRecord;
    return;
  }
  ReadRow(page->Records(), at, info);
}

// Delivers many rows with fewer pins. GetRecord makes the first step and each change of page, and
// the inner loop reads the rest of the page under one pin. On a fresh page of 5 rows, GetRecord
// brings one and the inner loop four. The walk ends when visit returns false or no row was read.
void TVSXDiskRecordManager::StepRows(std::int32_t sessionID, TVSXNavigationInfo& info, const TVSXRowVisit& visit) {
  const std::uint8_t mode = info.GetRecordMode;
  const bool forward = mode == grmNext;
  for (;;) {
    // Edges, page changes and gone positions as a single step takes them.
    GetRecord(sessionID, info);
    // The visit comes before the test for current mode, so that mode delivers its one row and
    // stops.
    if (info.Result != grrRecordRead || !visit() || mode == grmCurrent) return;
    std::optional<RowPage> page;
    // If the page cannot be used any more, the next GetRecord goes on from the last delivered
    // position.
    if (!PinPositionPage(sessionID, info.RecordID.PageNo, page) || !PassesPageCheck(page->Page())) continue;
    const TVSXSmallRecordPage& rows = page->Records();
    TVSXRecordID near = info.RecordID;
    while (forward ? rows.GetNextRecord(near) : rows.GetPriorRecord(near)) {
      // This also moves info.RecordID, so when the page runs out, GetRecord continues from the
      // last row visited and repeats none.
      ReadRow(rows, near, info);
      if (!visit()) return;
    }
  }
}

// Pins the page of a remembered position, whatever type it has now. False means that there is no
// page to look at; after true the caller still has to run PassesPageCheck.
bool TVSXDiskRecordManager::PinPositionPage(std::int32_t sessionID, std::int32_t pageNo,
                                            std::optional<RowPage>& page) {
  if (pageNo < 0) return false;
  try {
    page.emplace(m_pageManager, sessionID, pageNo, true, m_recordSize, m_recordsPerPage);
  } catch (const EVSXException& e) {
    // A page that cannot be read any more (given back, the file cut behind
    // it) holds no row; any other failure is reported.
    if (e.NativeError() != kCannotReadPage) throw;
    return false;
  }
  return true;
}

// Reads the first or last row of the table by way of the first or last page in the index. An empty
// index or a page that fails its check gives no record instead of an exception.
void TVSXDiskRecordManager::ReadEdgeRow(std::int32_t sessionID, TVSXNavigationInfo& info, bool first) {
  std::int32_t pageNo = -1;
  const bool listed = first ? m_pageIndex.FirstRecordPage(sessionID, pageNo)
                            : m_pageIndex.LastRecordPage(sessionID, pageNo);
  if (!listed) {
    info.Result = grrNoRecord;
    return;
  }
  RowPage page = PinRowPage(sessionID, pageNo, true);
  if (!PassesPageCheck(page.Page())) {
    info.Result = grrNoRecord;
    return;
  }
  ReadEdgeOfPage(page.Records(), first, info);
}

// A forward walk enters a page at its first row, a backward walk at its last.
void TVSXDiskRecordManager::ReadEdgeOfPage(const TVSXSmallRecordPage& page, bool first, TVSXNavigationInfo& info) {
  TVSXRecordID edge;
  if (first)
    page.GetFirstRecord(edge);
  else
    page.GetLastRecord(edge);
  ReadRow(page, edge, info);
}

// Tries the rest of the current page, then the nearest page in the index. With slots 0, 2 and 5
// used on page 4, next from slot 2 gives slot 5; from slot 5 it goes to the first row of the next
// listed page. The starting row, and even its page, may be gone, since only their numbers are
// needed to go on.
void TVSXDiskRecordManager::MoveFromPosition(std::int32_t sessionID, TVSXNavigationInfo& info, bool forward) {
  const TVSXRecordID from = info.RecordID;
  {
    // The block ends the pin on the old page before the index and the neighbour page are read.
    std::optional<RowPage> page;
    TVSXRecordID near = from;
    if (PinPositionPage(sessionID, from.PageNo, page) && PassesPageCheck(page->Page()) &&
        (forward ? page->Records().GetNextRecord(near) : page->Records().GetPriorRecord(near))) {
      ReadRow(page->Records(), near, info);
      return;
    }
  }
  std::int32_t neighbour = -1;
  // No page on that side means that the walk is over, which is a result and not an error.
  if (!NeighbourPage(sessionID, from.PageNo, forward, neighbour)) {
    info.Result = forward ? grrEndReached : grrBeginningReached;
    return;
  }
  // Only a damaged index answers with a page on the wrong side; taking it
  // could walk the same rows forever.
  if (forward ? neighbour <= from.PageNo : neighbour >= from.PageNo)
    throw EVSXException(forward ? 20104 : 20105, "Invalid page number");
  // A forward walk from page to page reads the table's pages in file order:
  // its misses may read the next pages with them.
  const TVSXPageManager::SequentialReads scan(m_pageManager, sessionID, forward);
  // The page comes from the index and not from an old position, so the strict type check applies,
  // and a wrong page raises an error instead of giving no record.
  RowPage page = PinRowPage(sessionID, neighbour, false);
  // A page the map lists holds at least one row of this table.
  if (!PassesPageCheck(page.Page()) || page.Records().GetRecordCount() == 0)
    throw EVSXException(forward ? 20146 : 20148, "Record not found");
  ReadEdgeOfPage(page.Records(), forward, info);
}

// Looks for the nearest listed page strictly after or before pageNo, which need not be listed
// itself. With pages 3, 7 and 12, going forward from 8 gives 12, backward gives 7, and forward
// from 12 gives false.
bool TVSXDiskRecordManager::NeighbourPage(std::int32_t sessionID, std::int32_t pageNo, bool forward,
                                          std::int32_t& neighbour) {
  if (m_pageIndex.RootPageNo() == -1) return false;
  // The index is searched with the page number as a four-byte little-endian key.
  std::array<std::byte, 4> key{};
  codec::StoreI32LE(key.data(), pageNo);
  TVSXKeyPath path;
  TVSXBTreePagePtr root = m_pageIndex.LoadIndexPage(sessionID, m_pageIndex.RootPageNo());
  if (!root->LocateEntry(sessionID, forward, path, forward ? sckGreater : sckLess, key.data())) return false;
  // The path now marks the entry, so the root page is let go before GetPageNo reads through the
  // index again.
  root.reset();
  neighbour = m_pageIndex.GetPageNo(sessionID, path);
  return true;
}

// ---- record numbers ----

void TVSXDiskRecordManager::LocateRecNo(std::int32_t sessionID, TVSXRecordID& recordID, std::int64_t recNo) {
  RequireFields();
  std::int32_t pageNo = -1;
  std::int32_t indexInPage = 0;
  m_pageIndex.LocatePosition(sessionID, pageNo, indexInPage, recNo - 1);
  RowPage page = PinRowPage(sessionID, pageNo, false);
  if (!PassesPageCheck(page.Page())) throw EVSXException(20146, "Record not found");
  page.Records().GetRecordByNumber(indexInPage, recordID);
}

// The reverse of LocateRecNo: the rows on all earlier pages, plus the rows before this one on its
// page, plus 1. The row with index 3 on the second page of 10 gives 10 + 3 + 1 = 14.
std::int64_t TVSXDiskRecordManager::GetRecNo(std::int32_t sessionID, const TVSXRecordID& recordID) {
  RequireFields();
  std::int64_t before = 0;
  m_pageIndex.GetPosition(sessionID, recordID.PageNo, 0, before);
  RowPage page = PinRowPage(sessionID, recordID.PageNo, false);
  return before + page.Records().CountRecordsBefore(recordID) + 1;
}

void TVSXDiskRecordManager::CheckRecordCount(std::int32_t sessionID) {
  (void)m_pageIndex.VerifyRecordCount(sessionID, RecordCount());
}

// ---- stored state ----

void TVSXDiskRecordManager::LoadCounters(std::span<const std::byte> block, std::size_t& pos,
                                         std::int32_t sessionID) {
  // The change counter is stored first and the record counter four bytes later, the order
  // SaveCounters writes. The call below takes them the other way round.
  const auto changeCount = codec::GetI32LE(block, pos);
  const auto recordCount = codec::GetI32LE(block, pos + 4);
  // Both values must be present before pos moves, so a block that is too short leaves pos
  // unchanged.
  if (!changeCount || !recordCount) throw EVSXException(20185, "Invalid table header data");
  pos += kCountersSize;
  LoadCounters(*recordCount, *changeCount, sessionID);
}

void TVSXDiskRecordManager::SaveCounters(std::vector<std::byte>& block) const {
  codec::PutI32LE(block, ChangeCount());
  // Only the low 32 bits are kept, as the stored form has always held them.
  codec::PutI32LE(block, static_cast<std::int32_t>(static_cast<std::uint32_t>(RecordCount())));
}

// Only the number of the root page is stored here; the tree itself lies in pages of the database
// file. SaveToStream writes the same single value.
void TVSXDiskRecordManager::LoadFromStream(platform::TStream& stream) {
  m_pageIndex.SetRootPageNo(stream_items::ReadI32(stream, 20163));
}

void TVSXDiskRecordManager::SaveToStream(platform::TStream& stream) const {
  stream_items::WriteI32(stream, m_pageIndex.RootPageNo(), 20161);
}

void TVSXDiskRecordManager::CreatePageIndex() {
  // Built in the engine's own session, whereas RebuildPageIndex works in the session of its
  // caller.
  m_pageIndex.CreateTree(kEngineSession);
}

void TVSXDiskRecordManager::DropPageIndex(std::int32_t sessionID) {
  // The rows go first, because the index is the only list of the table's pages that this method
  // has; once the tree is dropped they could not be found.
  DeleteAllRecords(sessionID);
  m_pageIndex.DropTree(sessionID);
}

// Builds a new index from the pages themselves, without using the old one. It reads every page of
// the file from number 1 up, keeps those that carry this table's owner id and hold rows, and
// counts their rows again.
void TVSXDiskRecordManager::RebuildPageIndex(std::int32_t sessionID) {
  RequireFields();
  m_pageIndex.CreateTree(sessionID);
  // Null for a page manager that is not the disk one; the tests for free and reserved pages are
  // then skipped.
  auto* disk = dynamic_cast<TVSXDiskPageManager*>(&m_pageManager);
  std::int64_t total = 0;
  const std::int32_t pageCount = m_pageManager.GetPageCount();
  for (std::int32_t pageNo = 1; pageNo < pageCount; ++pageNo) {
    std::int32_t rows = 0;
    try {
      RowPage page = PinRowPage(sessionID, pageNo, false);
      const std::span<const std::byte> bytes(page.Page().GetBuffer(),
                                             static_cast<std::size_t>(page.Page().GetPageSize()));
      // The owner is compared here as well, because PassesPageCheck lets pages of other tables
      // through when the checks are lenient, and their rows would be counted as this table's.
      if (PageOwnerObjectId(bytes) != m_tableObjectID || !PassesPageCheck(page.Page())) continue;
      // Pages held ahead of need are marked used too, but hold nothing.
      if (disk && disk->FreeSpace() && (!disk->FreeSpace()->IsPageUsed(pageNo) || disk->Reserve().IsReserved(pageNo)))
        continue;
      rows = page.Records().GetRecordCount();
    } catch (...) {
      // A page that cannot be read as a row page is no page of this table.
      continue;
    }
    if (rows == 0) continue;
    // Outside the try, so an error while writing the index stops the rebuild instead of passing
    // for an unreadable page.
    m_pageIndex.AddRecords(sessionID, pageNo, rows);
    total += rows;
  }
  // The record counter takes the number of rows found, while the change counter keeps its value.
  RestoreCounters(total, ChangeCount());
}

}  // namespace vsx
