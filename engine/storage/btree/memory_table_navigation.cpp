// Navigation of a MEMORY table for cursors without restrictions: rows in
// physical order, or in the order of the cursor's active index; record
// numbers likewise. Restricted cursors, Locate and FindKey need the table
// search (filters, ranges and key conditions), which this kind does not
// answer on its own.
#include <algorithm>
#include <stdexcept>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/btree/index_position_cache.h"
#include "engine/storage/btree/memory_table_data.h"
#include "engine/storage/table/cursor.h"

namespace vsx {
namespace {

// Raises a logic_error, which marks a wrong call by the program, not an engine error with a native
// code.
[[noreturn]] void NeedsTableSearch(const char* what) {
  throw std::logic_error(std::string("TVSXMemoryTableData: ") + what + " needs the table search");
}

}  // namespace

// The cursor's state is copied into a navigation record, the index or the record manager moves
// that record, and the outcome is copied back. The row's bytes go straight into the cursor's
// CurrentRecord buffer.
std::uint8_t TVSXMemoryTableData::GetRecord(TVSXCursor& cursor, std::uint8_t getMode) {
  TVSXTableLock lock(*this);
  if (!m_recordManager) RaiseNilPointer(10015);
  if (cursor.HasRestrictions()) NeedsTableSearch("a restricted cursor");
  // An empty table answers end reached for every mode, and the cursor's position and flags stay as
  // they were.
  if (m_recordManager->RecordCount() == 0) return grrEndReached;
  TVSXNavigationInfo navigation{getMode, -1, cursor.CurrentPosition, cursor.CurrentRecord, cursor.Bof, cursor.Eof};
  // Rereading the current row needs only its stored position, so grmCurrent bypasses the index
  // even when one is active.
  if (cursor.HasActiveIndex() && getMode != grmCurrent) {
    navigation.IndexID = cursor.IndexObjectID;
    // Moving on from the row read last needs no search of the index.
    if (!cursor.IndexPositionCache)
      cursor.IndexPositionCache = TVSXIndexPositionCachePtr(new TVSXIndexPositionCache,
                                                            [](TVSXIndexPositionCache* cache) { delete cache; });
    Indexes().GetRecordByIndex(cursor.SessionID(), navigation, m_recordManager->ChangeStamp(),
                               cursor.IndexPositionCache.get());
  } else {
    m_recordManager->GetRecord(cursor.SessionID(), navigation);
  }
  // For other results the cursor keeps its old position and flags, so a failed step does not move
  // it.
  if (navigation.Result == grrRecordRead || navigation.Result == grrBeginningReached ||
      navigation.Result == grrEndReached) {
    cursor.CurrentPosition = navigation.RecordID;
    cursor.Bof = navigation.Bof;
    cursor.Eof = navigation.Eof;
  }
  return navigation.Result;
}

bool TVSXMemoryTableData::Locate(TVSXCursor& /*cursor*/, TVSXAbstractExpression* /*condition*/) {
  NeedsTableSearch("Locate");
}

bool TVSXMemoryTableData::FindKey(TVSXCursor& /*cursor*/, std::uint8_t /*conditionKind*/) {
  NeedsTableSearch("FindKey");
}

// Record numbers count from 1. With 10 rows, 25 is cut to 10, while 0 or an empty table leaves the
// cursor untouched.
void TVSXMemoryTableData::SetRecNo(TVSXCursor& cursor, std::int64_t recNo) {
  TVSXTableLock lock(*this);
  if (cursor.HasRestrictions()) NeedsTableSearch("a restricted cursor");
  const std::int64_t count = GetPhysicalRecordCount(cursor);
  if (count == 0 || recNo < 1) return;
  recNo = std::min(recNo, count);
  // GetRecNo answers -1 while either flag is set, so both are cleared once a valid target is
  // known.
  cursor.Bof = false;
  cursor.Eof = false;
  if (!cursor.HasActiveIndex()) {
    SetPhysicalRecNo(cursor, recNo);
    return;
  }
  TVSXRecordID recordID;
  Indexes().GetIndex(cursor.IndexObjectID).GetRecordIDByRecNo(cursor.SessionID(), recordID, recNo);
  // Only the position changes in index order; the row itself is not read here.
  cursor.CurrentPosition = recordID;
}

// Answers -1 when the cursor stands on no row: at either end, in an empty table, or at a position
// that can no longer be read.
std::int64_t TVSXMemoryTableData::GetRecNo(TVSXCursor& cursor) {
  TVSXTableLock lock(*this);
  if (cursor.HasRestrictions()) NeedsTableSearch("a restricted cursor");
  if (cursor.Bof || cursor.Eof || GetPhysicalRecordCount(cursor) == 0) return -1;
  if (!Records().IsLive(cursor.CurrentPosition.PageNo)) return -1;
  if (!cursor.HasActiveIndex()) return GetPhysicalRecNo(cursor);
  // The index needs the row's bytes as well as its position to find the number. They are read into
  // a local buffer, so the cursor's own record buffer is not overwritten.
  EngineBuffer row(Records().RecordBufferSize());
  if (!ReadStoredRow(cursor.SessionID(), cursor.CurrentPosition, row.data())) return -1;
  return Indexes().GetIndex(cursor.IndexObjectID).GetRecNo(cursor.SessionID(), cursor.CurrentPosition, row.data());
}

// A complete bitmap of an unrestricted cursor, or one whose only
// restriction is the dataset's record filter.
void TVSXMemoryTableData::RefreshRecordBitmap(TVSXCursor& cursor) {
  TVSXTableLock lock(*this);
  TVSXRecordBitmap* bitmap = cursor.RecordBitmap.get();
  if (!bitmap || (bitmap->Complete && !bitmap->IsStale())) return;
  // OnFilterRecord is deliberately absent from this test, since the scan below can apply it row by
  // row.
  if (cursor.Filter || cursor.SQLFilter || cursor.IsRangeSet() || cursor.HasIndexFieldNames())
    NeedsTableSearch("a filter or range");
  bitmap->Clear();
  bitmap->IndexMode = false;
  bitmap->Stamp = Records().ChangeStamp();
  bitmap->SetSize(GetBitmapSize(cursor.SessionID()));
  // The buffer takes the larger size because it receives the stored row and also the position at
  // an offset of the cursor's layout.
  EngineBuffer row(std::max(cursor.RecordBufferSize, Records().RecordBufferSize()));
  // Bof true together with grmNext makes the first call deliver the first physical row.
  TVSXNavigationInfo navigation{grmNext, -1, {}, row.data(), true, false};
  for (Records().GetRecord(cursor.SessionID(), navigation); navigation.Result == grrRecordRead;
       Records().GetRecord(cursor.SessionID(), navigation)) {
    // The position is put into the row before the filter runs, so the filter sees it. An offset of
    // 0 means no position is stored.
    if (cursor.RecordPositionOffset > 0)
      navigation.RecordID.Store(std::span<std::byte, TVSXRecordID::kSize>(row.data() + cursor.RecordPositionOffset,
                                                                          TVSXRecordID::kSize));
    // Without a filter every row read is included.
    if (!cursor.OnFilterRecord || cursor.OnFilterRecord(row.data())) bitmap->Include(navigation.RecordID);
    navigation.GetRecordMode = grmNext;
  }
  // Set last, after the scan, because the early return above relies on it.
  bitmap->Complete = true;
}

}  // namespace vsx
