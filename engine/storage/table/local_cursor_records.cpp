// The local cursor's rows: reading, editing, posting, deleting and
// cancelling, with the locks of multi-user database files and the check
// that nobody changed or deleted the row meanwhile.
#include <cstring>
#include <exception>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/memory_manager.h"
#include "engine/storage/disk/disk_table_access.h"
#include "engine/storage/table/base_session.h"
#include "engine/storage/table/constraint_manager.h"
#include "engine/storage/table/local_cursor.h"
#include "engine/storage/table/local_cursor_p.h"
#include "engine/storage/table/navigation_info.h"
#include "engine/storage/disk/row_read_ahead.h"
#include "engine/storage/table/table_data.h"

namespace vsx {
namespace {

// Moves a local cursor through its rows and edits, posts, deletes and cancels them. On multi-user
// disk tables Edit takes a table lock and a record lock, remembered in m_editTableLock and
// m_editRecord until Post, Cancel or another Edit gives them back. Post and Delete take the write
// lock, compare the row with the stored one and only then write. Refusals such as a busy lock or a
// row changed by others are reported in LastResult, which each operation resets first; other
// failures are thrown once the locks have been given back.
constexpr int kErrNoTable = 10260;

// Puts the caller's bytes back whatever happens in between.
class TBufferRestore {
 public:
  // Copies the bytes at once; the buffer must stay allocated until the destructor writes them
  // back.
  TBufferRestore(std::byte* buffer, std::int32_t size) : m_buffer(buffer), m_copy(size) {
    std::memcpy(m_copy.data(), buffer, static_cast<std::size_t>(size));
    m_size = size;
  }
  ~TBufferRestore() { std::memcpy(m_buffer, m_copy.data(), static_cast<std::size_t>(m_size)); }
  TBufferRestore(const TBufferRestore&) = delete;
  TBufferRestore& operator=(const TBufferRestore&) = delete;
  const std::byte* Copy() const noexcept { return m_copy.data(); }

 private:
  std::byte* m_buffer;
  EngineBuffer m_copy;
  std::int32_t m_size = 0;
};

// Keeps the first of several failures of a clean-up, running all its steps.
class TFirstFailure {
 public:
  // Swallows the step's exception, so the caller must finish with Rethrow or the failure is lost.
  template <class Step>
  void Run(Step&& step) {
    try {
      step();
    } catch (...) {
      if (!m_failure) m_failure = std::current_exception();
    }
  }
  void Rethrow() const {
    if (m_failure) std::rethrow_exception(m_failure);
  }

 private:
  std::exception_ptr m_failure;
};

}  // namespace

// The row buffer carries its own position. Post and Delete use this one, so they act on the row
// the buffer shows even if CurrentPosition has moved on.
TVSXRecordID TVSXLocalCursor::PositionInBuffer() const {
  return TVSXRecordID::Load(
      std::span<const std::byte, kPositionSize>(CurrentRecord + RecordPositionOffset, kPositionSize));
}

// Reads the row at the current position over CurrentRecord and puts the cursor's position back on
// every way out. The old bytes are lost unless the caller saved them, as CompareWithStoredRow
// does.
std::uint8_t TVSXLocalCursor::ReadRowAgain() {
  std::byte* saved = SavePosition();
  struct TPositionBack {
    TVSXLocalCursor& Cursor;
    std::byte*& Saved;
    ~TPositionBack() {
      Cursor.RestorePosition(Saved);
      FreePosition(Saved);
    }
  } back{*this, saved};
  Bof = false;
  Eof = false;
  return m_tableData->GetRecord(*this, grmCurrent);
}

// Returns -1 if the stored row cannot be read, 0 if it equals the expected one and 1 if it
// differs. Null for expected means the buffer as it was on entry. The buffer has its old content
// again on return.
int TVSXLocalCursor::CompareWithStoredRow(const std::byte* expected) {
  if (!CurrentRecord) RaiseNilPointer(kErrNoTable);
  TBufferRestore restore(CurrentRecord, RecordBufferSize);
  if (ReadRowAgain() != grrRecordRead) return -1;
  // Field by field: a loaded BLOB's cache handle is no part of the row.
  const std::byte* against = expected ? expected : restore.Copy();
  return RecordsEqual(*TableFieldDefs, CurrentRecord, against) ? 0 : 1;
}

// Locks the table first, then the record. On false nothing stays locked and LastResult says which
// of the two was refused.
bool TVSXLocalCursor::TakeEditLocks() {
  const TVSXTableLockType kind = EditKind();
  if (!m_disk->LockTable(SessionID(), kind, LockWaits.EditTableAttempts, LockWaits.EditTableDelay, true)) {
    LastResult = kCursorTableLocked;
    return false;
  }
  // Noted before the record lock is tried, so that GiveBackEditLocks can undo it if that fails.
  m_editTableLock = kind;
  bool locked = false;
  try {
    locked = m_disk->LockRecord(SessionID(), CurrentPosition, LockWaits.RecordAttempts, LockWaits.RecordDelay);
  } catch (...) {
    GiveBackEditLocks();
    throw;
  }
  if (!locked) {
    GiveBackEditLocks();
    LastResult = kCursorRecordLocked;
    return false;
  }
  m_editRecord = CurrentPosition;
  return true;
}

// Can be called with no locks held. The members are cleared before unlocking, so a failing unlock
// is not tried again by the next call.
void TVSXLocalCursor::GiveBackEditLocks() {
  const std::optional<TVSXRecordID> record = m_editRecord;
  const std::optional<TVSXTableLockType> tableLock = m_editTableLock;
  m_editRecord.reset();
  m_editTableLock.reset();
  if (!m_disk) return;
  TFirstFailure failures;
  // The record goes before the table, the reverse of taking them; a failure here does not keep the
  // table lock.
  if (record) failures.Run([&] { m_disk->UnlockRecord(SessionID(), *record); });
  // A transaction's lock stays until its commit or rollback.
  if (tableLock == kTableLockEdit) failures.Run([&] { m_disk->UnlockTable(SessionID(), kTableLockEdit, false); });
  failures.Rethrow();
}

// Asks once per round and sleeps with the database lock released, so other threads of the process
// can finish and free the table. Others may change data during the pause, so callers must do this
// before they look at the stored row.
bool TVSXLocalCursor::TakeWriteLockRetrying(TDatabaseHold& hold, std::int32_t tries, std::int32_t sleepMs) {
  const TVSXTableLockType kind = WriteKind();
  for (std::int32_t attempt = 0; attempt < tries; ++attempt) {
    if (m_disk->LockTable(SessionID(), kind, 1, 0, true)) return true;
    // No sleep after the last try: 3 tries at 100 ms wait 200 ms at most.
    if (attempt + 1 < tries) hold.SleepUnlocked(LockWaits.Sleep, sleepMs);
  }
  return false;
}

void TVSXLocalCursor::GiveBackWriteLock() {
  // Inside a transaction the write lock is the transaction's.
  if (WriteKind() == kTableLockWrite) m_disk->UnlockTable(SessionID(), kTableLockWrite, false);
}

// Success leaves the edit locks in place for Post or Cancel. Without a multi-user disk table there
// is nothing to lock or compare.
void TVSXLocalCursor::Edit() {
  if (!m_tableData) RaiseNilPointer(kErrNoTable);
  TDatabaseHold hold(m_tableData->DatabaseData());
  LastResult = kCursorResultOK;
  if (IsTempTable()) {
    LastResult = kCursorUpdateInTemporaryMode;
    return;
  }
  if (!MultiUserDisk()) return;
  // One edit at a time: an edit begun again starts from its own locks.
  GiveBackEditLocks();
  if (!TakeEditLocks()) return;
  // With other writers kept out the stored row cannot have changed, so the comparison is skipped.
  if (WritersKeptOut) return;
  try {
    // Compared only once the record is locked; a change made earlier by someone else shows up
    // here.
    const int stored = CompareWithStoredRow(nullptr);
    if (stored < 0) LastResult = kCursorUpdateDeletedByOther;
    if (stored > 0) LastResult = kCursorUpdateModifiedByOther;
  } catch (...) {
    GiveBackEditLocks();
    throw;
  }
  // A row that is gone or changed cannot be edited, so its locks are not kept.
  if (LastResult != kCursorResultOK) GiveBackEditLocks();
}

// Without a multi-user disk table the row is written directly. Otherwise the write lock comes
// first and is given back whatever PostRecord does.
void TVSXLocalCursor::Post(bool isInsert) {
  if (!m_tableData) RaiseNilPointer(kErrNoTable);
  TDatabaseHold hold(m_tableData->DatabaseData());
  LastResult = kCursorResultOK;
  if (!MultiUserDisk()) {
    PostRecord(isInsert);
    return;
  }
  if (!TakeWriteLockRetrying(hold, LockWaits.PostTableTries, LockWaits.PostTableSleep)) {
    LastResult = kCursorTableLocked;
    return;
  }
  TFirstFailure failures;
  // If this throws, LastResult is normally still kCursorResultOK, so the edit locks below are
  // given back as well.
  failures.Run([&] { PostRecord(isInsert); });
  // A row refused before it was written stays in edit with its locks; every
  // other outcome, "changed" and "deleted" included, ends the edit.
  if (LastResult != kCursorErrorWithText) failures.Run([&] { GiveBackEditLocks(); });
  failures.Run([&] { GiveBackWriteLock(); });
  failures.Rethrow();
}

// Works in a fixed order: counters, autoinc values, constraints, BLOB streams, then the write.
// Needs the locks Post has taken.
void TVSXLocalCursor::PostRecord(bool isInsert) {
  TVSXTableData& table = *m_tableData;
  if (!CurrentRecord) RaiseNilPointer(kErrNoTable);
  try {
    if (isInsert) {
      // The counters are loaded before the autoinc values are drawn from them.
      if (m_disk) m_disk->LoadCountersForInsert(SessionID());
      table.FieldManager()->ApplyAutoincValues(*Session, CurrentRecord);
    }
    if (!IsTempTable()) {
      table.ConstraintManager()->CheckConstraints(SessionID(), CurrentRecord, OldRecord, isInsert, CurrentPosition,
                                                  true);
    }
  } catch (const platform::Exception& e) {
    // A failed check becomes a result with its text instead of an exception; Post keeps the edit
    // locks for this result.
    LastResult = kCursorErrorWithText;
    LastErrorText = e.what();
    return;
  }
  // Closing the writable streams stores their content in the row, so it must come before the
  // write. It comes after the checks, so a refused row keeps its streams open.
  FreeBLOBStreams(true);
  if (isInsert) {
    bool inserted = false;
    try {
      inserted = table.InsertRecord(*this);
    } catch (const EVSXDuplicateKey& e) {
      // The unique keys the check above left to the insert: refused as the
      // check refuses.
      LastResult = kCursorErrorWithText;
      LastErrorText = e.what();
      return;
    }
    if (!inserted) {
      LastResult = kCursorErrorAdding;
      return;
    }
    // Writes the new position into the buffer, where PositionInBuffer looks for it at a later edit
    // or delete.
    CurrentPosition.Store(std::span<std::byte, kPositionSize>(CurrentRecord + RecordPositionOffset, kPositionSize));
    // The flag byte follows the position directly: with an offset of 100 and a size of 8, the
    // position fills bytes 100 to 107 and the flag is byte 108.
    CurrentRecord[RecordPositionOffset + kPositionSize] = std::byte{kBookmarkInserted};
    return;
  }
  CurrentPosition = PositionInBuffer();
  // Without the dataset's old row only a vanished row can be told.
  const int stored = WritersKeptOut ? 0 : CompareWithStoredRow(OldRecord ? OldRecord : CurrentRecord);
  // CurrentRecord passed as the expected row is overwritten by the read itself, so it compares
  // equal to itself and the result can only be -1 or 0.
  if (stored < 0) {
    LastResult = kCursorUpdateDeletedByOther;
  } else if (stored > 0) {
    LastResult = kCursorUpdateModifiedByOther;
  } else {
    LastResult = table.UpdateRecord(*this) ? kCursorResultOK : kCursorErrorUpdating;
  }
}

// Locks the table for writing, then the record, and gives both back in reverse order. No earlier
// Edit is needed.
void TVSXLocalCursor::Delete() {
  if (!m_tableData) RaiseNilPointer(kErrNoTable);
  TDatabaseHold hold(m_tableData->DatabaseData());
  LastResult = kCursorResultOK;
  if (!CurrentRecord) RaiseNilPointer(kErrNoTable);
  if (!MultiUserDisk()) {
    DeleteRecord();
    return;
  }
  if (!TakeWriteLockRetrying(hold, LockWaits.DeleteTableTries, LockWaits.DeleteTableSleep)) {
    LastResult = kCursorTableLocked;
    return;
  }
  // The row the buffer holds is the one locked and deleted.
  const TVSXRecordID record = PositionInBuffer();
  TFirstFailure failures;
  bool locked = false;
  failures.Run([&] { locked = m_disk->LockRecord(SessionID(), record, LockWaits.RecordAttempts, LockWaits.RecordDelay); });
  if (!locked) {
    failures.Run([&] { m_disk->UnlockTable(SessionID(), WriteKind(), false); });
    // Leaves here if LockRecord threw; a plain refusal goes on to kCursorRecordLocked.
    failures.Rethrow();
    LastResult = kCursorRecordLocked;
    return;
  }
  failures.Run([&] { DeleteRecord(); });
  failures.Run([&] { m_disk->UnlockRecord(SessionID(), record); });
  failures.Run([&] { GiveBackWriteLock(); });
  failures.Rethrow();
}

// Deletes only if the stored row still equals the one in the buffer, so nobody deletes a version
// they have not seen.
void TVSXLocalCursor::DeleteRecord() {
  if (IsTempTable()) {
    LastResult = kCursorDeleteInTemporaryMode;
    return;
  }
  CurrentPosition = PositionInBuffer();
  const int stored = WritersKeptOut ? 0 : CompareWithStoredRow(nullptr);
  if (stored < 0) {
    LastResult = kCursorDeleteDeletedByOther;
  } else if (stored > 0) {
    LastResult = kCursorDeleteModifiedByOther;
  } else {
    LastResult = m_tableData->DeleteRecord(*this) ? kCursorResultOK : kCursorErrorDeleting;
  }
}

// Runs every step even if one fails, so the edit locks are given back in any case, and raises the
// first failure at the end.
void TVSXLocalCursor::Cancel(bool wasInsert) {
  if (!m_tableData) RaiseNilPointer(kErrNoTable);
  TDatabaseHold hold(m_tableData->DatabaseData());
  LastResult = kCursorResultOK;
  TFirstFailure failures;
  // Closing stores the streams' content in the row, so it has to come before the row's BLOBs are
  // discarded.
  failures.Run([&] { FreeBLOBStreams(true); });
  if (CurrentRecord) {
    if (m_disk) failures.Run([&] { m_disk->DiscardRecordBLOBs(CurrentRecord); });
    if (wasInsert) failures.Run([&] { m_tableData->ReleaseRecordBLOBs(CurrentRecord); });
  }
  failures.Run([&] { GiveBackEditLocks(); });
  failures.Rethrow();
}

// Sets every null bit and zeroes the rest: with a 2-byte bitmap and a 40-byte record, bytes 0 and
// 1 become 0xFF and 2 to 39 become 0. The buffer must have room for the bitmap even when there are
// no fields.
void TVSXLocalCursor::InitRecord(std::byte* buffer, bool applyDefaults) {
  if (!m_tableData) RaiseNilPointer(kErrNoTable);
  const TVSXFieldDefs& fields = m_tableData->FieldManager()->FieldDefs();
  const std::int32_t bitmapSize = NullBitmapSize(fields.GetCount());
  const std::int32_t recordSize = fields.GetCount() > 0 ? fields.GetMemoryRecordSize() : 0;
  std::memset(buffer, 0xFF, static_cast<std::size_t>(bitmapSize));
  // The test keeps a negative difference from turning into a huge size.
  if (recordSize > bitmapSize) std::memset(buffer + bitmapSize, 0, static_cast<std::size_t>(recordSize - bitmapSize));
  if (applyDefaults && !Temporary) m_tableData->FieldManager()->ApplyDefaults(buffer);
}

// The table data lets go of what belongs to the buffer while its bytes can still be read; the base
// class frees it afterwards.
void TVSXLocalCursor::FreeRecordBuffer(std::byte*& buffer) {
  if (buffer && m_tableData) m_tableData->ReleaseRecordBuffer(buffer);
  TVSXCursor::FreeRecordBuffer(buffer);
}

std::int64_t TVSXLocalCursor::GetRecordCount() {
  if (!m_tableData) RaiseNilPointer(kErrNoTable);
  TDatabaseHold hold(m_tableData->DatabaseData());
  return m_tableData->GetCursorRecordCount(*this);
}

// Gives null where reading ahead is not used: no disk table, reads already held, or reads that
// take no lock. The object is made on first use and kept.
TVSXRowReadAhead* TVSXLocalCursor::ReadAhead() {
  if (!m_disk || m_heldReads || !m_disk->ReadTakesLock(SessionID())) return nullptr;
  if (!m_readAhead) m_readAhead = std::make_unique<TVSXRowReadAhead>();
  return m_readAhead.get();
}

// Serves the next row from those read ahead if it can. Otherwise it reads one under the table lock
// and fills the read-ahead before that lock goes, so one locking can serve several rows.
std::uint8_t TVSXLocalCursor::GetNextRecord(TVSXRowReadAhead& readAhead) {
  std::uint8_t result = grrNoRecord;
  if (readAhead.ServeNext(*this, *m_disk, result)) return result;
  TVSXTableLock lock(*m_tableData);
  TVSXTableReadScope read(*m_tableData, *this, TVSXTableReadSite::GetRecord);
  result = m_tableData->GetRecord(*this, grmNext);
  if (result == grrRecordRead) readAhead.Fill(*this, *m_tableData, *m_disk);
  return result;
}

std::uint8_t TVSXLocalCursor::GetRecord(std::uint8_t getMode) {
  if (!m_tableData) RaiseNilPointer(kErrNoTable);
  TDatabaseHold hold(m_tableData->DatabaseData());
  // Only forward steps use the read-ahead; other modes, and a cursor without one, read through the
  // table data.
  if (getMode == grmNext)
    if (TVSXRowReadAhead* readAhead = ReadAhead()) return GetNextRecord(*readAhead);
  return m_tableData->GetRecord(*this, getMode);
}

void TVSXLocalCursor::SetRecNo(std::int64_t recNo) {
  if (!m_tableData) RaiseNilPointer(kErrNoTable);
  TDatabaseHold hold(m_tableData->DatabaseData());
  m_tableData->SetRecNo(*this, recNo);
}

std::int64_t TVSXLocalCursor::GetRecNo() {
  if (!m_tableData) RaiseNilPointer(kErrNoTable);
  TDatabaseHold hold(m_tableData->DatabaseData());
  return m_tableData->GetRecNo(*this);
}

// Reads nothing: it only sets the flags. Rows read ahead belong to the old place and are dropped,
// or the next step would continue from there.
void TVSXLocalCursor::First() {
  Bof = true;
  Eof = false;
  if (m_readAhead) m_readAhead->Clear();
}

void TVSXLocalCursor::Last() {
  Bof = false;
  Eof = true;
  if (m_readAhead) m_readAhead->Clear();
}

// Checks the row without posting it, and returns the answer instead of setting LastResult.
bool TVSXLocalCursor::CheckConstraints(bool isInsert) {
  if (!m_tableData) RaiseNilPointer(kErrNoTable);
  TDatabaseHold hold(m_tableData->DatabaseData());
  return m_tableData->ConstraintManager()->CheckConstraints(SessionID(), CurrentRecord, OldRecord, isInsert,
                                                            CurrentPosition, false);
}

// The session is tested too, since it is dereferenced below.
std::int64_t TVSXLocalCursor::GetLastAutoincValue(std::int32_t fieldNo) {
  if (!m_tableData || !Session) RaiseNilPointer(kErrNoTable);
  TDatabaseHold hold(m_tableData->DatabaseData());
  return m_tableData->GetLastAutoincValue(fieldNo, *Session);
}

// Only sets a flag, and not inside an explicit transaction, whose own commit or rollback decides.
void TVSXLocalCursor::StartImplicitTransaction() {
  if (!InTransaction()) ImplicitTransaction = true;
}

// Does nothing inside an explicit transaction or when none was begun here. Without a disk table
// only the flag is cleared.
void TVSXLocalCursor::CommitImplicitTransaction() {
  if (InTransaction() || !ImplicitTransaction) return;
  if (m_disk) {
    TDatabaseHold hold(m_tableData->DatabaseData());
    m_tableData->CommitChanges(SessionID(), false);
  }
  // Cleared last, so a commit that throws leaves the implicit transaction marked as open and it
  // can still be rolled back.
  ImplicitTransaction = false;
}

// Follows the same conditions as the commit.
void TVSXLocalCursor::RollbackImplicitTransaction() {
  if (InTransaction() || !ImplicitTransaction) return;
  if (m_disk) {
    TDatabaseHold hold(m_tableData->DatabaseData());
    m_tableData->RollbackChanges(SessionID(), false);
    // The counters kept beside the pages go back with them.
    m_tableData->RefreshSession(SessionID());
  }
  ImplicitTransaction = false;
}

}  // namespace vsx
