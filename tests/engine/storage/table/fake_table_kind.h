// tests/engine/storage/table/fake_table_kind.h
// A small table kind for the tests of the abstract table layer: rows live in
// slots of pages of an in-memory page store (tests/engine/storage/file/
// fake_page_manager.h), so they have per-session versions, commits and
// rollbacks like a database file; each table keeps its counters and its list
// of row pages in a directory page. No BLOBs, no searches, no restricted
// navigation (the record filter is counted through the record bitmap).
//
// Directory page data, little-endian: RecordCount (8), ChangeCount (4),
// row page count N (4), N row page numbers (4 each).
// Row page data: slots of 1 + record size bytes, the first byte 1 when used.
// A row's TVSXRecordID is {row page, slot}; physical order is by page, then
// slot.
//
// A row operation writes the row first and the directory after it; a test
// can make the next operation fail between the two (FailInsideNextRowOperation).
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/btree/unique_name.h"
#include "tests/engine/storage/file/fake_page_manager.h"
#include "engine/storage/file/internal_page_pin.h"
#include "engine/storage/table/base_session.h"
#include "tests/engine/storage/table/contract_cursor.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/database_data.h"
#include "engine/storage/table/table_data.h"
#include "engine/storage/table/table_operation.h"

namespace vsx::fakes {

// CreateTable adds and applies a table's directory page under this session number, so that the
// page does not wait for a commit by the cursor's own session.
inline constexpr std::int32_t kEngineSession = -2;
inline constexpr std::uint16_t kFakePageSize = 512;

// The row operations share one pattern: read the directory in the session's version, change one
// slot, call Step, let the base class count the change, then Save the directory. The counters live
// in the base class; the directory page holds their stored copy, which LoadFromDirectory brings
// back.
class FakeRecordManager : public TVSXBaseRecordManager {
 public:
  struct Directory {
    std::int64_t RecordCount = 0;
    std::int32_t ChangeCount = 0;
    std::vector<std::int32_t> Pages;
  };

  // The page manager and the fail point are kept as references, so both must outlive this object.
  FakeRecordManager(TVSXPageManager& pages, std::int32_t recordSize, std::int32_t directoryPage,
                    const std::function<void()>& failPoint)
      : TVSXBaseRecordManager(recordSize), m_pages(pages), m_directoryPage(directoryPage), m_failPoint(failPoint) {}

  std::int32_t SlotSize() const noexcept { return 1 + RecordBufferSize(); }
  // Rows do not cross pages: the division drops the remainder. With 512 data bytes and slots of 5
  // bytes a page takes 102 rows and leaves 2 bytes unused.
  std::int32_t SlotsPerPage() const noexcept { return m_pages.PageDataSize() / SlotSize(); }
  // The 16 bytes of counters come first, then 4 bytes per page number: 512 data bytes leave room
  // for (512 - 16) / 4 = 124 row pages.
  std::int32_t MaxPages() const noexcept { return (m_pages.PageDataSize() - 16) / 4; }

  // Returns a copy that no longer depends on the pinned page, so callers may sort or change it
  // freely; nothing is stored until WriteDirectory gets it back.
  Directory ReadDirectory(std::int32_t session) {
    TVSXPagePin pin(m_pages, m_pages.GetPage(session, m_directoryPage, true, TVSXPage::kAnyPageType));
    const std::byte* data = pin.Page().GetData();
    Directory dir;
    dir.RecordCount = codec::LoadI64LE(data);
    dir.ChangeCount = codec::LoadI32LE(data + 8);
    const std::int32_t n = codec::LoadI32LE(data + 12);
    for (std::int32_t i = 0; i < n; ++i) dir.Pages.push_back(codec::LoadI32LE(data + 16 + 4 * i));
    return dir;
  }
  // Writes the same offsets that ReadDirectory reads: 0, 8, 12, and 16 onwards. It does not check
  // that the page list fits; InsertRecord does that against MaxPages before it adds a page.
  void WriteDirectory(std::int32_t session, const Directory& dir) {
    TVSXPagePin pin(m_pages, m_pages.GetPage(session, m_directoryPage, true, TVSXPage::kAnyPageType));
    std::byte* data = pin.Page().ChangeData();
    codec::StoreI64LE(data, dir.RecordCount);
    codec::StoreI32LE(data + 8, dir.ChangeCount);
    codec::StoreI32LE(data + 12, static_cast<std::int32_t>(dir.Pages.size()));
    for (std::size_t i = 0; i < dir.Pages.size(); ++i) codec::StoreI32LE(data + 16 + 4 * i, dir.Pages[i]);
    pin.Page().SetModified(true);
  }
  // The counters as this session's page versions have them.
  void LoadFromDirectory(std::int32_t session) {
    const Directory dir = ReadDirectory(session);
    LoadCounters(dir.RecordCount, dir.ChangeCount, session);
  }

  // Lists the used slots in physical order. The directory keeps its pages in the order they were
  // added, so the copy is sorted first; the binary searches in GetRecord and the record numbers
  // depend on that order.
  std::vector<TVSXRecordID> LiveRows(std::int32_t session) {
    Directory dir = ReadDirectory(session);
    std::sort(dir.Pages.begin(), dir.Pages.end());
    std::vector<TVSXRecordID> rows;
    for (std::int32_t pageNo : dir.Pages) {
      TVSXPagePin pin(m_pages, m_pages.GetPage(session, pageNo, true, TVSXPage::kAnyPageType));
      for (std::int32_t s = 0; s < SlotsPerPage(); ++s)
        if (pin.Page().GetData()[s * SlotSize()] != std::byte{0}) rows.push_back({pageNo, static_cast<std::uint16_t>(s)});
    }
    return rows;
  }

  // Gives the row pages back to the page manager and empties the list, but keeps the directory
  // page itself. It does not pass through Step, so a failure set for the next row operation stays
  // pending here.
  void DeleteAllRecords(std::int32_t session) override {
    Directory dir = ReadDirectory(session);
    for (std::int32_t pageNo : dir.Pages) m_pages.RemovePage(session, pageNo);
    dir.Pages.clear();
    CountDeleteAll();
    dir.RecordCount = 0;
    WriteDirectory(session, dir);
  }

  // Takes the first free slot, going through the pages in directory order, so a slot freed by a
  // delete is used again before a page is added. A new row can therefore come before older ones in
  // physical order. False means that all listed pages are full and the directory has no room for
  // another page number.
  bool InsertRecord(std::int32_t session, const std::byte* buffer, TVSXRecordID& recordID) override {
    Directory dir = ReadDirectory(session);
    bool placed = false;
    for (std::int32_t pageNo : dir.Pages) {
      TVSXPagePin pin(m_pages, m_pages.GetPage(session, pageNo, true, TVSXPage::kAnyPageType));
      // Testing placed in the loop condition stops after one slot; without it the row would be
      // written into the remaining free slots of the page too.
      for (std::int32_t s = 0; s < SlotsPerPage() && !placed; ++s) {
        if (pin.Page().GetData()[s * SlotSize()] != std::byte{0}) continue;
        WriteSlot(pin.Page(), s, buffer);
        recordID = {pageNo, static_cast<std::uint16_t>(s)};
        placed = true;
      }
      if (placed) break;
    }
    if (!placed) {
      // Checked before AddPage, so a refused insert leaves no page behind that the directory does
      // not list.
      if (static_cast<std::int32_t>(dir.Pages.size()) >= MaxPages()) return false;
      TVSXPagePin pin(m_pages, m_pages.AddPage(session, 10));
      // Zeroing makes the first byte of each slot 0, which is what marks slots 1 and up as free
      // once the row has gone into slot 0.
      std::memset(pin.Page().ChangeData(), 0, static_cast<std::size_t>(pin.Page().GetDataSize()));
      WriteSlot(pin.Page(), 0, buffer);
      recordID = {pin.Page().PageNo(), 0};
      dir.Pages.push_back(pin.Page().PageNo());
    }
    // When Step throws, the row is already in its page while the counters and the directory are as
    // before. Moving this call before the write or after Save would take away the half-done state
    // the tests need.
    Step();
    // Must come before Save, which copies the base class's counters into the directory.
    CountInsert(session);
    Save(session, dir);
    return true;
  }

  // Overwrites the row in place, so its record ID stays the same. False when the page is not one
  // of this table's, the slot number is out of range or the slot is free; nothing is written or
  // counted then.
  bool UpdateRecord(std::int32_t session, const std::byte* buffer, const TVSXRecordID& recordID) override {
    Directory dir = ReadDirectory(session);
    if (!Holds(dir, recordID)) return false;
    {
      // The inner block ends the pin on the row page before Step and Save run, and Save pins the
      // directory page.
      TVSXPagePin pin(m_pages, m_pages.GetPage(session, recordID.PageNo, true, TVSXPage::kAnyPageType));
      if (pin.Page().GetData()[recordID.SlotNo * SlotSize()] == std::byte{0}) return false;
      WriteSlot(pin.Page(), recordID.SlotNo, buffer);
    }
    Step();
    CountUpdate(session);
    Save(session, dir);
    return true;
  }

  // Clears the used byte only; the row's bytes stay until an insert takes the slot. A page left
  // without rows stays in the directory and is not removed.
  bool DeleteRecord(std::int32_t session, const TVSXRecordID& recordID) override {
    Directory dir = ReadDirectory(session);
    if (!Holds(dir, recordID)) return false;
    {
      TVSXPagePin pin(m_pages, m_pages.GetPage(session, recordID.PageNo, true, TVSXPage::kAnyPageType));
      std::byte& used = pin.Page().ChangeData()[recordID.SlotNo * SlotSize()];
      if (used == std::byte{0}) return false;
      used = std::byte{0};
      pin.Page().SetModified(true);
    }
    Step();
    CountDelete(session);
    Save(session, dir);
    return true;
  }

  // Picks a row from the sorted live rows. Each branch first sets the result for finding nothing,
  // and a row found replaces it with grrRecordRead. Working from the position by search lets it
  // continue from a row that has since been deleted: with rows {5,0}, {5,2}, {7,0} and position
  // {5,1}, next gives {5,2}, prior gives {5,0}, and current gives grrNoRecord.
  void GetRecord(std::int32_t session, TVSXNavigationInfo& nav) override {
    const std::vector<TVSXRecordID> rows = LiveRows(session);
    auto found = rows.end();
    if (nav.Bof) {
      // With no rows begin() equals end(), so an empty table falls through to grrEndReached
      // without a check of its own.
      if (nav.GetRecordMode == grmNext) found = rows.begin();
      nav.Result = nav.GetRecordMode == grmNext ? grrEndReached
                   : nav.GetRecordMode == grmPrior ? grrBeginningReached
                                                    : grrNoRecord;
    } else if (nav.Eof) {
      if (nav.GetRecordMode == grmPrior && !rows.empty()) found = rows.end() - 1;
      nav.Result = nav.GetRecordMode == grmPrior ? grrBeginningReached
                   : nav.GetRecordMode == grmNext ? grrEndReached
                                                   : grrNoRecord;
    } else {
      // upper_bound is the first row after the position, lower_bound the first at or after it. On
      // an existing row, next therefore skips the row itself, and prior takes the one before
      // lower_bound.
      const auto after = std::upper_bound(rows.begin(), rows.end(), nav.RecordID, Less);
      const auto at = std::lower_bound(rows.begin(), rows.end(), nav.RecordID, Less);
      if (nav.GetRecordMode == grmCurrent) {
        if (at != rows.end() && *at == nav.RecordID) found = at;
        nav.Result = grrNoRecord;
      } else if (nav.GetRecordMode == grmNext) {
        found = after;
        nav.Result = grrEndReached;
      } else {
        if (at != rows.begin()) found = at - 1;
        nav.Result = grrBeginningReached;
      }
    }
    // Without a row the position and the Bof and Eof flags stay as the caller passed them; only
    // the result has changed.
    if (found == rows.end()) return;
    nav.Result = grrRecordRead;
    nav.RecordID = *found;
    nav.Bof = false;
    nav.Eof = false;
    // A null buffer asks for the position alone, as FakeTableData::DeleteRecord does. The + 1
    // skips the used byte in front of the row.
    if (nav.RecordBuffer) {
      TVSXPagePin pin(m_pages, m_pages.GetPage(session, found->PageNo, true, TVSXPage::kAnyPageType));
      std::memcpy(nav.RecordBuffer, pin.Page().GetData() + found->SlotNo * SlotSize() + 1,
                  static_cast<std::size_t>(RecordBufferSize()));
    }
  }

  int CompareRecordIDs(const TVSXRecordID& a, const TVSXRecordID& b) const override {
    return Less(a, b) ? -1 : Less(b, a) ? 1 : 0;
  }

  // Counts from 1 in physical order, so the third live row gives 3; a row that is not live gives
  // -1. It reads all row pages on each call.
  std::int64_t GetApproxRecNo(std::int32_t session, const TVSXRecordID& recordID) override {
    const std::vector<TVSXRecordID> rows = LiveRows(session);
    const auto it = std::find(rows.begin(), rows.end(), recordID);
    return it == rows.end() ? -1 : (it - rows.begin()) + 1;
  }

  std::int32_t DirectoryPage() const noexcept { return m_directoryPage; }

 private:
  // The one definition of physical order; the searches in GetRecord and CompareRecordIDs both use
  // it, and it must agree with the order LiveRows produces.
  static bool Less(const TVSXRecordID& a, const TVSXRecordID& b) noexcept {
    return a.PageNo != b.PageNo ? a.PageNo < b.PageNo : a.SlotNo < b.SlotNo;
  }
  // Checks the ID against the directory before its page is fetched, so an ID naming a page outside
  // this table's list is turned down instead of changing that page.
  bool Holds(const Directory& dir, const TVSXRecordID& recordID) const {
    return recordID.SlotNo < SlotsPerPage() &&
           std::find(dir.Pages.begin(), dir.Pages.end(), recordID.PageNo) != dir.Pages.end();
  }
  // Marks the slot used and copies RecordBufferSize() bytes, so the buffer must hold at least that
  // many. The slot number must already be in range.
  void WriteSlot(TVSXPage& page, std::int32_t slot, const std::byte* buffer) {
    std::byte* at = page.ChangeData() + slot * SlotSize();
    at[0] = std::byte{1};
    std::memcpy(at + 1, buffer, static_cast<std::size_t>(RecordBufferSize()));
    page.SetModified(true);
  }
  // Between the row and the directory: where a test makes an operation fail.
  void Step() {
    if (m_failPoint) m_failPoint();
  }
  // The page list comes from dir, the counters from the base class: whatever counts dir held from
  // ReadDirectory are overwritten.
  void Save(std::int32_t session, Directory& dir) {
    dir.RecordCount = RecordCount();
    dir.ChangeCount = ChangeCount();
    WriteDirectory(session, dir);
  }

  TVSXPageManager& m_pages;
  std::int32_t m_directoryPage;
  // A reference to the database's function object, passed on through the table data; it is looked
  // up at each call, so a function assigned later takes effect for existing tables.
  const std::function<void()>& m_failPoint;
};

// Index definitions without index objects: enough for the table data's own
// bookkeeping (constraints, temporary indexes, refreshes).
class FakeIndexManager : public TVSXBaseIndexManager {
 public:
  using TVSXBaseIndexManager::TVSXBaseIndexManager;

  // Stores a copy of the definition and returns its new object ID; no keys are built and the
  // cursor is not used. While failAdd is set the call throws before the list changes, and it goes
  // on failing until a test clears the flag.
  std::int32_t AddIndex(TVSXCursor*, const TVSXIndexDef& indexDef) override {
    if (failAdd) throw EVSXException(20999, "index build failed");
    auto def = std::make_unique<TVSXIndexDef>();
    def->Assign(indexDef);
    // Set after Assign, so the copy carries the table's next ID whatever the source definition
    // held.
    def->SetObjectID(TableData().GetNextObjectID());
    return IndexDefs().Add(std::move(def)).ObjectID();
  }
  // The call is recorded even when no index has this ID; in that case the list of definitions
  // stays as it is.
  void DropIndex(std::int32_t sessionID, std::int32_t indexID) override {
    dropped.push_back({sessionID, indexID});
    const std::int32_t at = IndexDefs().IndexOfObjectID(indexID);
    if (at != -1) IndexDefs().Delete(at);
  }
  void EmptyAllIndexes(std::int32_t sessionID) override { emptied.push_back(sessionID); }
  // Returns the index that FindIndexOnFields reports for these columns, or defines a temporary one
  // owned by the cursor's session. The created flag tells the caller which of the two happened.
  std::int32_t FindOrCreateIndex(TVSXCursor& cursor, std::span<const std::string> fieldNames,
                                 std::span<const std::string> directions, std::span<const std::string> caseOptions,
                                 bool& created) override {
    const std::int32_t found = FindIndexOnFields(fieldNames, directions, caseOptions, cursor.SessionID(),
                                                 TableData().FieldManager()->FieldDefs());
    created = found == -1;
    if (!created) return found;
    TVSXIndexDef def;
    def.SetName(MakeUniqueName("TEMPORARY_INDEX_"));
    def.SetTemporary(true);
    def.SetOwnerSessionID(cursor.SessionID());
    def.SetColumnsFromLists(fieldNames, directions, caseOptions);
    // Stamped with the table's present state, so RefreshTemporaryIndexes takes the new index as
    // current until the change stamp moves.
    def.SetChangeCount(TableData().RecordManager()->ChangeStamp());
    return AddIndex(&cursor, def);
  }
  // A temporary index whose stamp differs from the table's counts as out of date. Rebuilding here
  // means taking over the new stamp, so a second call without a row change in between reports
  // rebuilt as false.
  void RefreshTemporaryIndexes(TVSXCursor&, bool& rebuilt) override {
    rebuilt = false;
    const std::int64_t stamp = TableData().RecordManager()->ChangeStamp();
    for (std::int32_t i = 0; i < IndexDefs().GetCount(); ++i) {
      TVSXIndexDef& def = IndexDefs().GetIndexDef(i);
      if (!def.Temporary() || def.ChangeCount() == stamp) continue;
      def.SetChangeCount(stamp);
      ++rebuilds;
      rebuilt = true;
    }
  }

  // Switches and logs for the tests. The rebuild count and the two lists grow for the lifetime of
  // the manager and are not reset here; dropped holds pairs of session ID and index ID.
  bool failAdd = false;
  int rebuilds = 0;
  std::vector<std::pair<std::int32_t, std::int32_t>> dropped;
  std::vector<std::int32_t> emptied;
};

class FakeDatabaseData;

// Connects cursors with the record manager: it copies a cursor's position in and out, runs row
// changes inside a TVSXTableOperation, and commits them for the cursor's session.
class FakeTableData : public TVSXTableData {
 public:
  FakeTableData(TVSXDatabaseData& database, const std::function<void()>& failPoint)
      : TVSXTableData(database), m_failPoint(failPoint) {}

  // Throws until CreateRecordManager has run, which CreateTable does as its last step. The cast
  // relies on that method putting a FakeRecordManager here.
  FakeRecordManager& Records() const {
    if (!m_recordManager) throw std::logic_error("FakeTableData: no record manager");
    return static_cast<FakeRecordManager&>(*m_recordManager);
  }
  FakeIndexManager& FakeIndexes() const { return static_cast<FakeIndexManager&>(*m_indexManager); }

  // Needs the field definitions for the record size and the directory page number, so it can run
  // only after CreateTable has set both.
  void CreateRecordManager() override {
    m_recordManager =
        std::make_unique<FakeRecordManager>(*PageManager(), GetRecordBufferSize(), m_directoryPage, m_failPoint);
  }

  void CreateTable(TVSXCursor& cursor, TVSXFieldDefs& fieldDefs, TVSXIndexDefs& indexDefs,
                   TVSXConstraintDefs& constraintDefs) override {
    TVSXTableLock lock(*this);
    SetTableName(cursor.TableName);
    TempStorageMode = cursor.TempStorageMode;
    m_fieldManager = std::make_unique<TVSXBaseFieldManager>(*this);
    m_indexManager = std::make_unique<FakeIndexManager>(*this);
    m_constraintManager = std::make_unique<TVSXBaseConstraintManager>(*this);
    SetFieldDefs(fieldDefs);
    GetRecordBufferSize();  // no fields: refused before anything is stored
    SetIndexDefs(indexDefs);
    SetConstraintDefs(constraintDefs);
    TVSXPageManager& pages = *PageManager();
    // An all-zero page already reads as a valid directory: no rows, no changes, no row pages. If
    // adding or applying it fails, the engine session's changes are dropped and the error goes on
    // to the caller.
    try {
      TVSXPagePin pin(pages, pages.AddPage(kEngineSession, 10));
      std::memset(pin.Page().ChangeData(), 0, static_cast<std::size_t>(pin.Page().GetDataSize()));
      m_directoryPage = pin.Page().PageNo();
      // Ends the pin before the changes are applied instead of at the end of the block.
      pin.Release();
      pages.ApplyChanges(kEngineSession);
    } catch (...) {
      pages.DiscardChanges(kEngineSession);
      throw;
    }
    CreateRecordManager();
  }

  // Frees the object itself, so it must have been allocated with new, as CreateTableData does, and
  // the caller must not use it afterwards. When open cursors are ignored and some are still
  // attached, the object stays alive for them.
  void DeleteTable(TVSXCursor* cursor, bool ignoreOpenCursors) override {
    TVSXTableData::DeleteTable(cursor, ignoreOpenCursors);
    if (ignoreOpenCursors && !Cursors().empty()) return;
    delete this;  // its destructor takes it out of the table list
  }

  // One bit for each slot of the pages from 0 up to the highest one listed. With pages 4 and 9 and
  // 20 slots per page that is (9 + 1) * 20 = 200 bits; a table without row pages gives 1, not 0.
  std::int64_t GetBitmapSize(std::int32_t session) override {
    const FakeRecordManager::Directory dir = Records().ReadDirectory(session);
    if (dir.Pages.empty()) return 1;
    return std::int64_t{*std::max_element(dir.Pages.begin(), dir.Pages.end()) + 1} * Records().SlotsPerPage();
  }
  // The reverse of BitNoToRecordID. With 20 slots per page, row {9,3} is bit 9 * 20 + 3 = 183, and
  // 183 / 20 = 9 with remainder 3 leads back to it. Bits ascend in physical order.
  std::int64_t RecordIDToBitNo(const TVSXRecordID& id) const override {
    return std::int64_t{id.PageNo} * Records().SlotsPerPage() + id.SlotNo;
  }
  void BitNoToRecordID(TVSXRecordID& id, std::int64_t bitNo) const override {
    id.PageNo = static_cast<std::int32_t>(bitNo / Records().SlotsPerPage());
    id.SlotNo = static_cast<std::uint16_t>(bitNo % Records().SlotsPerPage());
  }

  std::uint8_t GetRecord(TVSXCursor& cursor, std::uint8_t getMode) override {
    TVSXTableLock lock(*this);
    // Refused with an exception, because the record manager would ignore the restriction and
    // return rows that the cursor must not show.
    if (cursor.HasRestrictions() || cursor.HasActiveIndex())
      throw std::logic_error("FakeTableData: navigates unrestricted cursors in physical order only");
    // An empty table answers grrEndReached for all modes, prior and current included, and leaves
    // the cursor untouched.
    if (Records().RecordCount() == 0) return grrEndReached;
    TVSXNavigationInfo nav{getMode, -1, cursor.CurrentPosition, cursor.CurrentRecord, cursor.Bof, cursor.Eof};
    Records().GetRecord(cursor.SessionID(), nav);
    cursor.CurrentPosition = nav.RecordID;
    cursor.Bof = nav.Bof;
    cursor.Eof = nav.Eof;
    return nav.Result;
  }
  bool Locate(TVSXCursor&, TVSXAbstractExpression*) override { Unsupported(); }
  bool FindKey(TVSXCursor&, std::uint8_t) override { Unsupported(); }
  void StoreBLOBStream(TVSXCursor&, std::int32_t, TVSXStream&) override { Unsupported(); }
  std::unique_ptr<TVSXStream> OpenBLOB(TVSXCursor&, bool, std::int32_t, std::uint8_t) override { Unsupported(); }
  void ReadBLOB(TVSXCursor&, std::int32_t, EngineBuffer&, TVSXBlobHeader&, const std::byte*) override {
    Unsupported();
  }
  void WriteBLOB(TVSXCursor&, std::int32_t, const std::byte*, const TVSXBlobHeader&, std::byte*) override {
    Unsupported();
  }
  void FreeBLOB(TVSXCursor&, std::int32_t, EngineBuffer&, std::byte*) override { Unsupported(); }

  // Complete and the commit are reached only after both the row and the directory are written. A
  // false return or an exception leaves the operation without Complete and the cursor where it
  // was.
  bool InsertRecord(TVSXCursor& cursor) override {
    TVSXTableOperation operation(*this, cursor.SessionID());
    TVSXRecordID id;
    if (!Records().InsertRecord(cursor.SessionID(), cursor.CurrentRecord, id)) return false;
    cursor.CurrentPosition = id;
    cursor.Bof = false;
    cursor.Eof = false;
    operation.Complete();
    CommitForCursor(cursor);
    return true;
  }
  bool UpdateRecord(TVSXCursor& cursor) override {
    TVSXTableOperation operation(*this, cursor.SessionID());
    if (!Records().UpdateRecord(cursor.SessionID(), cursor.CurrentRecord, cursor.CurrentPosition)) return false;
    operation.Complete();
    CommitForCursor(cursor);
    return true;
  }
  // The cursor moves to the next row, else the prior one, else BOF.
  bool DeleteRecord(TVSXCursor& cursor) override {
    TVSXTableOperation operation(*this, cursor.SessionID());
    const std::int32_t session = cursor.SessionID();
    // The neighbour is found before the row goes, with a null buffer since only its position is
    // needed. Of rows 1, 2, 3, deleting 2 moves to 3, and deleting 3 moves to 2.
    TVSXNavigationInfo nav{grmNext, -1, cursor.CurrentPosition, nullptr, false, false};
    Records().GetRecord(session, nav);
    if (nav.Result != grrRecordRead) {
      nav = TVSXNavigationInfo{grmPrior, -1, cursor.CurrentPosition, nullptr, false, false};
      Records().GetRecord(session, nav);
    }
    // Tested before the cursor is changed, so a failed delete keeps its position and flags.
    if (!Records().DeleteRecord(session, cursor.CurrentPosition)) return false;
    if (nav.Result == grrRecordRead) {
      cursor.CurrentPosition = nav.RecordID;
      cursor.Bof = false;
    } else {
      // The last row is gone: the cursor stands at BOF, and CurrentPosition still holds the
      // deleted row's ID.
      cursor.Bof = true;
    }
    cursor.Eof = false;
    operation.Complete();
    CommitForCursor(cursor);
    return true;
  }

  // A number above the count goes to the last row: 10 with 3 rows becomes 3. A number below 1
  // clears the flags but leaves the position, since SetPhysicalRecNo ignores it.
  void SetRecNo(TVSXCursor& cursor, std::int64_t recNo) override {
    TVSXTableLock lock(*this);
    const std::int64_t count = GetCursorRecordCount(cursor);
    if (count == 0) return;
    cursor.Bof = false;
    cursor.Eof = false;
    SetPhysicalRecNo(cursor, std::min(recNo, count));
  }
  // -1 at BOF, at EOF and for an empty cursor; also when the cursor's row is no longer live, which
  // GetPhysicalRecNo reports the same way.
  std::int64_t GetRecNo(TVSXCursor& cursor) override {
    TVSXTableLock lock(*this);
    if (cursor.Bof || cursor.Eof || GetCursorRecordCount(cursor) == 0) return -1;
    return GetPhysicalRecNo(cursor);
  }
  void SetPhysicalRecNo(TVSXCursor& cursor, std::int64_t recNo) override {
    const std::vector<TVSXRecordID> rows = Records().LiveRows(cursor.SessionID());
    if (recNo >= 1 && recNo <= static_cast<std::int64_t>(rows.size()))
      cursor.CurrentPosition = rows[static_cast<std::size_t>(recNo - 1)];
  }
  std::int64_t GetPhysicalRecNo(TVSXCursor& cursor) override {
    return Records().GetApproxRecNo(cursor.SessionID(), cursor.CurrentPosition);
  }
  std::int64_t GetPhysicalRecordCount(TVSXCursor&) override { return Records().RecordCount(); }

  // The counters are reloaded from the session's version of the directory before the base class
  // refreshes. The check covers a table whose record manager has not been created yet.
  void RefreshSession(std::int32_t sessionID) override {
    if (m_recordManager) Records().LoadFromDirectory(sessionID);
    TVSXTableData::RefreshSession(sessionID);
  }

  // Only the dataset's record filter is a restriction this kind counts.
  void RefreshRecordBitmap(TVSXCursor& cursor) override {
    TVSXRecordBitmap& bitmap = *cursor.RecordBitmap;
    // A complete bitmap that is still current is kept, so bitmapBuilds rises only for real builds
    // and lets a test tell reuse from rebuilding.
    if (bitmap.Complete && !bitmap.IsStale()) return;
    // Other restrictions raise an error, since counting by the record filter alone would give a
    // wrong bitmap for them.
    if (cursor.Filter || cursor.SQLFilter || cursor.IsRangeSet() || cursor.HasIndexFieldNames()) Unsupported();
    ++bitmapBuilds;
    bitmap.Clear();
    bitmap.IndexMode = false;
    bitmap.Stamp = Records().ChangeStamp();
    bitmap.SetSize(GetBitmapSize(cursor.SessionID()));
    std::vector<std::byte> row(static_cast<std::size_t>(cursor.RecordBufferSize));
    for (const TVSXRecordID& id : Records().LiveRows(cursor.SessionID())) {
      TVSXNavigationInfo nav{grmCurrent, -1, id, row.data(), false, false};
      Records().GetRecord(cursor.SessionID(), nav);
      // The filter callback receives a whole cursor buffer, so the row's ID goes to the place
      // where the cursor keeps it; the record manager fills in just the record part.
      id.Store(std::span<std::byte, TVSXRecordID::kSize>(row.data() + cursor.RecordPositionOffset, TVSXRecordID::kSize));
      // Without a filter callback all live rows are included.
      if (!cursor.OnFilterRecord || cursor.OnFilterRecord(row.data())) bitmap.Include(id);
    }
    bitmap.Complete = true;
  }

  int bitmapBuilds = 0;

 private:
  // Being [[noreturn]], it lets the overrides that return a value consist of this call alone, with
  // no return statement.
  [[noreturn]] static void Unsupported() { throw std::logic_error("FakeTableData: not offered by the fake kind"); }
  // Tells CommitChanges whether the cursor's session is inside a transaction; a cursor without a
  // session counts as outside one.
  void CommitForCursor(TVSXCursor& cursor) {
    CommitChanges(cursor.SessionID(), cursor.Session && cursor.Session->InTransaction);
  }

  const std::function<void()>& m_failPoint;
  std::int32_t m_directoryPage = -1;
};

// Owns the page store, the object ID counter and the failure switch that its tables share. The
// fail point captures this, so the object must stay at one address; FakeTableKind holds it by
// pointer.
class FakeDatabaseData : public TVSXDatabaseData {
 public:
  FakeDatabaseData() {
    SetPageManager(std::make_unique<testing::FakePageManager>(kFakePageSize));
    failPoint = [this] {
      if (!failNext) return;
      // Cleared before the throw, so one setting gives one failure and the operation after it goes
      // through.
      failNext = false;
      throw EVSXException(10469, "write failed");
    };
  }

  // The table is named before it joins the list, and the database lock is held over both steps.
  TVSXTableData& CreateTableData(TVSXCursor& cursor) override {
    TVSXDatabaseLock lock(*this);
    auto table = std::make_unique<FakeTableData>(*this, failPoint);
    table->SetTableName(cursor.TableName);
    return AddTableData(std::move(table));
  }
  // IDs start at 1 and are not reused, whichever table asks.
  std::int32_t GetNextObjectID() override { return ++m_lastObjectID; }

  testing::FakePageManager& Pages() const { return static_cast<testing::FakePageManager&>(*PageManager()); }

  // Called between a row's write and its directory's in every row operation;
  // throws once after failNext is set.
  std::function<void()> failPoint;
  bool failNext = false;

 private:
  std::int32_t m_lastObjectID = 0;
};

// Creates the cursor's table with one field, ID INTEGER.
inline void CreateIdTable(TVSXCursor& cursor) {
  TVSXFieldDefs fields;
  TVSXFieldDef& id = fields.AddCreated();
  id.SetName("ID");
  id.SetDataType(atInteger, 0);
  TVSXIndexDefs indexes;
  TVSXConstraintDefs constraints;
  cursor.CreateTable(fields, indexes, constraints);
}

// The fake kind as the contract tests take a table kind
// (table_kind_contract.h).
class FakeTableKind {
 public:
  static constexpr bool kTransactionsUndoRows = true;

  FakeTableKind() : m_database(std::make_unique<FakeDatabaseData>()), m_session(*m_database) {
    m_session.SetConnected(true);
  }

  TVSXDatabaseData& Database() { return *m_database; }
  TVSXBaseSession& Session() { return m_session; }
  std::unique_ptr<TVSXCursor> NewCursor(std::string_view tableName) {
    return std::make_unique<contract::ContractCursor>(m_session, tableName);
  }
  // The next row operation of any table fails after writing its row.
  void FailInsideNextRowOperation() { m_database->failNext = true; }

  FakeDatabaseData& Fake() { return *m_database; }

 private:
  // Declared before the session, which is constructed from it: members are destroyed in reverse
  // order, so the session goes while its database still exists.
  std::unique_ptr<FakeDatabaseData> m_database;
  contract::ContractSession m_session;
};

}  // namespace vsx::fakes
