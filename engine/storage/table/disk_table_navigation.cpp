// Navigation over a disk table for unrestricted cursors, in physical order
// or in the order of the cursor's active index, each read under the read
// lock in multi-user mode. Cursors with restrictions (filters, ranges,
// distinct keys), Locate and FindKey go through the table search that every
// kind shares; this file only wraps the disk kind's read lock around the
// moves it makes itself.
#include <algorithm>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/disk_table_data.h"
#include "engine/storage/table/table_operation.h"

namespace vsx {

std::uint8_t TVSXDiskTableData::GetRecord(TVSXCursor& cursor, std::uint8_t getMode) {
  // Restricted cursors go through the table search every kind shares; its
  // read scope takes this kind's read lock (BeginRead / EndRead).
  if (cursor.HasRestrictions()) return TVSXTableData::GetRecord(cursor, getMode);
  TVSXTableLock lock(*this);
  const std::int32_t sessionID = cursor.SessionID();
  if (!BeginRead(cursor)) return grrNoRecord;
  struct TEnd {
    TVSXDiskTableData& table;
    TVSXCursor& cursor;
    ~TEnd() { table.EndRead(cursor); }
  } end{*this, cursor};
  if (MultiUser()) {
    bool rebuilt = false;
    Indexes().RefreshTemporaryIndexes(cursor, rebuilt);
    if (rebuilt && m_temporaryPages) m_temporaryPages->ApplyChanges(sessionID);
  }
  if (Records().RecordCount() == 0) return grrEndReached;
  TVSXNavigationInfo nav{getMode, -1, cursor.CurrentPosition, cursor.CurrentRecord, cursor.Bof, cursor.Eof};
  if (cursor.HasActiveIndex() && getMode != grmCurrent) {
    nav.IndexID = cursor.IndexObjectID;
    Indexes().GetRecordByIndex(sessionID, nav, Records().ChangeStamp(), nullptr);
  } else {
    Records().GetRecord(sessionID, nav);
  }
  cursor.CurrentPosition = nav.RecordID;
  cursor.Bof = nav.Bof;
  cursor.Eof = nav.Eof;
  return nav.Result;
}

bool TVSXDiskTableData::Locate(TVSXCursor& cursor, TVSXAbstractExpression* condition) {
  return TVSXTableData::Locate(cursor, condition);
}

bool TVSXDiskTableData::FindKey(TVSXCursor& cursor, std::uint8_t conditionKind) {
  return TVSXTableData::FindKey(cursor, conditionKind);
}

void TVSXDiskTableData::RefreshRecordBitmap(TVSXCursor& cursor) { TVSXTableData::RefreshRecordBitmap(cursor); }

void TVSXDiskTableData::SetRecNo(TVSXCursor& cursor, std::int64_t recNo) {
  if (cursor.HasRestrictions()) return TVSXTableData::SetRecNo(cursor, recNo);
  TVSXTableLock lock(*this);
  TVSXDiskReadScope read(*this, cursor, 20216);
  const std::int64_t count = Records().RecordCount();
  if (count == 0 || recNo < 1) return;
  recNo = std::min(recNo, count);
  if (cursor.HasActiveIndex()) {
    Indexes().GetIndex(cursor.IndexObjectID).GetRecordIDByRecNo(cursor.SessionID(), cursor.CurrentPosition, recNo);
  } else {
    Records().LocateRecNo(cursor.SessionID(), cursor.CurrentPosition, recNo);
  }
  cursor.Bof = false;
  cursor.Eof = false;
}

std::int64_t TVSXDiskTableData::GetRecNo(TVSXCursor& cursor) {
  if (cursor.HasRestrictions()) return TVSXTableData::GetRecNo(cursor);
  TVSXTableLock lock(*this);
  TVSXDiskReadScope read(*this, cursor, 20217);
  if (cursor.Bof || cursor.Eof || Records().RecordCount() == 0) return -1;
  if (!cursor.HasActiveIndex()) return Records().GetRecNo(cursor.SessionID(), cursor.CurrentPosition);
  EngineBuffer row(std::max<std::int64_t>(cursor.RecordBufferSize, Records().RecordBufferSize()), true);
  TVSXNavigationInfo current{grmCurrent, -1, cursor.CurrentPosition, row.data(), false, false};
  Records().GetRecord(cursor.SessionID(), current);
  if (current.Result != grrRecordRead) return -1;
  return Indexes().GetIndex(cursor.IndexObjectID).GetRecNo(cursor.SessionID(), cursor.CurrentPosition, row.data());
}

void TVSXDiskTableData::SetPhysicalRecNo(TVSXCursor& cursor, std::int64_t recNo) {
  TVSXTableLock lock(*this);
  TVSXDiskReadScope read(*this, cursor, 20219);
  Records().LocateRecNo(cursor.SessionID(), cursor.CurrentPosition, recNo);
}

std::int64_t TVSXDiskTableData::GetPhysicalRecNo(TVSXCursor& cursor) {
  TVSXTableLock lock(*this);
  TVSXDiskReadScope read(*this, cursor, 20220);
  return Records().GetRecNo(cursor.SessionID(), cursor.CurrentPosition);
}

std::int64_t TVSXDiskTableData::GetPhysicalRecordCount(TVSXCursor& cursor) {
  TVSXTableLock lock(*this);
  if (!MultiUser()) return Records().RecordCount();
  const std::int32_t sessionID = cursor.SessionID();
  if (!LockTable(sessionID, kTableLockRead, kReadLockAttempts, kReadLockDelay, true))
    throw EVSXException(20218, "Table is locked");
  try {
    LoadMostUpdated(sessionID);
  } catch (...) {
    UnlockTable(sessionID, kTableLockRead, true);
    throw;
  }
  UnlockTable(sessionID, kTableLockRead, true);
  return Records().RecordCount();
}

}  // namespace vsx
