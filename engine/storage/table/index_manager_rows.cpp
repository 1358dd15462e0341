// The index manager's work on rows: keeping every index in step with a
// row's insert, update and delete, moving in index order, and rebuilding
// temporary indexes that fell behind.
#include <functional>
#include <stdexcept>

#include "engine/storage/table/cursor.h"
#include "engine/storage/table/index_manager.h"
#include "engine/storage/table/index_position_cache.h"
#include "engine/storage/table/table_data.h"

namespace vsx {
namespace {

TVSXBaseRecordManager& RecordsOf(const TVSXTableData& table) {
  TVSXBaseRecordManager* records = table.RecordManager();
  if (!records) throw std::logic_error("TVSXBaseIndexManager: the table has no record manager");
  return *records;
}

// Clears a flag when the scope ends, however it ends.
class TVSXFlagScope {
 public:
  explicit TVSXFlagScope(bool& flag) noexcept : m_flag(flag) { m_flag = true; }
  ~TVSXFlagScope() { m_flag = false; }
  TVSXFlagScope(const TVSXFlagScope&) = delete;
  TVSXFlagScope& operator=(const TVSXFlagScope&) = delete;

 private:
  bool& m_flag;
};

}  // namespace

void TVSXBaseIndexManager::ForEachIndex(bool stepStamps, const std::function<void(TVSXIndex&)>& change) {
  for (std::int32_t i = 0; i < m_indexDefs.GetCount(); ++i) {
    TVSXIndexDef& def = m_indexDefs.GetIndexDef(i);
    TVSXIndex& index = GetIndex(def.ObjectID());
    change(index);
    if (stepStamps) StepStamp(def);
    SyncRootPage(def, index);
  }
}

void TVSXBaseIndexManager::InsertIntoIndexes(TVSXCursor& cursor) {
  ForEachIndex(true, [&](TVSXIndex& index) { index.InsertRecord(cursor); });
}

std::int32_t TVSXBaseIndexManager::InsertIntoIndexesIfKeysFree(TVSXCursor& cursor) {
  for (std::int32_t i = 0; i < m_indexDefs.GetCount(); ++i) {
    TVSXIndexDef& def = m_indexDefs.GetIndexDef(i);
    TVSXIndex& index = GetIndex(def.ObjectID());
    const bool added = index.InsertRecordIfKeyFree(cursor);
    StepStamp(def);
    SyncRootPage(def, index);
    if (!added) return def.ObjectID();
  }
  return -1;
}

void TVSXBaseIndexManager::UpdateIndexes(TVSXCursor& cursor, bool before) {
  ForEachIndex(!before, [&](TVSXIndex& index) { index.UpdateRecord(cursor, before); });
}

void TVSXBaseIndexManager::DeleteFromIndexes(TVSXCursor& cursor) {
  // The entries were made from the row as stored, whatever the cursor's
  // buffer holds now.
  TVSXNavigationInfo stored;
  stored.GetRecordMode = grmCurrent;
  stored.RecordID = cursor.CurrentPosition;
  stored.RecordBuffer = cursor.CurrentRecord;
  RecordsOf(m_tableData).GetRecord(cursor.SessionID(), stored);
  if (stored.Result != grrRecordRead) return;
  DeleteStoredRowFromIndexes(cursor);
}

void TVSXBaseIndexManager::DeleteStoredRowFromIndexes(TVSXCursor& cursor) {
  ForEachIndex(true, [&](TVSXIndex& index) { index.DeleteRecord(cursor); });
}

void TVSXBaseIndexManager::GetRecordByIndex(std::int32_t sessionID, TVSXNavigationInfo& navigationInfo,
                                            std::int64_t cacheStamp, TVSXIndexPositionCache* positionCache) {
  TVSXIndex& index = GetIndex(navigationInfo.IndexID);
  // A position the cursor reached at the table's current change stamp names
  // a row that is still there: reading it again only to learn that would
  // double the rows a scan in index order reads.
  const bool positionKnown = positionCache && cacheStamp != -1 &&
                             positionCache->Matches(navigationInfo.IndexID, navigationInfo.RecordID, cacheStamp);
  if (!navigationInfo.Bof && !navigationInfo.Eof && !positionKnown) {
    TVSXNavigationInfo current = navigationInfo;
    current.GetRecordMode = grmCurrent;
    RecordsOf(m_tableData).GetRecord(sessionID, current);
    if (current.Result == grrNoRecord) {
      index.GetRecordFromKey(sessionID, navigationInfo, cacheStamp, positionCache);
      return;
    }
  }
  index.GetRecord(sessionID, navigationInfo, cacheStamp, positionCache);
}

void TVSXBaseIndexManager::RefreshTemporaryIndexes(TVSXCursor& cursor, bool& rebuilt) {
  rebuilt = false;
  if (m_rebuilding) return;
  TVSXFlagScope rebuilding(m_rebuilding);
  const std::int64_t stamp = RecordsOf(m_tableData).ChangeStamp();
  for (std::int32_t i = 0; i < m_indexDefs.GetCount(); ++i) {
    TVSXIndexDef& def = m_indexDefs.GetIndexDef(i);
    if (!def.Temporary() || def.ChangeCount() == stamp) continue;
    TVSXIndex& index = GetIndex(def.ObjectID());
    index.RebuildIndex(cursor);
    SyncRootPage(def, index);
    def.SetChangeCount(stamp);
    rebuilt = true;
  }
}

}  // namespace vsx
