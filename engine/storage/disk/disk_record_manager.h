// engine/storage/disk/disk_record_manager.h
// TVSXDiskRecordManager: the rows of one table of a database file, kept in
// TableRecord pages (small_record_page.h) and found through the table's
// RecordPageIndex (record_page_index.h: page number -> rows on the page).
// Physical order: page numbers in the index's order, then slot order.
//
// Owns: the RecordPageIndex and a scratch block of RecordSize bytes through
// which every row passes between page and record buffer. Borrows (they
// outlive it): the page manager and the table's laid-out field list (the form
// conversions of record_forms.h).
//
// Operations beyond the record manager's (record_manager.h):
//  InitRecordManager(BufferSize, RecordSize, FieldCount)  sizes, rows per
//      page (none fits: 20174 "Cannot create table. Record is too large to fit
//      in current database page. Please increase page size of database file
//      or decrease record size"), counters 0.
//  LoadCounters / SaveCounters  the counters in the table's MostUpdated block,
//      little-endian: ChangeCount (i32), then the low 32 bits of RecordCount
//      (i32, sign-extended on loading); 8 bytes. A block too short to hold
//      them raises 20185 "Invalid table header data".
//  LoadFromStream / SaveToStream  the index's root page (i32) in the table's
//      metadata; a short stream raises 20163 (read) / 20161 (write).
//  CreatePageIndex  an empty index under the engine's session -2.
//  DropPageIndex(S)  every row page removed, then the index's own pages.
//  LocateRecNo(S, ID, RecNo)  RecNo (1-based, physical order) to a row;
//      20113 "Cannot set RecNo greater than RecordCount" past the last row.
//  GetRecNo(S, ID)  the row's 1-based physical number; 20114 "Invalid page
//      number" for a page the index does not list.
//  CheckRecordCount(S)  the index's rows against RecordCount, else 20292.
//  RebuildPageIndex(S)  repair: a new index from every page that carries the
//      table's id, passes the page check and is marked used in the free-space
//      map (and is not merely held in the page manager's reserve); RecordCount
//      from their rows; ChangeCount kept. The old index's pages are left to
//      the file's repair.
//
// Page check: a row page passes when the checks are lenient
// (stored_page_checks.h), or when its change counter is at most 2147483645,
// its type is 10 and its owner field is the table's object id. A position
// on a page that fails holds no row (grmCurrent: Result 3). Every page pinned
// is type-checked itself, since the cache type-checks only first reads
// (20153); a page the index names that holds no row it should raises
// "Record not found" (20145-20148).
//
// Navigation (GetRecord): from BOF / EOF the first / last row of the index's
// first / last page (Result 3 when that page fails the check). From a
// position, grmNext / grmPrior take the nearest used slot on the same page,
// else the first / last row of the neighbouring page in the index. The
// neighbour is found by page number, so a position whose page has left the
// index (its last row deleted, by this session or another process) still
// moves to the rows beside it. A position whose page cannot be read any more
// (20154: given back and cut off the file) holds no row either. A neighbour
// on the wrong side of the position (a damaged index) raises 20104 / 20105
// "Invalid page number", so every walk ends.
//
// Invariants (CheckInvariants(SessionID), engine/storage/base/invariants.h;
// a debug build checks that each insert and delete moved the rows of one
// page and the index's count for it together)
//  1. Each page the RecordPageIndex lists holds as many rows as it says.
//  2. The counts add up to RecordCount.
//
// Failure: InsertRecord swallows every failure and answers false (the table
// data reports it, and its operation undoes what the attempt changed); the
// counters move only when a change is complete. Every pinned page is
// released on all paths.
// Threads: under the table's database lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/storage/base/memory_manager.h"
#include "engine/storage/table/record_manager.h"
#include "engine/storage/table/record_page_index.h"
#include "platform/stream.h"

namespace vsx {

class TVSXFieldDefs;
class TVSXPage;
class TVSXPageManager;
class TVSXSmallRecordPage;

class TVSXDiskRecordManager final : public TVSXBaseRecordManager {
 public:
  // The session the engine creates and drops tables under.
  static constexpr std::int32_t kEngineSession = -2;
  // The largest change counter of a page that is still a live version.
  static constexpr std::int32_t kMaxLiveChangeCounter = 2147483645;
  static constexpr std::int32_t kCountersSize = 8;

  TVSXDiskRecordManager(TVSXPageManager& pageManager, const TVSXFieldDefs& fieldDefs, std::int32_t tableObjectID);

  void DeleteAllRecords(std::int32_t sessionID) override;
  bool InsertRecord(std::int32_t sessionID, const std::byte* buffer, TVSXRecordID& recordID) override;
  bool UpdateRecord(std::int32_t sessionID, const std::byte* buffer, const TVSXRecordID& recordID) override;
  bool DeleteRecord(std::int32_t sessionID, const TVSXRecordID& recordID) override;
  void GetRecord(std::int32_t sessionID, TVSXNavigationInfo& info) override;
  // The rows after a step's row on its page are read under one pin of the
  // page, checked once.
  void StepRows(std::int32_t sessionID, TVSXNavigationInfo& info, const TVSXRowVisit& visit) override;
  int CompareRecordIDs(const TVSXRecordID& a, const TVSXRecordID& b) const override;
  std::int64_t GetApproxRecNo(std::int32_t sessionID, const TVSXRecordID& recordID) override;

  void InitRecordManager(std::int32_t recordBufferSize, std::int32_t recordSize, std::int32_t fieldCount);
  using TVSXBaseRecordManager::LoadCounters;
  void LoadCounters(std::span<const std::byte> block, std::size_t& pos, std::int32_t sessionID);
  void SaveCounters(std::vector<std::byte>& block) const;
  void LoadFromStream(platform::TStream& stream);
  void SaveToStream(platform::TStream& stream) const;
  void CreatePageIndex();
  void DropPageIndex(std::int32_t sessionID);
  void LocateRecNo(std::int32_t sessionID, TVSXRecordID& recordID, std::int64_t recNo);
  std::int64_t GetRecNo(std::int32_t sessionID, const TVSXRecordID& recordID);
  void CheckRecordCount(std::int32_t sessionID);
  void RebuildPageIndex(std::int32_t sessionID);
  void CheckInvariants(std::int32_t sessionID);

  std::int32_t RecordsPerPage() const noexcept { return m_recordsPerPage; }
  std::int32_t RecordSize() const noexcept { return m_recordSize; }
  std::int32_t FieldCount() const noexcept { return m_fieldCount; }
  std::int32_t TableObjectID() const noexcept { return m_tableObjectID; }
  TVSXBTreeRecordPageIndex& PageIndex() noexcept { return m_pageIndex; }
  // Whether a pinned page passes the page check above.
  bool PassesPageCheck(const TVSXPage& page) const;

 private:
  class RowPage;

  // Pins pageNo as a row page of this table: type 10 checked.
  RowPage PinRowPage(std::int32_t sessionID, std::int32_t pageNo, bool anyType);
  // Pins a position's page, any type; false when there is none to read.
  bool PinPositionPage(std::int32_t sessionID, std::int32_t pageNo, std::optional<RowPage>& page);
  // Reads the row at recordID of page into info's buffer; Result 0.
  void ReadRow(const TVSXSmallRecordPage& page, const TVSXRecordID& recordID, TVSXNavigationInfo& info);
  // The first / last row of the index's first / last page (BOF / EOF moves).
  void ReadEdgeRow(std::int32_t sessionID, TVSXNavigationInfo& info, bool first);
  // The first / last row of page (20143 / 20144 when it holds none).
  void ReadEdgeOfPage(const TVSXSmallRecordPage& page, bool first, TVSXNavigationInfo& info);
  void MoveFromPosition(std::int32_t sessionID, TVSXNavigationInfo& info, bool forward);
  // The nearest page the index lists after / before pageNo, listed or not.
  bool NeighbourPage(std::int32_t sessionID, std::int32_t pageNo, bool forward, std::int32_t& neighbour);
  void RequireFields() const;
  // The index's count of rows on pageNo, 0 when it does not list the page.
  std::int32_t IndexedRows(std::int32_t sessionID, std::int32_t pageNo);
  // Invariant 1 after one change: one row moved, and the index counts indexed.
  void CheckRowsMoved(std::int32_t sessionID, std::int32_t pageNo, std::int32_t rowsMoved, std::int32_t indexed);

  TVSXPageManager& m_pageManager;
  const TVSXFieldDefs& m_fieldDefs;
  std::int32_t m_tableObjectID;
  TVSXBTreeRecordPageIndex m_pageIndex;
  std::int32_t m_recordSize = 0;
  std::int32_t m_recordsPerPage = 0;
  std::int32_t m_fieldCount = 0;
  EngineBuffer m_scratch;  // RecordSize bytes
  bool m_formsAlike = false;  // stored and memory forms the same bytes (no BLOB field)
};

}  // namespace vsx
