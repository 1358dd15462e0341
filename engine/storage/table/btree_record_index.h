// engine/storage/table/btree_record_index.h
// TVSXBTreeRecordIndex: the B-tree that implements every table index
// (engine/storage/table/index.h has the contract of its operations). A leaf
// entry is the key of one row (record_key_ref.h) followed by the row's
// TVSXRecordID (RefSize 6); the tree orders rows by (key, TVSXRecordID).
//
// State: the key layout (made by CreateIndex and OpenIndex from the
// definition, over the index manager's view of the table) and the
// definition's RootPage (-1: no pages), which never moves after CreateIndex.
// Pages come from the page manager the index manager names for the
// definition (a temporary index's own, else the table's). Every operation
// loads the root itself and releases every page, key and narrowed column
// count on all paths; between operations only a cursor's position cache
// keeps its leaf read-pinned (index_position_cache.h), which holds no other
// session back.
//
// Files: btree_record_index.cpp (building, keys, entries and paths),
// btree_record_index_navigation.cpp (GetRecord, GetRecordFromKey, record
// numbers), btree_record_index_scan.cpp (range scans, estimates, duplicate
// removal).
//
// Behaviour beyond the contract:
//  * CreateIndex with a cursor reads every row once, sorts the entries (in
//    memory, in runs on a temporary file past the sorter's bound:
//    entry_sorter.h) in the order inserts would give them, a prefix tie
//    settled by the rows' full keys, and builds the tree bottom-up
//    (btree_bulk_build.h): the same entries and order as inserting the rows
//    one by one, pages filled as appends fill them.
//  * GetRecord from a row the position cache holds steps within the cache's
//    read-pinned leaf without a look-up, and loads pages only to cross to
//    the next leaf.
//  * GetRecord, GetRecordFromKey: the row reached is read through the record
//    manager (grmCurrent) into the request's buffer, or, when the request
//    names KeyOnlyFields that the key holds whole, made from the key alone
//    (TVSXRecordKeyRef::ReadKeyColumns); not found: Result 3,
//    BOF / EOF kept; at the end of the index: Result 2 with EOF (grmNext) or
//    1 with BOF (grmPrior).
//  * GetRecordFromKey continues from the vanished row's place in (key,
//    TVSXRecordID) order: rows whose key equals the vanished row's and whose
//    position comes after it (before it, backward) are not skipped.
//  * ScanNext: the start condition positions the scan (LocateEntry over its
//    KeyFieldCount columns, string columns over the length of the search
//    value with PartialKey), the stop condition (else the start condition)
//    fixes the last entry in range; without a start condition the scan runs
//    over the whole index. Continuing (First false) from a row never moves
//    before the start of the range.
//  * RemoveDuplicates walks every leaf once; entries not in the bitmap are
//    skipped and leave the remembered key as it was.
//  * EstimateRowsInRange: round((upper - lower) x RowCount) from the two
//    bounds' approximate positions, clamped to 0..RowCount; 0 when either
//    search fails.
//
// Errors: 20027 / 20250 "Index error: cannot delete entry. Entry not found";
//  20053 "Invalid 'get record' mode for index: grmCurrent"; 20068 / 20069
//  "Index error: invalid position" (an empty path); 20070 / 20071 "Index
//  error: invalid page number" (a level chain that ends); 20074, 20075 (see
//  index.h); 20076 / 20077 "Pointer is nil"; 20078 "Index error: invalid
//  params"; "Invalid page number" for an index without a root: 20119 Drop,
//  20120 Empty, 20121 / 20122 first / last entry, 20123 GetRecord, 20124
//  FindRecordPath, 20125 EstimateRowsInRange, 20126 KeyIsFree, 20127
//  InsertRecord, 20293 GetRecordFromKey; 10384 / 10385 "Nil pointer
//  occured" (ComparePaths). Sites this engine adds: 20311 "Nil pointer
//  occured" for a cursor without a record buffer, 20312 for a row update
//  without the buffer before the edit, 20313 "Index error: invalid position"
//  for a path that leads nowhere in the tree (GetRecordIDAtPath), 20314
//  "Invalid RecNo = %d" for a record number below 1. Errors of the key
//  layout and of the pages pass through.
// Threads: one operation at a time, under the table's database lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/storage/btree/btree_path_walker.h"
#include "engine/storage/table/index.h"
#include "engine/storage/table/record_key_ref.h"

namespace vsx {

class TVSXBTreeRecordIndex final : public TVSXIndex {
 public:
  static constexpr std::int32_t kEngineSessionID = -2;

  explicit TVSXBTreeRecordIndex(TVSXBaseIndexManager& indexManager) noexcept : TVSXIndex(indexManager) {}

  void CreateIndex(TVSXCursor* cursor, TVSXIndexDef& indexDef) override;
  void DropIndex(std::int32_t sessionID) override;
  void EmptyIndex(std::int32_t sessionID) override;
  void OpenIndex(const TVSXIndexDef& indexDef) override;
  void RebuildIndex(TVSXCursor& cursor) override;
  void GetRecord(std::int32_t sessionID, TVSXNavigationInfo& navigationInfo, std::int64_t cacheStamp,
                 TVSXIndexPositionCache* positionCache) override;
  void GetRecordFromKey(std::int32_t sessionID, TVSXNavigationInfo& navigationInfo, std::int64_t cacheStamp,
                        TVSXIndexPositionCache* positionCache) override;
  std::unique_ptr<TVSXKeyPath> CreateKeyPath() const override { return std::make_unique<TVSXKeyPath>(); }
  bool FindRecordPath(std::int32_t sessionID, const TVSXRecordID& recordID, TVSXKeyPath& path,
                      const std::byte* buffer) override;
  int ComparePaths(const TVSXKeyPath* a, const TVSXKeyPath* b) const override;
  std::int64_t GetRecNo(std::int32_t sessionID, const TVSXRecordID& recordID, const std::byte* buffer) override;
  void GetRecordIDByRecNo(std::int32_t sessionID, TVSXRecordID& recordID, std::int64_t recNo) override;
  void RemoveDuplicates(std::int32_t sessionID, TVSXRecordBitmap* bitmap, std::int32_t keyFieldCount) override;
  std::unique_ptr<TVSXIndexScanState> CreateScanState() const override {
    return std::make_unique<TVSXIndexScanState>();
  }
  bool ScanNext(std::int32_t sessionID, bool first, TVSXIndexScanState* state, TVSXRecordID& recordID,
                const std::byte* buffer, const TVSXScanSearchCondition* stopCondition,
                const TVSXScanSearchCondition* startCondition, bool forward) override;
  int CompareKeys(const std::byte* bufferA, const std::byte* bufferB, std::int32_t keyFieldCount) override;
  int CompareConditionKinds(const TVSXScanSearchCondition& a, const TVSXScanSearchCondition& b) const override;
  std::int64_t EstimateRowsInRange(std::int32_t sessionID, const TVSXScanSearchCondition& a,
                                   const TVSXScanSearchCondition& b, std::int64_t rowCount) override;
  bool KeyIsFree(std::int32_t sessionID, const std::byte* buffer) override;
  bool KeyIsFreeForUpdate(std::int32_t sessionID, const std::byte* oldBuffer, const std::byte* newBuffer) override;
  void InsertRecord(TVSXCursor& cursor) override;
  bool InsertRecordIfKeyFree(TVSXCursor& cursor) override;
  void DeleteRecord(TVSXCursor& cursor) override;
  void UpdateRecord(TVSXCursor& cursor, bool before) override;
  std::int32_t GetEntriesPerPage() const override;
  void GetRecordIDAtPath(std::int32_t sessionID, const TVSXKeyPath& path, TVSXRecordID& recordID) override;

  // The row of the entry a path rests on (20068 for an empty path).
  TVSXRecordID GetPathRecordID(std::int32_t sessionID, const TVSXKeyPath& path);
  // Adds or removes the entry of one row given in memory form; refusing an
  // equal key, the add is false when one is there (nothing added).
  bool InsertEntry(std::int32_t sessionID, const std::byte* record, const TVSXRecordID& recordID,
                   bool refuseEqualKey = false);
  // PlacedRun: non-zero for a removal of a run that places the cursor per
  // row with every other writer kept out (cursor.h); such a run tries the
  // leaf its last removal here left first, without descending from the root.
  bool DeleteEntry(std::int32_t sessionID, const std::byte* record, const TVSXRecordID& recordID,
                   std::uint64_t placedRun = 0);

  TVSXRecordKeyRef& KeyRef() const;
  std::int32_t RootPageNo() const noexcept { return m_indexDef.RootPage(); }
  // The whole tree checked (links, separators, entry order: the codes of
  // btree_node_controller.h and btree_leaf_controller.h); a tree without a
  // root is one too (20028).
  void CheckIntegrity(std::int32_t sessionID);

 private:
  void MakeKeyRef();
  // Every row of the cursor's table into the empty tree, sorted and built
  // bottom-up.
  void FillFromTable(TVSXCursor& cursor, std::int32_t sessionID);
  TVSXPageManager& Pages() const;
  TVSXBTreePathWalker Walker() const;
  // The root page, loaded for one operation; rootError is raised without one.
  TVSXBTreePagePtr LoadRoot(std::int32_t sessionID, int rootError) const;
  // Step 4 of GetRecord: the row at path becomes the request's answer.
  // The path's leaf comes from readPinned when that is it (a page the caller
  // vouches is current); the cache keeps the leaf read-pinned for the next
  // step.
  void AnswerWithPath(std::int32_t sessionID, TVSXNavigationInfo& navigationInfo, const TVSXKeyPath& path,
                      std::int64_t cacheStamp, TVSXIndexPositionCache* positionCache,
                      TVSXPage* readPinned = nullptr);
  // The answer's position fields; with the row made from key when the key
  // holds every field the reader uses (true), else ReadAnswerRow reads it.
  bool AnswerFromKey(TVSXNavigationInfo& navigationInfo, const std::byte* key, const TVSXRecordID& recordID);
  void ReadAnswerRow(std::int32_t sessionID, TVSXNavigationInfo& navigationInfo);
  // A step from the cached position to the next entry of the same leaf, read
  // from the cache's read-pinned leaf without a look-up (the cache matches:
  // the leaf is current); the cache moves with it. False when the entry lies
  // on another page, or the cache keeps no leaf.
  bool StepWithinLeaf(std::int32_t sessionID, TVSXNavigationInfo& navigationInfo, bool forward,
                      TVSXIndexPositionCache& positionCache);
  // Step 5: no row in the direction of the request.
  static void AnswerAtEnd(TVSXNavigationInfo& navigationInfo);
  bool PositionScan(std::int32_t sessionID, bool first, TVSXIndexScanState& state, const TVSXRecordID& recordID,
                    const std::byte* buffer, const TVSXScanSearchCondition* startCondition, bool forward);
  bool SetScanEnd(std::int32_t sessionID, bool forward, const TVSXScanSearchCondition* startCondition,
                  const TVSXScanSearchCondition* stopCondition, TVSXIndexScanState& state);
  // An equality whose first entry in the scan direction (state's current
  // path) is followed in its leaf by an entry of another key has that one
  // entry as its range: sets the end path to it without a second search
  // from the root. False, nothing set, when that cannot be told in the leaf.
  // Either way current is the row of the current entry, read from the leaf
  // the check loads.
  bool EndAtLoneEqualEntry(std::int32_t sessionID, bool forward, const TVSXScanSearchCondition& equality,
                           TVSXIndexScanState& state, TVSXRecordID& current);
  // Whether the entry next to path's in the direction lies in its leaf and
  // holds a key other than key (made for the comparisons under way); current,
  // when given, gets the row of path's entry.
  bool NeighbourHasOtherKey(std::int32_t sessionID, const TVSXKeyPath& path, bool forward, const std::byte* key,
                            TVSXRecordID* current);
  // The first entry of a condition in the scan direction, onto path.
  bool LocateCondition(std::int32_t sessionID, bool forward, TVSXKeyPath& path, const TVSXScanSearchCondition& key,
                       bool partialKey);

  std::unique_ptr<TVSXRecordKeyRef> m_keyRef;
  // The leaf the last removal of run Run left in the tree (-1: none, or a
  // merge took it). Only the run's own removals change the tree while it
  // lasts, and each one sets this again, so the leaf is the tree's. Tried
  // while removals keep finding their pair in it (rows removed in this
  // index's order); after a miss, again once two removals in a row land in
  // one leaf.
  struct TRemovalLeaf {
    std::uint64_t Run = 0;
    std::int32_t PageNo = -1;
    bool Try = true;
  } m_removalLeaf;
};

}  // namespace vsx
