// The navigation every table kind shares (table_data.h): moves, Locate,
// FindKey, record numbers and the upkeep of a cursor's record bitmap, over
// the table search (table_search.h); and the read scopes that let a kind
// shared between processes lock its table for each of them.
#include <algorithm>
#include <utility>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/btree/search_condition_kind.h"
#include "engine/storage/btree/key_path.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/index.h"
#include "engine/storage/table/index_position_cache.h"
#include "engine/storage/table/record_bitmap.h"
#include "engine/storage/table/scan_search_condition.h"
#include "engine/storage/table/sql_seam.h"
#include "engine/storage/table/table_data.h"
#include "engine/storage/table/table_search.h"

namespace vsx {
namespace {

// Puts a cursor's saved position back unless the operation kept its move.
class TVSXPositionKeeper {
 public:
  // The position is captured here, so a keeper has to be created before the operation first moves
  // the cursor.
  explicit TVSXPositionKeeper(TVSXCursor& cursor) : m_cursor(cursor), m_saved(cursor.SavePosition()) {}
  // Runs during exception unwinding too, so a search that throws leaves the cursor where it stood.
  // The saved buffer is freed whether or not it was restored.
  ~TVSXPositionKeeper() {
    if (!m_kept) m_cursor.RestorePosition(m_saved);
    TVSXCursor::FreePosition(m_saved);
  }
  TVSXPositionKeeper(const TVSXPositionKeeper&) = delete;
  TVSXPositionKeeper& operator=(const TVSXPositionKeeper&) = delete;
  void Keep() noexcept { m_kept = true; }

 private:
  TVSXCursor& m_cursor;
  // Owned by the keeper from SavePosition until FreePosition; a copied keeper would free it twice,
  // hence the deleted copy operations.
  std::byte* m_saved;
  bool m_kept = false;
};

// Turns a record manager the kind has not created into error 10015 instead of a null dereference
// in the callers.
TVSXBaseRecordManager& RecordsOf(const TVSXTableData& table) {
  TVSXBaseRecordManager* records = table.RecordManager();
  if (!records) RaiseNilPointer(10015);
  return *records;
}

// The row at recordID into buffer (grmCurrent); false when none is there.
bool ReadRowAt(TVSXBaseRecordManager& records, std::int32_t sessionID, const TVSXRecordID& recordID,
               std::byte* buffer) {
  TVSXNavigationInfo navigation;
  navigation.RecordID = recordID;
  navigation.RecordBuffer = buffer;
  records.GetRecord(sessionID, navigation);
  return navigation.Result == grrRecordRead;
}

// The size is the larger of the manager's row size and atLeast, and never below 1, so data() has a
// byte behind it even when the row size is 0.
EngineBuffer NewRowBuffer(const TVSXBaseRecordManager& records, std::int32_t atLeast = 1) {
  return EngineBuffer(std::max({records.RecordBufferSize(), atLeast, 1}), /*zeroed=*/true);
}

// Changes only the position and its flags; CurrentRecord keeps its old content until someone reads
// the row. Both flags must go, because GetRecNo answers -1 while either is set.
void MoveTo(TVSXCursor& cursor, const TVSXRecordID& recordID) noexcept {
  cursor.CurrentPosition = recordID;
  cursor.Bof = false;
  cursor.Eof = false;
}

// The key-field count a key buffer's key state holds (cursor.h: after the
// memory record, a set flag, an exclusive flag and a 32-bit count); all
// columns when it holds none that fits the index.
std::int32_t KeyFieldCountOf(const TVSXCursor& cursor, const TVSXIndexDef& index) {
  const std::int32_t columns = index.GetColumnCount();
  // The 2 skips the two one-byte flags: with a RecordDataSize of 100 they lie at 100 and 101, and
  // the count takes bytes 102 to 105.
  const std::int32_t count = codec::LoadI32LE(cursor.CurrentRecord + cursor.RecordDataSize + 2);
  // For an index of three columns a stored 2 gives 2, while 0, a negative number or 5 gives 3.
  return count >= 1 && count <= columns ? count : columns;
}

}  // namespace

int TVSXTableReadScope::LockedCode(TVSXTableReadSite site) noexcept {
  switch (site) {
    case TVSXTableReadSite::GetRecord: return 20341;
    case TVSXTableReadSite::Locate: return 20214;
    case TVSXTableReadSite::FindKey: return 20215;
    case TVSXTableReadSite::SetRecNo: return 20216;
    case TVSXTableReadSite::GetRecNo: return 20217;
    case TVSXTableReadSite::RecordCount: return 20342;
    case TVSXTableReadSite::SetPhysicalRecNo: return 20219;
    case TVSXTableReadSite::GetPhysicalRecNo: return 20220;
  }
  // The switch names every enumerator, so only a value cast from outside the enum gets here; it
  // shares GetRecord's code.
  return 20341;
}

TVSXTableReadScope::TVSXTableReadScope(TVSXTableData& table, TVSXCursor& cursor, TVSXTableReadSite site)
    : m_table(table), m_cursor(cursor) {
  auto& readers = table.m_readers;
  // An operation nested in another of the same cursor, such as the GetRecord inside Locate, stops
  // here with m_outermost false, so its destructor leaves the lock to the outer scope. The match
  // is by cursor: a second cursor on the same table goes through BeginRead itself.
  if (std::find(readers.begin(), readers.end(), &cursor) != readers.end()) return;
  // Throwing from the constructor means the destructor does not run, so a lock that was not
  // obtained is neither released nor taken off the reader list.
  if (!table.BeginRead(cursor)) throw EVSXException(LockedCode(site), "Table is locked");
  readers.push_back(&cursor);
  m_outermost = true;
}

TVSXTableReadScope::~TVSXTableReadScope() {
  if (!m_outermost) return;
  auto& readers = m_table.m_readers;
  const auto it = std::find(readers.rbegin(), readers.rend(), &m_cursor);
  // A reverse iterator's base() is one element past the one it refers to, so next(it).base() is
  // the forward iterator to the match itself. With readers A, B and cursor B, it refers to B and
  // the expression gives index 1.
  if (it != readers.rend()) readers.erase(std::next(it).base());
  m_table.EndRead(m_cursor);
}

bool TVSXTableData::BeginRead(TVSXCursor& /*cursor*/) {
  return true;
}

void TVSXTableData::EndRead(TVSXCursor& /*cursor*/) noexcept {}

std::int32_t TVSXTableData::StoredRecordSize() const {
  return GetRecordBufferSize();
}

bool TVSXTableData::FindRecords(TVSXCursor& cursor, TVSXAbstractExpression* locateExpression, bool collectAll,
                                TVSXRecordBitmap* bitmap, TVSXRecordID& found, bool forward, bool fromStart,
                                const TVSXScanSearchCondition* findKeyCondition, const std::byte* distinctKey) {
  TVSXTableLock lock(*this);
  // The request holds what differs between calls, and the search takes order and restrictions from
  // the cursor. The pointers are only borrowed, so their targets must outlive Run.
  TVSXSearchRequest request;
  request.LocateExpression = locateExpression;
  request.CollectAll = collectAll;
  request.Bitmap = bitmap;
  request.Forward = forward;
  request.FromStart = fromStart;
  request.FindKeyCondition = findKeyCondition;
  request.DistinctKey = distinctKey;
  TVSXTableSearch search(*this, cursor, request);
  return search.Run(found);
}

// Index mode is simply an indexID other than -1: 5 gives true, -1 gives false. The change stamp is
// noted before any row is collected, and setting Complete is left to whoever fills the bitmap.
bool TVSXTableData::ResetRecordBitmap(TVSXRecordBitmap& bitmap, std::int32_t indexID) {
  bitmap.Clear();
  bitmap.Stamp = RecordsOf(*this).ChangeStamp();
  bitmap.IndexMode = indexID != -1;
  bitmap.IndexID = indexID;
  return bitmap.IndexMode;
}

bool TVSXTableData::RowInRange(TVSXCursor& cursor) {
  // A range is expressed in keys of the active index, so without one there is nothing to compare
  // and every row passes.
  if (cursor.IndexObjectID == -1 || !cursor.IsRangeSet()) return true;
  TVSXIndex& index = Indexes().GetIndex(cursor.IndexObjectID);
  if (cursor.RangeStart) {
    // Only the first RangeStartFieldCount key fields are compared. With a start of 10 on one
    // field, a row keyed (10, 3) compares equal: it passes an inclusive start and fails an
    // exclusive one.
    const int order = index.CompareKeys(cursor.CurrentRecord, cursor.RangeStart, cursor.RangeStartFieldCount);
    if (cursor.RangeStartExclusive ? order <= 0 : order < 0) return false;
  }
  if (cursor.RangeEnd) {
    // Mirrors the start: a row beyond the end fails, and one equal to it on the compared fields
    // passes unless the end is exclusive.
    const int order = index.CompareKeys(cursor.CurrentRecord, cursor.RangeEnd, cursor.RangeEndFieldCount);
    if (cursor.RangeEndExclusive ? order >= 0 : order > 0) return false;
  }
  return true;
}

bool TVSXTableData::RecordMatchesCursor(TVSXCursor& cursor) {
  if (!RowInRange(cursor)) return false;
  // Both filters must accept the row; a missing or empty one accepts it. Each is bound to
  // CurrentRecord before it is evaluated, since that buffer holds the row under test.
  for (TVSXAbstractExpression* expression : {cursor.Filter.get(), cursor.SQLFilter}) {
    if (!expression) continue;
    expression->BindRecordBuffer(cursor.CurrentRecord, false);
    if (!expression->IsEmpty() && !expression->EvaluateAsBoolean()) return false;
  }
  if (!cursor.OnFilterRecord) return true;
  // The callback works on a copy, so whatever it writes cannot alter CurrentRecord. The copy
  // carries the row up to RecordPositionOffset and then the row's id, taken from CurrentPosition,
  // which must therefore already name the row being tested.
  EngineBuffer copy(std::max(cursor.RecordBufferSize, TVSXRecordID::kSize), /*zeroed=*/true);
  std::copy_n(cursor.CurrentRecord, cursor.RecordPositionOffset, copy.data());
  cursor.CurrentPosition.Store(
      std::span<std::byte, TVSXRecordID::kSize>(copy.data() + cursor.RecordPositionOffset, TVSXRecordID::kSize));
  return cursor.OnFilterRecord(copy.data());
}

void TVSXTableData::ReadRow(std::int32_t sessionID, TVSXNavigationInfo& navigationInfo, std::int64_t cacheStamp,
                            TVSXIndexPositionCache* positionCache) {
  TVSXBaseRecordManager& records = RecordsOf(*this);
  // For grmCurrent the RecordID already names the row, so it is fetched directly even when an
  // index is active, and no index manager is needed.
  const bool byIndex = navigationInfo.IndexID != -1 && navigationInfo.GetRecordMode != grmCurrent;
  if (byIndex && !m_indexManager) RaiseNilPointer(10380);
  if (!navigationInfo.RecordBuffer) RaiseNilPointer(10016);
  if (byIndex) {
    m_indexManager->GetRecordByIndex(sessionID, navigationInfo, cacheStamp, positionCache);
  } else {
    records.GetRecord(sessionID, navigationInfo);
  }
}

bool TVSXTableData::FindPathOfRecord(std::int32_t sessionID, std::int32_t indexID, TVSXKeyPath& path,
                                     const TVSXRecordID& recordID) {
  TVSXBaseRecordManager& records = RecordsOf(*this);
  EngineBuffer row = NewRowBuffer(records);
  // The row is read first because the index looks its entry up with the row's content, and so that
  // a vanished row returns false while only an existing row without an entry raises the error.
  if (!ReadRowAt(records, sessionID, recordID, row.data())) return false;
  if (!Indexes().GetIndex(indexID).FindRecordPath(sessionID, recordID, path, row.data()))
    throw EVSXException(20253, "Cannot retrieve record for index");
  return true;
}

void TVSXTableData::RefreshRecordBitmap(TVSXCursor& cursor) {
  TVSXRecordBitmap* bitmap = cursor.RecordBitmap.get();
  if (!bitmap) return;
  TVSXTableLock lock(*this);
  const bool current = !bitmap->IsStale() && bitmap->IndexID == cursor.IndexObjectID;
  // A complete bitmap is also rebuilt when the cursor has switched index, since its bits number
  // positions in the old order. An incomplete one on an unrestricted cursor is left alone, because
  // nothing needs it.
  if (bitmap->Complete ? !current : cursor.HasRestrictions()) BuildRecordBitmap(cursor);
}

void TVSXTableData::BuildRecordBitmap(TVSXCursor& cursor) {
  TVSXRecordBitmap* bitmap = cursor.RecordBitmap.get();
  if (!bitmap) return;
  TVSXTableLock lock(*this);
  bitmap->Clear();
  bitmap->SetSize(GetBitmapSize(cursor.SessionID()));
  // With no rows there is nothing to search: the bitmap is stamped for the current order and
  // marked complete while empty.
  if (RecordsOf(*this).RecordCount() == 0) {
    ResetRecordBitmap(*bitmap, cursor.IndexObjectID);
    bitmap->Complete = true;
    return;
  }
  // Keep is never called on this one, so the cursor returns to its row after a successful build as
  // well as after a failed one.
  TVSXPositionKeeper position(cursor);
  cursor.Bof = true;
  cursor.Eof = false;
  TVSXRecordID found;
  try {
    // The return value is ignored because a collecting search reports false even when rows passed.
    FindRecords(cursor, nullptr, /*collectAll=*/true, bitmap, found, /*forward=*/true, /*fromStart=*/true, nullptr);
  } catch (...) {
    bitmap->Clear();  // half a build must not count as the rows that pass
    throw;
  }
}

std::uint8_t TVSXTableData::GetRecordInternal(TVSXCursor& cursor, std::uint8_t getMode, bool forBitmap,
                                              const std::byte* distinctKey) {
  const bool restricted = cursor.HasRestrictions();
  const std::int32_t sessionID = cursor.SessionID();
  if (restricted && (getMode == grmNext || getMode == grmPrior)) {
    const bool forward = getMode == grmNext;
    TVSXRecordID found;
    // From BOF or EOF there is no row to continue from, so the search begins at the end that suits
    // the direction: grmPrior at EOF starts with the last row. With forBitmap the search collects
    // and returns false, so the caller gets the end or beginning code.
    if (!FindRecords(cursor, nullptr, forBitmap, cursor.RecordBitmap.get(), found, forward, cursor.Bof || cursor.Eof,
                     nullptr, distinctKey))
      return forward ? grrEndReached : grrBeginningReached;
    MoveTo(cursor, found);
    // The search yields only a row id; this grmCurrent read brings the row itself into
    // CurrentRecord.
    TVSXNavigationInfo navigation{grmCurrent, cursor.IndexObjectID, found, cursor.CurrentRecord, false, false};
    ReadRow(sessionID, navigation, RecordsOf(*this).ChangeStamp(), cursor.IndexPositionCache.get());
    return navigation.Result;
  }
  TVSXNavigationInfo navigation{getMode,         cursor.IndexObjectID, cursor.CurrentPosition, cursor.CurrentRecord,
                                cursor.Bof,      cursor.Eof};
  // Reading key fields alone is limited to unrestricted cursors, as filters may look at any other
  // field of the row.
  if (!restricted && !cursor.KeyOnlyFields.empty()) navigation.KeyOnlyFields = &cursor.KeyOnlyFields;
  ReadRow(sessionID, navigation, RecordsOf(*this).ChangeStamp(), cursor.IndexPositionCache.get());
  // Leaves before the position and flags are copied back, which is what keeps the cursor in place.
  // CurrentRecord, however, already holds the rejected row.
  if (restricted && navigation.Result == grrRecordRead && !RecordMatchesCursor(cursor)) return grrNoRecord;
  cursor.CurrentPosition = navigation.RecordID;
  cursor.Bof = navigation.Bof;
  cursor.Eof = navigation.Eof;
  return navigation.Result;
}

std::uint8_t TVSXTableData::GetRecord(TVSXCursor& cursor, std::uint8_t getMode) {
  TVSXTableLock lock(*this);
  // Declared after the lock, so it is destroyed first and EndRead still runs under the database
  // lock.
  TVSXTableReadScope read(*this, cursor, TVSXTableReadSite::GetRecord);
  TVSXBaseRecordManager& records = RecordsOf(*this);
  // An empty table gives this answer for every mode, grmPrior included, and the cursor's position
  // and flags stay untouched.
  if (records.RecordCount() == 0) return grrEndReached;
  EngineBuffer key;
  const bool fromRow = !cursor.Bof && !cursor.Eof;
  // A cursor with a distinct key needs the key it is leaving in order to skip rows that share it.
  // The row is read afresh into its own buffer, because CurrentRecord is overwritten during the
  // move; from BOF or EOF there is no such key and null is passed.
  if (cursor.HasIndexFieldNames() && getMode != grmCurrent && fromRow) {
    key = NewRowBuffer(records, cursor.RecordBufferSize);
    if (!ReadRowAt(records, cursor.SessionID(), cursor.CurrentPosition, key.data())) return grrNoRecord;
  }
  return GetRecordInternal(cursor, getMode, false, key ? key.data() : nullptr);
}

bool TVSXTableData::Locate(TVSXCursor& cursor, TVSXAbstractExpression* condition) {
  if (!condition) RaiseNilPointer(10272);
  TVSXTableLock lock(*this);
  TVSXTableReadScope read(*this, cursor, TVSXTableReadSite::Locate);
  TVSXPositionKeeper position(cursor);
  TVSXRecordID found;
  if (!FindRecords(cursor, condition, false, nullptr, found, /*forward=*/true, /*fromStart=*/true, nullptr))
    return false;
  MoveTo(cursor, found);
  // Must come before the keeper goes out of scope, or the move would be undone. As it also
  // precedes the read, an error in GetRecord leaves the cursor on the found row.
  position.Keep();
  GetRecord(cursor, grmCurrent);
  return true;
}

bool TVSXTableData::SeeksKeyDirectly(const TVSXCursor& cursor, const TVSXScanSearchCondition& condition) {
  if (condition.Kind != sckEqual || cursor.HasRestrictions() || cursor.OnFilterRecord) return false;
  const TVSXIndexDef& def = Indexes().GetIndex(condition.IndexID).IndexDef();
  // A partial key, say two of three columns, can match several entries and goes through the full
  // search.
  if (condition.KeyFieldCount != def.GetColumnCount()) return false;
  // A text column may be indexed by a prefix or without regard to case: an
  // equal entry is then not an equal value, which the full search checks.
  for (std::int32_t c = 0; c < def.GetColumnCount(); ++c) {
    const TVSXFieldDef* field = Fields().FieldDefs().FindByName(def.GetColumn(c).FieldName);
    if (!field || IsStringBaseType(field->BaseType()) || IsWideStringBaseType(field->BaseType()) ||
        IsBLOBBaseType(field->BaseType()))
      return false;
  }
  return true;
}

bool TVSXTableData::FindKey(TVSXCursor& cursor, std::uint8_t conditionKind) {
  TVSXTableLock lock(*this);
  TVSXTableReadScope read(*this, cursor, TVSXTableReadSite::FindKey);
  if (cursor.IndexObjectID == -1)
    throw EVSXException(20258,
                        "No active index is set for Key search. Set Table.IndexName to the index on search fields.");
  // The buffer is input here: it supplies the key values. A successful FindKey only moves the
  // cursor, and the caller reads the row separately.
  if (!cursor.CurrentRecord) RaiseNilPointer(10016);
  TVSXScanSearchCondition condition;
  condition.IndexID = cursor.IndexObjectID;
  condition.Kind = conditionKind;
  condition.KeyFieldCount = KeyFieldCountOf(cursor, Indexes().GetIndex(cursor.IndexObjectID).IndexDef());
  condition.BorrowKey(cursor.CurrentRecord, std::max(GetRecordBufferSize(), 1));
  if (SeeksKeyDirectly(cursor, condition)) {
    // One search of the index, no plan: a join looks a key up for every row
    // of its other input.
    TVSXIndex& index = Indexes().GetIndex(condition.IndexID);
    std::unique_ptr<TVSXIndexScanState> state = index.CreateScanState();
    // No position keeper is needed on this path, since the cursor is not touched until a row has
    // been found.
    TVSXRecordID found;
    if (RecordsOf(*this).RecordCount() == 0 ||
        !index.ScanNext(cursor.SessionID(), /*first=*/true, state.get(), found, nullptr, &condition, &condition,
                        /*forward=*/true))
      return false;
    MoveTo(cursor, found);
    // The step on from this row needs no search of the index.
    if (cursor.IndexPositionCache)
      cursor.IndexPositionCache->Store(condition.IndexID, found, RecordsOf(*this).ChangeStamp(), state->CurrentPath);
    return true;
  }
  TVSXPositionKeeper position(cursor);
  TVSXRecordID found;
  if (!FindRecords(cursor, nullptr, false, nullptr, found, /*forward=*/true, /*fromStart=*/true, &condition))
    return false;
  MoveTo(cursor, found);
  position.Keep();
  return true;
}

void TVSXTableData::SetRecNo(TVSXCursor& cursor, std::int64_t recNo) {
  TVSXTableLock lock(*this);
  TVSXTableReadScope read(*this, cursor, TVSXTableReadSite::SetRecNo);
  const std::int64_t count = GetCursorRecordCount(cursor);
  if (count <= 0 || recNo < 1) return;
  // With 50 visible rows, a request for 80 becomes 50.
  recNo = std::min(recNo, count);
  const bool restricted = cursor.HasRestrictions();
  const std::int32_t sessionID = cursor.SessionID();
  TVSXRecordID target = cursor.CurrentPosition;
  if (cursor.IndexObjectID != -1) {
    TVSXIndex& index = Indexes().GetIndex(cursor.IndexObjectID);
    if (restricted) {
      TVSXKeyPath path;
      // In index mode the bitmap counts index positions: the recNo-th passing one is turned into a
      // key path, and the index then gives the row id stored there.
      cursor.RecordBitmap->GetPathByRecNo(cursor.IndexObjectID, path, recNo);
      index.GetRecordIDAtPath(sessionID, path, target);
    } else {
      index.GetRecordIDByRecNo(sessionID, target, recNo);
    }
  } else if (restricted) {
    cursor.RecordBitmap->GetRecordIDByRecNo(target, recNo);
  } else {
    // SetPhysicalRecNo positions the cursor itself, so this branch clears the flags and returns;
    // going on to MoveTo would put the old position back.
    cursor.Bof = false;
    cursor.Eof = false;
    SetPhysicalRecNo(cursor, recNo);
    return;
  }
  MoveTo(cursor, target);
}

std::int64_t TVSXTableData::GetRecNo(TVSXCursor& cursor) {
  TVSXTableLock lock(*this);
  TVSXTableReadScope read(*this, cursor, TVSXTableReadSite::GetRecNo);
  if (cursor.Bof || cursor.Eof || GetCursorRecordCount(cursor) == 0) return -1;
  // The number is a count of bits up to the row, so the bitmap has to match the current rows and
  // index before it is asked.
  RefreshRecordBitmap(cursor);
  const bool restricted = cursor.HasRestrictions() && cursor.RecordBitmap;
  const std::int32_t sessionID = cursor.SessionID();
  const TVSXRecordID current = cursor.CurrentPosition;
  if (cursor.IndexObjectID != -1) {
    if (restricted) {
      TVSXKeyPath path;
      // The reverse of SetRecNo: the row id becomes a key path and the path a number among the
      // passing rows. A row that no longer exists gives -1.
      if (!FindPathOfRecord(sessionID, cursor.IndexObjectID, path, current)) return -1;
      return cursor.RecordBitmap->GetRecNoByPath(cursor.IndexObjectID, path);
    }
    TVSXBaseRecordManager& records = RecordsOf(*this);
    EngineBuffer row = NewRowBuffer(records);
    // The index finds the entry by the row's key values, so the row is read into a private buffer
    // and CurrentRecord stays as it was.
    if (!ReadRowAt(records, sessionID, current, row.data())) return -1;
    return Indexes().GetIndex(cursor.IndexObjectID).GetRecNo(sessionID, current, row.data());
  }
  if (restricted) return cursor.RecordBitmap->GetRecNoOfRecord(current);
  return GetPhysicalRecNo(cursor);
}

}  // namespace vsx
