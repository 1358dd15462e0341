// Moving in index order (GetRecord, GetRecordFromKey) and record numbers.
#include <algorithm>
#include <stdexcept>
#include <utility>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/table/btree_record_index.h"
#include "engine/storage/table/btree_record_index_p.h"
#include "engine/storage/table/index_manager.h"
#include "engine/storage/table/index_position_cache.h"
#include "engine/storage/table/table_data.h"

namespace vsx {

using record_index::RefOf;
using record_index::TVSXRecordKey;

namespace {

// Answers navigation requests in index order and converts between rows and their 1-based record
// numbers. GetRecord first tries a step inside the leaf the position cache keeps pinned, and
// otherwise gets a path to the current row and moves it one entry; GetRecordFromKey gets its path
// from the key of a row that is gone. A path found by either goes to AnswerWithPath, which fills
// the request and stores the path in the cache for the next step. The record number methods count
// entries along the leaf chain, so their cost grows with the distance from the start of the index.
void CheckMode(const TVSXNavigationInfo& navigationInfo) {
  if (navigationInfo.GetRecordMode == grmCurrent)
    throw EVSXException(20053, "Invalid 'get record' mode for index: grmCurrent");
}

// A stamp of -1 switches the cache off for reading and for storing, even when a cache object is
// passed.
bool UsesCache(std::int64_t cacheStamp, const TVSXIndexPositionCache* positionCache) noexcept {
  return positionCache != nullptr && cacheStamp != -1;
}

}  // namespace

// The position fields are set in either case. False is no failure: RecordID then already names the
// new row, and the caller must have ReadAnswerRow fetch it.
bool TVSXBTreeRecordIndex::AnswerFromKey(TVSXNavigationInfo& navigationInfo, const std::byte* key,
                                         const TVSXRecordID& recordID) {
  navigationInfo.RecordID = recordID;
  navigationInfo.Bof = false;
  navigationInfo.Eof = false;
  navigationInfo.Result = grrRecordRead;
  // The key holds every field the reader uses: the row itself is not read.
  if (!navigationInfo.KeyOnlyFields || !navigationInfo.RecordBuffer || !KeyRef().HoldsWhole(*navigationInfo.KeyOnlyFields))
    return false;
  KeyRef().ReadKeyColumns(key, navigationInfo.RecordBuffer);
  return true;
}

void TVSXBTreeRecordIndex::ReadAnswerRow(std::int32_t sessionID, TVSXNavigationInfo& navigationInfo) {
  TVSXBaseRecordManager* records = IndexManager().TableData().RecordManager();
  if (!records) throw std::logic_error("TVSXBTreeRecordIndex: the table has no record manager");
  const std::uint8_t mode = navigationInfo.GetRecordMode;
  // The record manager must fetch exactly the row in RecordID, not a neighbour, so the mode is
  // changed for this one call. It is put back on the throwing path too, since the request belongs
  // to the caller.
  navigationInfo.GetRecordMode = grmCurrent;
  try {
    records->GetRecord(sessionID, navigationInfo);
  } catch (...) {
    navigationInfo.GetRecordMode = mode;
    throw;
  }
  navigationInfo.GetRecordMode = mode;
}

void TVSXBTreeRecordIndex::AnswerWithPath(std::int32_t sessionID, TVSXNavigationInfo& navigationInfo,
                                          const TVSXKeyPath& path, std::int64_t cacheStamp,
                                          TVSXIndexPositionCache* positionCache, TVSXPage* readPinned) {
  TVSXBTreePagePtr leaf = Walker().LoadPathLeaf(sessionID, path, 20068, readPinned);
  const std::int32_t entryNo = path.Deepest().EntryNo;
  // Copied out by value, because the leaf may be released before the cache is stored.
  const TVSXRecordID recordID = record_index::RecordIDOf(leaf->EntryRef(entryNo));
  // The next step goes on from this leaf without looking it up: it stays
  // read-pinned (the same pin when the cache holds it already).
  const bool caches = UsesCache(cacheStamp, positionCache);
  TVSXPageReadPin leafPin;
  // The pin is taken while the leaf is still loaded, so there is no gap in which the page is held
  // by neither.
  if (caches) {
    leafPin = positionCache->LeafPage() == leaf->Page() ? std::move(positionCache->Leaf)
                                                        : TVSXPageReadPin(Pages(), *leaf->Page());
  }
  if (!AnswerFromKey(navigationInfo, leaf->EntryKey(entryNo), recordID)) {
    // The key pointer lies in the leaf, so the leaf may go only after AnswerFromKey is done with
    // it.
    leaf.reset();
    ReadAnswerRow(sessionID, navigationInfo);
  }
  // Stored last: when reading the row throws, the new position never reaches the cache.
  if (caches) positionCache->Store(m_indexDef.ObjectID(), recordID, cacheStamp, path, std::move(leafPin));
}

bool TVSXBTreeRecordIndex::StepWithinLeaf(std::int32_t sessionID, TVSXNavigationInfo& navigationInfo, bool forward,
                                          TVSXIndexPositionCache& positionCache) {
  TVSXPage* leafPage = positionCache.LeafPage();
  if (!leafPage || positionCache.Path.LevelCount() == 0 || leafPage->List() == nullptr) return false;
  // Where GetPage would give this session another object, the search decides
  // (TVSXPageManager::PinReadPinned's rule; the stamp already says no).
  if (leafPage->SessionID() != sessionID && (leafPage->UseCount() > 0 || leafPage->List() != &Pages().SharedCache()))
    return false;
  TVSXKeyPathLevel& at = positionCache.Path.Deepest();
  const std::int32_t entryNo = at.EntryNo + (forward ? 1 : -1);
  // In a leaf of 50 entries a step forward from entry 48 is answered here with 49; from 49 it
  // would be 50, so the result is false. Nothing has been changed up to this point, which lets
  // GetRecord start over with the walker.
  if (leafPage->PageNo() != at.PageNo || entryNo < 0 || entryNo >= at.EntryCount) return false;
  // The pinned leaf's bytes are read in place: no view is made per step.
  const TVSXBTreePage::TLeafEntry entry = TVSXBTreePage::ReadPinnedLeafEntry(Pages(), KeyRef(), *leafPage, entryNo);
  if (entry.Key == nullptr) throw EVSXException(20068, "Index error: invalid position");
  const TVSXRecordID recordID = record_index::RecordIDOf(entry.Ref);
  if (!AnswerFromKey(navigationInfo, entry.Key, recordID)) ReadAnswerRow(sessionID, navigationInfo);
  // This moves the cache's own path, as at refers into it. Path and RecordID must change together,
  // and only after the row was read, so that an exception leaves the old position whole.
  at.EntryNo = entryNo;
  positionCache.RecordID = recordID;
  return true;
}

// RecordID and the record buffer stay as they were. If the caller keeps the flags, the next
// GetRecord starts from them: after running off the end, Eof makes it answer with the last row.
void TVSXBTreeRecordIndex::AnswerAtEnd(TVSXNavigationInfo& navigationInfo) {
  const bool forward = navigationInfo.GetRecordMode == grmNext;
  navigationInfo.Result = forward ? grrEndReached : grrBeginningReached;
  navigationInfo.Eof = forward;
  navigationInfo.Bof = !forward;
}

void TVSXBTreeRecordIndex::GetRecord(std::int32_t sessionID, TVSXNavigationInfo& navigationInfo,
                                     std::int64_t cacheStamp, TVSXIndexPositionCache* positionCache) {
  CheckMode(navigationInfo);
  if (RootPageNo() == -1) throw EVSXException(20123, "Invalid page number");
  const bool forward = navigationInfo.GetRecordMode == grmNext;
  // With Bof or Eof set the request does not stand on RecordID, so the cache is passed over even
  // if it would match.
  const bool fromCache = !navigationInfo.Bof && !navigationInfo.Eof && UsesCache(cacheStamp, positionCache) &&
                         positionCache->Matches(m_indexDef.ObjectID(), navigationInfo.RecordID, cacheStamp);
  // The common step, before anything else is made: the next entry lies on the
  // leaf the last step read.
  if (fromCache && StepWithinLeaf(sessionID, navigationInfo, forward, *positionCache)) return;
  TVSXBTreePathWalker walker = Walker();
  TVSXKeyPath path;
  TVSXPage* readPinned = nullptr;  // the cached path's leaf, current while the cache matches
  bool found = false;
  bool moved = true;  // from BOF or EOF the first or last row is the answer
  // The flags choose the end of the index, not the mode. On an empty index found stays false,
  // which gives grrNoRecord instead of an end of index answer.
  if (navigationInfo.Bof) {
    found = walker.PathFirst(sessionID, RootPageNo(), path);
  } else if (navigationInfo.Eof) {
    found = walker.PathLast(sessionID, RootPageNo(), path);
  } else {
    if (fromCache) {
      // A copy, because the walker moves this path while the cache must keep its position until
      // AnswerWithPath stores the new one.
      path = positionCache->Path;
      readPinned = positionCache->LeafPage();
      found = true;
    } else if (navigationInfo.RecordBuffer) {
      found = FindRecordPath(sessionID, navigationInfo.RecordID, path, navigationInfo.RecordBuffer);
    } else {
      // Only the position is wanted: the row's key comes from the row.
      EngineBuffer row(std::max(IndexManager().TableData().GetRecordBufferSize(), 1), /*zeroed=*/true);
      // If the row can no longer be read, the search is skipped and the request ends with
      // grrNoRecord.
      found = IndexManager().IndexedTable().ReadIndexedRecord(sessionID, navigationInfo.RecordID, row.data()) &&
              FindRecordPath(sessionID, navigationInfo.RecordID, path, row.data());
    }
    if (found)
      moved = forward ? walker.PathNext(sessionID, path, readPinned) : walker.PathPrior(sessionID, path, readPinned);
  }
  if (!found) {
    navigationInfo.Result = grrNoRecord;
    return;
  }
  if (!moved) {
    AnswerAtEnd(navigationInfo);
    return;
  }
  AnswerWithPath(sessionID, navigationInfo, path, cacheStamp, positionCache, readPinned);
}

void TVSXBTreeRecordIndex::GetRecordFromKey(std::int32_t sessionID, TVSXNavigationInfo& navigationInfo,
                                            std::int64_t cacheStamp, TVSXIndexPositionCache* positionCache) {
  CheckMode(navigationInfo);
  TVSXBTreePagePtr root = LoadRoot(sessionID, 20293);
  if (!navigationInfo.RecordBuffer) RaiseNilPointer(20311);
  const bool forward = navigationInfo.GetRecordMode == grmNext;
  TVSXRecordKeyRef& keyRef = KeyRef();
  // Comparisons may go back to the record behind this key, so the loop below must be finished
  // before AnswerWithPath overwrites RecordBuffer with the row it reached.
  const TVSXRecordKey key(keyRef, navigationInfo.RecordBuffer);
  const auto vanished = RefOf(navigationInfo.RecordID);
  // The first entry at or beyond the vanished row's key, then on past the
  // entries of an equal key that still lie before the vanished row's place.
  TVSXKeyPath path;
  // Going forward this lands on the lowest entry not below the key, going backward on the highest
  // entry not above it.
  bool found = root->LocateEntry(sessionID, forward, path, forward ? sckGreaterOrEqual : sckLessOrEqual, key.data());
  root.reset();
  TVSXBTreePathWalker walker = Walker();
  while (found) {
    TVSXBTreePagePtr leaf = walker.LoadPathLeaf(sessionID, path, 20068);
    const std::int32_t entryNo = path.Deepest().EntryNo;
    const std::byte* ref = leaf->EntryRef(entryNo);
    if (keyRef.CompareSearchKey(key.data(), leaf->EntryKey(entryNo), ref, nullptr, sessionID, true) != 0) break;
    const int order = CompareRefs(ref, vanished.data(), TVSXRecordID::kSize);
    // Say the vanished row had reference 5 and entries of its key remain at 3 and 8. Forward, 3 is
    // passed and 8 is the answer; backward, 8 is passed and 3 is the answer. An equal reference is
    // passed as well.
    if (forward ? order > 0 : order < 0) break;
    leaf.reset();
    found = forward ? walker.PathNext(sessionID, path) : walker.PathPrior(sessionID, path);
  }
  // Reached both when no entry lies in the direction and when the loop runs off the index.
  if (!found) {
    AnswerAtEnd(navigationInfo);
    return;
  }
  AnswerWithPath(sessionID, navigationInfo, path, cacheStamp, positionCache);
}

std::int64_t TVSXBTreeRecordIndex::GetRecNo(std::int32_t sessionID, const TVSXRecordID& recordID,
                                            const std::byte* buffer) {
  TVSXKeyPath path;
  if (!FindRecordPath(sessionID, recordID, path, buffer)) return -1;
  // EntryNo counts from 0, record numbers from 1. For entry 4 of the third leaf, with 100 and 80
  // entries in the leaves before it, the result is 5 + 80 + 100 = 185. A row without an entry
  // gives -1.
  std::int64_t recNo = std::int64_t{path.Deepest().EntryNo} + 1;
  TVSXBTreePathWalker walker = Walker();
  const std::int32_t prior = walker.LoadPage(sessionID, path.Deepest().PageNo)->PrevPageNo();
  walker.WalkLeaves(sessionID, prior, /*forward=*/false, [&](TVSXBTreePage& leaf) {
    recNo += leaf.EntryCount();
    return true;
  });
  return recNo;
}

void TVSXBTreeRecordIndex::GetRecordIDByRecNo(std::int32_t sessionID, TVSXRecordID& recordID, std::int64_t recNo) {
  TVSXBTreePathWalker walker = Walker();
  TVSXKeyPath path;
  // An empty index is reported before recNo is checked, so it raises 20074 whatever number was
  // asked for.
  if (!walker.PathFirst(sessionID, RootPageNo(), path))
    throw EVSXException(20074, "Cannot retrieve record from empty index");
  if (recNo < 1) throw EVSXException::CreateFmt(20314, "Invalid RecNo = %d", {recNo});
  std::int64_t before = 0;
  bool found = false;
  walker.WalkLeaves(sessionID, path.Deepest().PageNo, /*forward=*/true, [&](TVSXBTreePage& leaf) {
    // The reverse of GetRecNo: for recNo 185 and leaves of 100, 80 and 50 entries, before grows to
    // 180, and the third leaf gives entry 185 - 180 - 1 = 4. Returning true goes on to the next
    // leaf, false ends the walk.
    if (before + leaf.EntryCount() < recNo) {
      before += leaf.EntryCount();
      return true;
    }
    recordID = record_index::RecordIDOf(leaf.EntryRef(static_cast<std::int32_t>(recNo - before - 1)));
    found = true;
    return false;
  });
  // The chain ended before recNo was reached; recordID has not been touched.
  if (!found) throw EVSXException(20075, "Cannot set RecNo greater than RecordCount");
}

}  // namespace vsx
