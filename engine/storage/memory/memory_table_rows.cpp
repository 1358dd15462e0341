// Row changes of a MEMORY table: insert, update and delete, each all or
// nothing through a table operation (table_operation.h). The record array
// cannot take a deleted row back at its old number, so a delete removes the
// row last, after every step that may fail.
#include <cstring>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/memory/memory_table_data.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/cursor_buffer_swap.h"
#include "engine/storage/table/table_operation.h"

namespace vsx {
namespace {

// Session number the undo steps hand to the record manager in place of the cursor's own.
constexpr std::int32_t kEngineSessionID = -2;

// The cursor's place, put back when its operation is undone.
struct TCursorPlace {
  // Keeps the position and both end flags, not the record buffer, so undoing an operation leaves
  // the buffer's bytes as they are.
  explicit TCursorPlace(const TVSXCursor& cursor) noexcept
      : Position(cursor.CurrentPosition), Bof(cursor.Bof), Eof(cursor.Eof) {}
  void Restore(TVSXCursor& cursor) const noexcept {
    cursor.CurrentPosition = Position;
    cursor.Bof = Bof;
    cursor.Eof = Eof;
  }
  TVSXRecordID Position;
  bool Bof;
  bool Eof;
};

}  // namespace

// A row number lives in PageNo here and SlotNo must be 0. Both are checked before the read, so a
// position whose row is gone gives false instead of reaching GetRecord. The buffer behind row must
// hold RecordBufferSize() bytes.
bool TVSXMemoryTableData::ReadStoredRow(std::int32_t sessionID, const TVSXRecordID& recordID, std::byte* row) {
  if (recordID.SlotNo != 0 || !Records().IsLive(recordID.PageNo)) return false;
  TVSXNavigationInfo stored{grmCurrent, -1, recordID, row};
  Records().GetRecord(sessionID, stored);
  return stored.Result == grrRecordRead;
}

// Pairs each BLOB field that is not null with the handle the row holds for it, a 32-bit
// little-endian number at the field's memory offset. Null fields are skipped, so their bytes are
// not taken for a handle.
TVSXMemoryTableData::TRowBlobs TVSXMemoryTableData::BlobsOf(const std::byte* row) const {
  TRowBlobs blobs;
  if (!m_fieldManager || !m_fieldManager->HasBLOBFields()) return blobs;
  const TVSXFieldDefs& fields = m_fieldManager->FieldDefs();
  for (std::int32_t i = 0; i < fields.GetCount(); ++i) {
    const TVSXFieldDef& field = fields.GetFieldDef(i);
    if (!IsBLOBBaseType(field.BaseType()) || IsFieldNull(i, row)) continue;
    blobs.push_back({i, codec::LoadU32LE(row + field.MemoryOffset())});
  }
  return blobs;
}

// Insert and update call this before they open their operation, so a missing BLOB throws while
// there is still nothing to undo.
void TVSXMemoryTableData::CheckBlobsAvailable(const TRowBlobs& blobs) const {
  for (const TRowBlob& blob : blobs) {
    if (m_blobs->Find(blob.Handle, blob.FieldNo)) continue;
    throw EVSXException::CreateFmt(20360, "BLOB value of field '%s' is no longer available",
                                   {m_fieldManager->FieldDefs().GetFieldDef(blob.FieldNo).Name()});
  }
}

// Counts once per field: two fields with the same handle add two references, and the undo drops
// two. The undo step captures its own copy of the list.
void TVSXMemoryTableData::ReferenceBlobs(const TRowBlobs& blobs, TVSXTableOperation& operation) {
  for (const TRowBlob& blob : blobs) m_blobs->AddReference(blob.Handle);
  operation.OnUndo([this, blobs] {
    for (const TRowBlob& blob : blobs) m_blobs->DropReference(blob.Handle);
  });
}

// Handles whose DropReference answers true are only collected here, because the undo step must
// still be able to reference them again.
void TVSXMemoryTableData::UnreferenceBlobs(const TRowBlobs& blobs, TVSXTableOperation& operation,
                                           std::vector<std::uint32_t>& unused) {
  for (const TRowBlob& blob : blobs)
    if (m_blobs->DropReference(blob.Handle)) unused.push_back(blob.Handle);
  operation.OnUndo([this, blobs] {
    for (const TRowBlob& blob : blobs) m_blobs->AddReference(blob.Handle);
  });
}

// Call it only after the operation is complete: an undo would add references to handles already
// freed.
void TVSXMemoryTableData::FreeUnusedBlobs(const std::vector<std::uint32_t>& unused) noexcept {
  for (std::uint32_t handle : unused) m_blobs->FreeUnused(handle);
}

void TVSXMemoryTableData::NoteRowInBitmap(TVSXCursor& cursor, const TVSXRecordID& recordID, bool present,
                                          std::int64_t stampBefore) {
  TVSXRecordBitmap* bitmap = cursor.RecordBitmap.get();
  if (!bitmap || !bitmap->Complete) return;
  // Whether a new row passes a filter or range is the table search's to
  // say: such a bitmap is left stale and rebuilt when next used.
  if (cursor.HasRestrictions() && present) return;
  if (present) {
    bitmap->Include(recordID);
  } else {
    bitmap->Exclude(recordID);
  }
  // The stamp moves on only if the bitmap was up to date before this change. With a bitmap stamped
  // 7 and stampBefore 9 it stays at 7, so the changes missed earlier still mark it as stale.
  if (!cursor.HasRestrictions() && bitmap->Stamp == stampBefore) bitmap->Stamp = Records().ChangeStamp();
}

bool TVSXMemoryTableData::InsertRecord(TVSXCursor& cursor) {
  TVSXTableLock lock(*this);
  if (!m_recordManager) RaiseNilPointer(10010);
  if (!cursor.CurrentRecord) RaiseNilPointer(10018);
  const std::int32_t sessionID = cursor.SessionID();
  const TRowBlobs blobs = BlobsOf(cursor.CurrentRecord);
  CheckBlobsAvailable(blobs);
  // Taken before the row is written, so that NoteRowInBitmap can tell a bitmap that missed only
  // this change from one that was already behind.
  const std::int64_t stampBefore = Records().ChangeStamp();
  TVSXTableOperation operation(*this, sessionID);
  TVSXRecordID recordID;
  if (!Records().InsertRecord(sessionID, cursor.CurrentRecord, recordID)) return false;
  operation.OnUndo([this, recordID] { Records().DeleteRecord(kEngineSessionID, recordID); });
  const TCursorPlace place(cursor);
  operation.OnUndo([&cursor, place] { place.Restore(cursor); });
  // The row must be stored before this, since its ID comes from the record manager, and the
  // indexes must come after, since a new entry takes its record ID from CurrentPosition.
  cursor.CurrentPosition = recordID;
  cursor.Bof = false;
  cursor.Eof = false;
  ReferenceBlobs(blobs, operation);
  RowChanged(cursor);
  Indexes().InsertIntoIndexes(cursor);
  // Until here an exception leaves the operation incomplete, and the row, the cursor's place and
  // the BLOB references are taken back. The bitmap has no undo step, so it is touched only
  // afterwards.
  operation.Complete();
  NoteRowInBitmap(cursor, recordID, true, stampBefore);
  ApplyFor(&cursor);
  return true;
}

// The index update runs in two halves around the row write: the call with true removes old
// entries, the call with false adds new ones. Both need the old row, so the buffer swap lasts
// until the method returns.
bool TVSXMemoryTableData::UpdateRecord(TVSXCursor& cursor) {
  TVSXTableLock lock(*this);
  if (!m_recordManager) RaiseNilPointer(10014);
  if (!cursor.CurrentRecord) RaiseNilPointer(10017);
  const std::int32_t sessionID = cursor.SessionID();
  const TVSXRecordID recordID = cursor.CurrentPosition;
  // A row that is not there gets no index entries: nothing is touched.
  EngineBuffer stored(Records().RecordBufferSize());
  if (!ReadStoredRow(sessionID, recordID, stored.data())) return false;
  const TRowBlobs newBlobs = BlobsOf(cursor.CurrentRecord);
  CheckBlobsAvailable(newBlobs);
  const TRowBlobs oldBlobs = BlobsOf(stored.data());
  const std::int64_t stampBefore = Records().ChangeStamp();
  TVSXTableOperation operation(*this, sessionID);
  // The stored row gives the entries to remove, whatever the cursor's
  // OldRecord holds.
  const TVSXCursorBufferSwap oldRecord(cursor.OldRecord, stored.data());
  Indexes().UpdateIndexes(cursor, true);
  // The undo step keeps this bare pointer. It stays valid because stored is declared before
  // operation and is therefore destroyed after it.
  const std::byte* storedRow = stored.data();
  if (!Records().UpdateRecord(sessionID, cursor.CurrentRecord, recordID)) return false;
  operation.OnUndo([this, storedRow, recordID] { Records().UpdateRecord(kEngineSessionID, storedRow, recordID); });
  std::vector<std::uint32_t> unused;
  // New references are added before old ones are dropped. A BLOB the row keeps goes from 1 to 2
  // and back to 1; the other way round it would touch 0 and be listed as unused.
  ReferenceBlobs(newBlobs, operation);
  UnreferenceBlobs(oldBlobs, operation, unused);
  RowChanged(cursor);
  Indexes().UpdateIndexes(cursor, false);
  operation.Complete();
  FreeUnusedBlobs(unused);
  NoteRowInBitmap(cursor, recordID, true, stampBefore);
  ApplyFor(&cursor);
  return true;
}

// Must run while the row is still in the table, since the search starts from it. It tries the next
// row, then the prior one, reading into a scratch buffer so the cursor's record stays untouched.
// The cursor ends where it began, and neighbour is set only when the answer is true.
bool TVSXMemoryTableData::FindRowAfterDelete(TVSXCursor& cursor, TVSXRecordID& neighbour) {
  EngineBuffer scratch(cursor.RecordBufferSize > 0 ? cursor.RecordBufferSize : Records().RecordBufferSize());
  const TCursorPlace place(cursor);
  const TVSXCursorBufferSwap current(cursor.CurrentRecord, scratch.data());
  bool found = false;
  for (std::uint8_t mode : {grmNext, grmPrior}) {
    // A failed try for the next row may have moved the cursor or set its end flags, so the second
    // try has to start from the original place again.
    place.Restore(cursor);
    if (GetRecord(cursor, mode) == grrRecordRead) {
      neighbour = cursor.CurrentPosition;
      found = true;
      break;
    }
  }
  place.Restore(cursor);
  return found;
}

bool TVSXMemoryTableData::DeleteRecord(TVSXCursor& cursor) {
  TVSXTableLock lock(*this);
  if (!m_recordManager) RaiseNilPointer(10013);
  const std::int32_t sessionID = cursor.SessionID();
  const TVSXRecordID recordID = cursor.CurrentPosition;
  EngineBuffer stored(Records().RecordBufferSize());
  if (!ReadStoredRow(sessionID, recordID, stored.data())) return false;
  TVSXRecordID neighbour;
  // With a PlacedRun other than 0 no neighbour is looked for: the cursor then ends with Bof set
  // and keeps the deleted row's ID.
  const bool hasNeighbour = cursor.PlacedRun == 0 && FindRowAfterDelete(cursor, neighbour);
  const std::int64_t stampBefore = Records().ChangeStamp();
  TVSXTableOperation operation(*this, sessionID);
  {
    // The index entries come from the stored row; the cursor's buffer
    // keeps what it shows.
    const TVSXCursorBufferSwap current(cursor.CurrentRecord, stored.data());
    Indexes().DeleteFromIndexes(cursor);
    RowChanged(cursor);
  }
  std::vector<std::uint32_t> unused;
  UnreferenceBlobs(BlobsOf(stored.data()), operation, unused);
  // Nothing can fail from here on: the row goes last.
  if (!Records().DeleteRecord(sessionID, recordID)) return false;
  operation.Complete();
  FreeUnusedBlobs(unused);
  // The swap above has ended, so this is the cursor's own buffer again, not the stored row.
  if (cursor.CurrentRecord) ReleaseRecordBLOBs(cursor.CurrentRecord);
  NoteRowInBitmap(cursor, recordID, false, stampBefore);
  // With rows A, B and C in cursor order, deleting B leaves the cursor on C, deleting C leaves it
  // on B, and deleting a sole row sets Bof.
  cursor.Bof = !hasNeighbour;
  cursor.Eof = false;
  if (hasNeighbour) cursor.CurrentPosition = neighbour;
  ApplyFor(&cursor);
  return true;
}

}  // namespace vsx
