// Row changes of a disk table (each all or nothing through its table
// operation) and its BLOB values.
#include <cstring>
#include <optional>
#include <stdexcept>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/disk/disk_database_data.h"
#include "engine/storage/disk/disk_table_data.h"
#include "engine/storage/table/base_session.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/constraint_manager.h"
#include "engine/storage/table/cursor_buffer_swap.h"
#include "engine/storage/table/record_bitmap.h"
#include "engine/storage/table/table_operation.h"

namespace vsx {
namespace {

TVSXDiskRowStepHook& RowStepHook() {
  static TVSXDiskRowStepHook hook;
  return hook;
}

void RowStep() {
  if (RowStepHook()) RowStepHook()();
}

// The cursor's position as it was, unless the change went through.
class TPositionKeeper {
 public:
  explicit TPositionKeeper(TVSXCursor& cursor)
      : m_cursor(cursor), m_position(cursor.CurrentPosition), m_bof(cursor.Bof), m_eof(cursor.Eof) {}
  ~TPositionKeeper() {
    if (m_kept) return;
    m_cursor.CurrentPosition = m_position;
    m_cursor.Bof = m_bof;
    m_cursor.Eof = m_eof;
  }
  void Keep() noexcept { m_kept = true; }
  TPositionKeeper(const TPositionKeeper&) = delete;
  TPositionKeeper& operator=(const TPositionKeeper&) = delete;

 private:
  TVSXCursor& m_cursor;
  TVSXRecordID m_position;
  bool m_bof;
  bool m_eof;
  bool m_kept = false;
};

// Lets go whatever BLOB cache entries a stored row read for a change holds,
// after the change's operation has ended either way.
class TStoredRowRelease {
 public:
  TStoredRowRelease(TVSXDiskTableData& table, std::byte* row) : m_table(table), m_row(row) {}
  ~TStoredRowRelease() {
    try {
      m_table.DiscardRecordBLOBs(m_row);
    } catch (...) {
    }
  }
  TStoredRowRelease(const TStoredRowRelease&) = delete;
  TStoredRowRelease& operator=(const TStoredRowRelease&) = delete;

 private:
  TVSXDiskTableData& m_table;
  std::byte* m_row;
};

std::int64_t ScratchSize(const TVSXCursor& cursor, const TVSXBaseRecordManager& records) {
  return std::max<std::int64_t>(cursor.RecordBufferSize, records.RecordBufferSize());
}

}  // namespace

class TVSXDiskTableData::TLockedPages {
 public:
  TLockedPages(TVSXDiskTableData& table, std::int32_t sessionID)
      : m_table(table), m_sessionID(sessionID), m_pushed(table.PushLockedTable(sessionID)) {}
  ~TLockedPages() {
    if (m_pushed) m_table.PopLockedTable(m_sessionID);
  }
  TLockedPages(const TLockedPages&) = delete;
  TLockedPages& operator=(const TLockedPages&) = delete;

 private:
  TVSXDiskTableData& m_table;
  std::int32_t m_sessionID;
  bool m_pushed;
};

void TVSXDiskTableData::SetRowStepHook(TVSXDiskRowStepHook hook) {
  RowStepHook() = std::move(hook);
}

void TVSXDiskTableData::CommitRowChange(TVSXCursor& cursor) {
  // A statement's implicit transaction commits or rolls back all its rows
  // at once, as a session transaction does.
  const bool inTransaction = (cursor.Session && cursor.Session->InTransaction) || cursor.ImplicitTransaction;
  try {
    CommitChanges(cursor.SessionID(), inTransaction);
  } catch (...) {
    // A row change that could not be written is no change: the session's
    // pages go, and the operation still open puts the rest back (BLOB
    // references and cache entries in the cursor's buffer, the counters).
    if (!inTransaction) {
      try {
        RollbackChanges(cursor.SessionID(), false);
      } catch (...) {
      }
    }
    throw;
  }
}

void TVSXDiskTableData::RefreshForChange(TVSXCursor& cursor, bool reloadCounters) {
  if (!MultiUser()) return;
  // The counters this session wrote with its last change still hold while
  // its lock has kept every other writer out.
  if (reloadCounters && !CountersHeldCurrent(cursor.SessionID())) LoadMostUpdated(cursor.SessionID());
  bool rebuilt = false;
  Indexes().RefreshTemporaryIndexes(cursor, rebuilt);
}

bool TVSXDiskTableData::PushLockedTable(std::int32_t sessionID) {
  if (!MultiUser()) return false;
  TVSXDiskTablePagesCacheManager& cache = DiskPages().TablePagesCache();
  const TVSXDTPCTableInfo& held = cache.TableInfo(sessionID, this);
  if (held.LockCount1 + held.LockCount4 <= 0 || !held.StampValid) return false;
  cache.PushTable(sessionID, this);
  return true;
}

void TVSXDiskTableData::PopLockedTable(std::int32_t sessionID) noexcept {
  try {
    DiskPages().TablePagesCache().PopTable(sessionID, this);
  } catch (...) {
    // Only a session number below the range throws: nothing was pushed.
  }
}

void TVSXDiskTableData::NoteRowInBitmap(TVSXCursor& cursor, const TVSXRecordID& recordID, bool present) {
  TVSXRecordBitmap* bitmap = cursor.RecordBitmap.get();
  if (!bitmap || !bitmap->Complete) return;
  // Whether a row passes a restricted cursor is the table search's to say:
  // such a bitmap is built again. Without restrictions every row passes.
  if (bitmap->IndexMode || (present && cursor.HasRestrictions())) {
    bitmap->Complete = false;
    return;
  }
  if (present) {
    if (RecordIDToBitNo(recordID) >= bitmap->Size()) bitmap->SetSize(GetBitmapSize(cursor.SessionID()));
    bitmap->Include(recordID);
  } else {
    bitmap->Exclude(recordID);
  }
}

void TVSXDiskTableData::CheckUniqueKeys(TVSXCursor& cursor, const std::byte* storedRow) {
  const TVSXIndexDefs& defs = Indexes().IndexDefs();
  for (std::int32_t i = 0; i < defs.GetCount(); ++i) {
    const TVSXIndexDef& def = defs.GetIndexDef(i);
    if (!def.Unique() && !def.Primary()) continue;
    TVSXIndex& index = Indexes().GetIndex(def.ObjectID());
    if (index.KeyIsFreeForUpdate(cursor.SessionID(), storedRow, cursor.CurrentRecord)) continue;
    if (def.Primary())
      throw EVSXException::CreateFmt(30319, "Primary Key constraint '%s' violated. Duplicate found.", {def.Name()});
    throw EVSXException::CreateFmt(30320, "Constraint unique '%s' violated. Duplicate found.", {def.Name()});
  }
}

bool TVSXDiskTableData::InsertRecord(TVSXCursor& cursor) {
  TVSXTableLock lock(*this);
  if (!m_recordManager) throw EVSXException(20135, "Nil pointer occured");
  if (!cursor.CurrentRecord) throw EVSXException(20136, "Nil pointer occured");
  const std::int32_t sessionID = cursor.SessionID();
  std::int32_t refusedIndexID = -1;
  {
    TPositionKeeper position(cursor);
    TVSXTableOperation operation(*this, sessionID);
    RefreshForChange(cursor, false);
    // The serial holds for the whole row operation (its locks stay as they
    // are): the counters' note below takes it. 0: writers not kept out.
    const std::uint64_t writerSerial = WriterExclusionSerial(sessionID);
    m_blobManager->SaveRowBlobs(sessionID, cursor.CurrentRecord, &operation);
    TVSXRecordID recordID;
    if (!Records().InsertRecord(sessionID, cursor.CurrentRecord, recordID)) return false;
    RowStep();
    cursor.CurrentPosition = recordID;
    // The unique keys are checked here, under the lock and inside the row's
    // operation, as each index takes the row: no duplicate can reach a
    // unique or primary index whatever happened since the cursor's check.
    refusedIndexID = Indexes().InsertIntoIndexesIfKeysFree(cursor);
    if (refusedIndexID == -1) {
      // A read above (a temporary index rebuilt for another process's rows)
      // reloads the counters from the file: the row's own value must not be
      // stored as unused.
      Fields().KeepAutoincValuesOf(cursor.CurrentRecord);
      SaveMostUpdated(sessionID, writerSerial);
      CommitRowChange(cursor);
      operation.Complete();
      position.Keep();
      cursor.Bof = false;
      cursor.Eof = false;
      NoteRowInBitmap(cursor, recordID, true);
      return true;
    }
  }
  // The row and its entries are gone again: the constraints, asked in
  // their order, name the same violation as a check before the insert.
  Constraints().RaiseDuplicateKey(sessionID, cursor.CurrentRecord, refusedIndexID);
}

bool TVSXDiskTableData::UpdateRecord(TVSXCursor& cursor) {
  TVSXTableLock lock(*this);
  if (!m_recordManager) throw EVSXException(20138, "Nil pointer occured");
  if (!cursor.CurrentRecord) throw EVSXException(20139, "Nil pointer occured");
  const std::int32_t sessionID = cursor.SessionID();
  TVSXTableOperation operation(*this, sessionID);
  RefreshForChange(cursor, true);
  const TLockedPages lockedPages(*this, sessionID);
  // The index entries were made from the row as stored, whatever the
  // cursor's old record holds; no row there: nothing to update.
  EngineBuffer stored(ScratchSize(cursor, Records()), true);
  TVSXNavigationInfo current{grmCurrent, -1, cursor.CurrentPosition, stored.data(), false, false};
  Records().GetRecord(sessionID, current);
  if (current.Result != grrRecordRead) return false;
  {
    TVSXCursorBufferSwap oldRecord(cursor.OldRecord, stored.data());
    CheckUniqueKeys(cursor, stored.data());
    Indexes().UpdateIndexes(cursor, true);
    m_blobManager->SaveRowBlobs(sessionID, cursor.CurrentRecord, &operation);
    if (!Records().UpdateRecord(sessionID, cursor.CurrentRecord, cursor.CurrentPosition)) return false;
    RowStep();
    Indexes().UpdateIndexes(cursor, false);
  }
  SaveMostUpdated(sessionID);
  CommitRowChange(cursor);
  operation.Complete();
  NoteRowInBitmap(cursor, cursor.CurrentPosition, true);
  return true;
}

bool TVSXDiskTableData::DeleteRecord(TVSXCursor& cursor) {
  TVSXTableLock lock(*this);
  if (!m_recordManager) throw EVSXException(20137, "Nil pointer occured");
  const std::int32_t sessionID = cursor.SessionID();
  // Both outlive the operation, whose undo may write into the stored row.
  EngineBuffer scratch(ScratchSize(cursor, Records()), true);
  EngineBuffer stored(ScratchSize(cursor, Records()), true);
  TStoredRowRelease storedRelease(*this, stored.data());
  TVSXTableOperation operation(*this, sessionID);
  RefreshForChange(cursor, true);
  const TLockedPages lockedPages(*this, sessionID);
  const TVSXRecordID deleted = cursor.CurrentPosition;

  // Where the cursor goes afterwards: the next row, else the prior one,
  // else BOF; found before the row goes, with the cursor's buffer kept.
  TVSXRecordID after;
  bool found = false;
  if (cursor.PlacedRun == 0) {
    TPositionKeeper position(cursor);
    TVSXCursorBufferSwap record(cursor.CurrentRecord, scratch.data());
    cursor.Bof = false;
    cursor.Eof = false;
    found = GetRecord(cursor, grmNext) == grrRecordRead;
    if (!found) {
      cursor.CurrentPosition = deleted;
      cursor.Bof = false;
      cursor.Eof = false;
      found = GetRecord(cursor, grmPrior) == grrRecordRead;
    }
    if (found) after = cursor.CurrentPosition;
  }

  // The row's BLOB values and index entries go by the row as stored: the
  // cursor's buffer may hold another row's references by now.
  TVSXNavigationInfo current{grmCurrent, -1, deleted, stored.data(), false, false};
  Records().GetRecord(sessionID, current);
  if (current.Result != grrRecordRead) return false;
  if (cursor.CurrentRecord) ReleaseRecordBLOBs(cursor.CurrentRecord);
  m_blobManager->DeleteRowBlobs(sessionID, stored.data(), &operation);
  {
    // The entries go by the row just read; BLOB values left its key columns
    // as they were (no index holds a BLOB).
    TVSXCursorBufferSwap record(cursor.CurrentRecord, stored.data());
    Indexes().DeleteStoredRowFromIndexes(cursor);
  }
  TVSXRecordBitmap* bitmap = cursor.RecordBitmap.get();
  const bool bitmapCurrent = bitmap && bitmap->Complete && !bitmap->IsStale();
  if (!Records().DeleteRecord(sessionID, deleted)) return false;
  RowStep();
  SaveMostUpdated(sessionID);
  CommitRowChange(cursor);
  operation.Complete();

  NoteRowInBitmap(cursor, deleted, false);
  // Kept up to date by hand, the bitmap stays current.
  if (bitmapCurrent && bitmap->Complete && !cursor.HasIndexFieldNames()) bitmap->Stamp = Records().ChangeStamp();
  if (found) {
    cursor.CurrentPosition = after;
    cursor.Bof = false;
  } else {
    cursor.Bof = true;
  }
  cursor.Eof = false;
  return true;
}

// ---- BLOB values ----

void TVSXDiskTableData::ReleaseRecordBuffer(std::byte* buffer) {
  TVSXTableLock lock(*this);
  ReleaseRecordBLOBs(buffer);
}

void TVSXDiskTableData::DiscardRecordBLOBs(std::byte* buffer) {
  TVSXTableLock lock(*this);
  if (!m_blobManager || !m_blobManager->HasBlobFields()) return;
  const TVSXFieldDefs& fields = Fields().FieldDefs();
  for (std::int32_t i = 0; i < fields.GetCount(); ++i)
    if (IsBLOBBaseType(fields.GetFieldDef(i).BaseType())) m_blobManager->ReleaseBlob(buffer, i, true);
}

void TVSXDiskTableData::ReleaseBLOB(std::byte* buffer, std::int32_t fieldNo) {
  TVSXTableLock lock(*this);
  if (m_blobManager) m_blobManager->ReleaseBlob(buffer, fieldNo, false);
}

void TVSXDiskTableData::StoreBLOBStream(TVSXCursor& cursor, std::int32_t fieldNo, TVSXStream& stream) {
  TVSXTableLock lock(*this);
  auto* local = dynamic_cast<TVSXLocalBLOBStream*>(&stream);
  if (!local) throw std::invalid_argument("TVSXDiskTableData::StoreBLOBStream: not a BLOB stream of a local cursor");
  if (!m_blobManager) RaisePointerIsNil(20176);
  m_blobManager->StoreStreamInBuffer(cursor.CurrentRecord, fieldNo, *local);
}

std::unique_ptr<TVSXStream> TVSXDiskTableData::OpenBLOB(TVSXCursor& cursor, bool /*isInsert*/, std::int32_t fieldNo,
                                                        std::uint8_t mode) {
  TVSXTableLock lock(*this);
  if (!m_blobManager) RaisePointerIsNil(20176);
  return m_blobManager->OpenBlobStream(cursor.SessionID(), cursor.CurrentRecord, fieldNo, mode, &cursor,
                                       TempStorageMode == 1);
}

void TVSXDiskTableData::ReadBLOB(TVSXCursor& cursor, std::int32_t fieldNo, EngineBuffer& data,
                                 TVSXBlobHeader& header, const std::byte* buffer) {
  TVSXTableLock lock(*this);
  if (!m_blobManager) RaisePointerIsNil(20176);
  const std::byte* cached = nullptr;
  // The cache entry is filed in the buffer; its bytes stay the cache's.
  m_blobManager->ReadBlobToMemory(cursor.SessionID(), const_cast<std::byte*>(buffer), cached, header, fieldNo);
  data = EngineBuffer(header.StoredLength);
  if (header.StoredLength > 0 && cached)
    std::memcpy(data.data(), cached, static_cast<std::size_t>(header.StoredLength));
}

std::unique_ptr<TVSXBlobCacheEntry> TVSXDiskTableData::CopyRowBlob(std::int32_t sessionID, const std::byte* row,
                                                                  std::int32_t fieldNo) {
  TVSXTableLock lock(*this);
  if (!m_blobManager) RaisePointerIsNil(20176);
  return m_blobManager->CopyStoredBlob(sessionID, row, fieldNo);
}

void TVSXDiskTableData::AttachRowBlob(std::byte* row, std::int32_t fieldNo, const TVSXBlobCacheEntry& value) {
  TVSXTableLock lock(*this);
  if (!m_blobManager) RaisePointerIsNil(20176);
  m_blobManager->AttachCopy(row, fieldNo, value);
}

void TVSXDiskTableData::WriteBLOB(TVSXCursor& /*cursor*/, std::int32_t fieldNo, const std::byte* data,
                                  const TVSXBlobHeader& header, std::byte* buffer) {
  TVSXTableLock lock(*this);
  if (!m_blobManager) RaisePointerIsNil(20176);
  m_blobManager->WriteBlobFromMemory(buffer, data, header, fieldNo);
}

void TVSXDiskTableData::FreeBLOB(TVSXCursor& /*cursor*/, std::int32_t fieldNo, EngineBuffer& data,
                                 std::byte* buffer) {
  TVSXTableLock lock(*this);
  if (m_blobManager) m_blobManager->ReleaseBlob(buffer, fieldNo, false);
  data.Reset();
}

std::int64_t TVSXDiskTableData::GetLastAutoincValue(std::int32_t fieldNo, TVSXBaseSession& session) {
  TVSXTableLock lock(*this);
  return Fields().GetLastAutoincValue(session, fieldNo);
}

void TVSXDiskTableData::RefreshSession(std::int32_t sessionID) {
  TVSXTableLock lock(*this);
  if (!IsLoaded()) return;
  m_readCounters = {};
  m_countersHeld = {};
  // Pages went back: an idle load may hold what was taken back; the next
  // open reads the table afresh.
  if (m_idle) {
    FreeManagers();
    return;
  }
  LoadMostUpdated(sessionID);
  if (m_temporaryPages) m_temporaryPages->DiscardChanges(sessionID);
  TVSXTableData::RefreshSession(sessionID);
  if (m_temporaryPages) m_temporaryPages->ApplyChanges(sessionID);
}

}  // namespace vsx
