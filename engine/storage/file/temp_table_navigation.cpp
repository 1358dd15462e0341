// Navigation of a temporary table's cursors: an unrestricted cursor moves in
// record-number order, or in its active index's order; record numbers are
// physical ones. Restricted cursors, Locate, FindKey and record bitmaps
// belong to the table search every kind shares (table_data.h) and raise
// 30058 "Not implemented yet" here.
#include <string_view>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/temp_table_data.h"
#include "engine/storage/table/cursor.h"

namespace vsx {
namespace {

[[noreturn]] void RaiseNotOffered() {
  throw EVSXException(30058, "Not implemented yet");
}

}  // namespace

std::uint8_t TVSXTemporaryTableData::GetRecord(TVSXCursor& cursor, std::uint8_t getMode) {
  TVSXTableLock lock(*this);
  if (cursor.HasRestrictions()) RaiseNotOffered();
  if (!m_recordManager) RaiseNilPointer(10015);
  TVSXNavigationInfo nav{getMode, cursor.IndexObjectID, cursor.CurrentPosition, cursor.CurrentRecord, cursor.Bof,
                         cursor.Eof};
  if (cursor.HasActiveIndex() && getMode != grmCurrent) {
    Indexes().GetRecordByIndex(cursor.SessionID(), nav, m_recordManager->ChangeStamp(), nullptr);
  } else {
    nav.IndexID = -1;
    m_recordManager->GetRecord(cursor.SessionID(), nav);
  }
  if (nav.Result == grrRecordRead) {
    cursor.CurrentPosition = nav.RecordID;
    cursor.Bof = false;
    cursor.Eof = false;
  }
  return nav.Result;
}

bool TVSXTemporaryTableData::Locate(TVSXCursor&, TVSXAbstractExpression*) {
  RaiseNotOffered();
}

bool TVSXTemporaryTableData::FindKey(TVSXCursor&, std::uint8_t) {
  RaiseNotOffered();
}

void TVSXTemporaryTableData::RefreshRecordBitmap(TVSXCursor&) {
  RaiseNotOffered();
}

void TVSXTemporaryTableData::SetRecNo(TVSXCursor& cursor, std::int64_t recNo) {
  TVSXTableLock lock(*this);
  if (cursor.HasRestrictions() || cursor.HasActiveIndex()) RaiseNotOffered();
  const std::int64_t count = GetPhysicalRecordCount(cursor);
  if (count == 0 || recNo < 1) return;
  cursor.Bof = false;
  cursor.Eof = false;
  SetPhysicalRecNo(cursor, std::min(recNo, count));
}

std::int64_t TVSXTemporaryTableData::GetRecNo(TVSXCursor& cursor) {
  TVSXTableLock lock(*this);
  if (cursor.HasRestrictions() || cursor.HasActiveIndex()) RaiseNotOffered();
  if (cursor.Bof || cursor.Eof || GetPhysicalRecordCount(cursor) == 0) return -1;
  return GetPhysicalRecNo(cursor);
}

}  // namespace vsx
