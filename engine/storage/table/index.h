// engine/storage/table/index.h
// TVSXIndex: one open index of a table, as the index manager, the table
// search and the constraint check use it. The B-tree record index
// (engine/storage/table/btree_record_index.h) is the one implementation;
// every index of every table kind is one of those. Each operation's contract,
// which every implementation keeps, is above its declaration.
//
// An index object holds its own copy of its definition (IndexDef) and the
// manager that opened it; it holds no pages between operations, so closing
// it only frees memory. CreateIndex and OpenIndex take the definition here
// (CreateIndex keeps it when handed its own copy); the rest is the
// implementation's. Paths and scan states are plain owned objects, freed by
// their owners.
// Errors: EVSXException with the codes given at each operation.
// Threads: one operation at a time, under the table's database lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/storage/btree/key_path.h"
#include "engine/storage/table/index_def.h"
#include "engine/storage/table/navigation_info.h"
#include "engine/storage/table/record_forms.h"

namespace vsx {

class TVSXBaseIndexManager;
class TVSXCursor;
class TVSXIndexPositionCache;
class TVSXRecordBitmap;
class TVSXScanSearchCondition;

// Where a range scan stands (ScanNext).
struct TVSXIndexScanState {
  bool Forward = false;   // direction, set by the first successful step
  bool Started = false;   // a row has been returned
  std::unique_ptr<TVSXKeyPath> EndPath;  // last entry in range; none: open end
  TVSXKeyPath CurrentPath;
};

class TVSXIndex {
 public:
  explicit TVSXIndex(TVSXBaseIndexManager& indexManager) noexcept : m_indexManager(indexManager) {}
  virtual ~TVSXIndex() = default;
  TVSXIndex(const TVSXIndex&) = delete;
  TVSXIndex& operator=(const TVSXIndex&) = delete;

  // An empty root allocated and recorded in indexDef and in the own copy;
  // with a cursor, every row of the table inserted (in its session, -2
  // without one).
  virtual void CreateIndex(TVSXCursor* cursor, TVSXIndexDef& indexDef);
  // Every page freed.
  virtual void DropIndex(std::int32_t sessionID) = 0;
  // Every page freed but an empty root.
  virtual void EmptyIndex(std::int32_t sessionID) = 0;
  // Takes the definition of an existing index.
  virtual void OpenIndex(const TVSXIndexDef& indexDef);
  // DropIndex, then CreateIndex with its own copy.
  virtual void RebuildIndex(TVSXCursor& cursor) = 0;
  // Moves in index order from the navigation's position (Result as
  // navigation_info.h); a position cache holding this index, this row and
  // cacheStamp (the table's change stamp; -1: no cache) spares the search and
  // takes the position reached. Mode grmCurrent raises 20053.
  virtual void GetRecord(std::int32_t sessionID, TVSXNavigationInfo& navigationInfo, std::int64_t cacheStamp,
                         TVSXIndexPositionCache* positionCache) = 0;
  // The same when the row at the position is gone: from the key its values
  // left in the navigation's buffer.
  virtual void GetRecordFromKey(std::int32_t sessionID, TVSXNavigationInfo& navigationInfo,
                                std::int64_t cacheStamp, TVSXIndexPositionCache* positionCache) = 0;
  // A new empty path (freed by its owner).
  virtual std::unique_ptr<TVSXKeyPath> CreateKeyPath() const = 0;
  // The path of the entry of row recordID, whose key buffer holds.
  virtual bool FindRecordPath(std::int32_t sessionID, const TVSXRecordID& recordID, TVSXKeyPath& path,
                              const std::byte* buffer) = 0;
  // Order of two entries (10384 / 10385 "Nil pointer occured" for a missing
  // one).
  virtual int ComparePaths(const TVSXKeyPath* a, const TVSXKeyPath* b) const = 0;
  // 1-based position in index order, -1 when absent.
  virtual std::int64_t GetRecNo(std::int32_t sessionID, const TVSXRecordID& recordID, const std::byte* buffer) = 0;
  // The row at 1-based position recNo: 20074 "Cannot retrieve record from
  // empty index", 20075 "Cannot set RecNo greater than RecordCount".
  virtual void GetRecordIDByRecNo(std::int32_t sessionID, TVSXRecordID& recordID, std::int64_t recNo) = 0;
  // In an index-mode record bitmap keeps only the first of each run of set
  // entries with equal keys over keyFieldCount columns (20076 "Pointer is
  // nil").
  virtual void RemoveDuplicates(std::int32_t sessionID, TVSXRecordBitmap* bitmap, std::int32_t keyFieldCount) = 0;
  // A fresh range-scan state (freed by its owner).
  virtual std::unique_ptr<TVSXIndexScanState> CreateScanState() const = 0;
  // The next entry of a range scan (20077 "Pointer is nil" without a state,
  // 20078 "Index error: invalid params" for first on a started one).
  virtual bool ScanNext(std::int32_t sessionID, bool first, TVSXIndexScanState* state, TVSXRecordID& recordID,
                        const std::byte* buffer, const TVSXScanSearchCondition* stopCondition,
                        const TVSXScanSearchCondition* startCondition, bool forward) = 0;
  // Two memory-form rows over the first keyFieldCount columns (0 compares
  // nothing and gives 0).
  virtual int CompareKeys(const std::byte* bufferA, const std::byte* bufferB, std::int32_t keyFieldCount) = 0;
  // By a's kind: lower bounds -1, upper bounds 1, equality 0.
  virtual int CompareConditionKinds(const TVSXScanSearchCondition& a, const TVSXScanSearchCondition& b) const = 0;
  // Rows between two conditions, 0..rowCount.
  virtual std::int64_t EstimateRowsInRange(std::int32_t sessionID, const TVSXScanSearchCondition& a,
                                           const TVSXScanSearchCondition& b, std::int64_t rowCount) = 0;
  // True for an index that is neither unique nor primary, else true when no
  // entry has the buffer's key.
  virtual bool KeyIsFree(std::int32_t sessionID, const std::byte* buffer) = 0;
  // True when the keys are equal, else KeyIsFree(newBuffer).
  virtual bool KeyIsFreeForUpdate(std::int32_t sessionID, const std::byte* oldBuffer,
                                  const std::byte* newBuffer) = 0;
  // Adds the entry of the cursor's row (CurrentRecord at CurrentPosition).
  virtual void InsertRecord(TVSXCursor& cursor) = 0;
  // InsertRecord, but a unique or primary index that holds an entry with
  // the row's key refuses it: false, and the index is unchanged (the check
  // KeyIsFree makes, taken in the insert's own descent).
  virtual bool InsertRecordIfKeyFree(TVSXCursor& cursor) = 0;
  // Removes it; 20027 "Index error: cannot delete entry. Entry not found".
  virtual void DeleteRecord(TVSXCursor& cursor) = 0;
  // When the keys of OldRecord and CurrentRecord differ: before removes the
  // old entry (20250 when missing), after it the new one is added.
  virtual void UpdateRecord(TVSXCursor& cursor, bool before) = 0;
  // The fan-out of position numbers (key_path.h).
  virtual std::int32_t GetEntriesPerPage() const = 0;
  // The row a path leads to, by entry numbers from the root.
  virtual void GetRecordIDAtPath(std::int32_t sessionID, const TVSXKeyPath& path, TVSXRecordID& recordID) = 0;

  const TVSXIndexDef& IndexDef() const noexcept { return m_indexDef; }
  TVSXBaseIndexManager& IndexManager() const noexcept { return m_indexManager; }

 protected:
  TVSXIndexDef m_indexDef;

 private:
  TVSXBaseIndexManager& m_indexManager;
};

}  // namespace vsx
