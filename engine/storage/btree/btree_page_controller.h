// engine/storage/btree/btree_page_controller.h
// TVSXBTreePageController: the tree operations of one B-tree page, with the
// page-level primitives both kinds of page share. TVSXBTreeLeafController
// and TVSXBTreeNodeController give the bodies of the 13 operations; a
// TVSXBTreePage owns one of each and forwards by its IsLeaf.
//
// Every operation starts at the root its caller loaded, passes the caller's
// session to every page read, records the way it went in a TVSXKeyPath
// (node levels: page, child entry, entry count; where stated the leaf
// position too), and changes pages only through the page manager.
//
// Tree invariants kept by the operations:
//  1. The pages of one level are chained by PrevPageNo / NextPageNo in key
//     order.
//  2. Node entry i >= 1 carries a key not greater than every key of child
//     i's subtree and not less than every key of child i-1's subtree.
//  3. (key, reference) pairs are unique and ordered; a node descent that
//     meets a key equal to its own compares with the first pair of the
//     child's subtree, so every pair has exactly one leaf position.
//  4. Every page but the root holds at least one entry: a page that empties
//     is always merged away (into a neighbour, whatever its fill); an
//     underfilled page is merged when both fit into one page.
//  5. A root node has at least two children (one left is pulled up); the
//     root keeps its page number for the life of the tree.
//  6. A page's entries fit its data area: the entry a full page takes beyond
//     it (ReserveEntry) leaves with the split that follows.
// A debug build checks them over what each insert, delete, split and merge
// changed (engine/storage/base/invariants.h): the new entry against its
// neighbours, and the pages a split or merge made or filled.
//
// Splits: a page gives the upper half of its entries to a new right
// neighbour; the last page of a level overfilled by an entry at its end
// gives only an eighth (two at least), as the keys that follow go there too.
//
// Binary search codes: 1 found, 2 not found (the position is the insertion
// point), 5 the page is empty (position 0). The last entry is compared
// first, so a key past it costs one comparison. Kinds: 0 first of equal keys,
// 1 last, 2 any. Node searches start at entry 1 (entry 0's key is never
// compared).
// Errors: 20025 "Index error: page is empty" (entry removal from an empty
//  page); see the leaf and node controllers for the rest.
// Threads: as the page.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/storage/btree/key_path.h"

namespace vsx {

class TVSXBTreePage;

inline constexpr std::uint8_t kSearchFound = 1;
inline constexpr std::uint8_t kSearchNotFound = 2;
inline constexpr std::uint8_t kSearchEmptyPage = 5;

inline constexpr std::uint8_t kSearchFirstEqual = 0;
inline constexpr std::uint8_t kSearchLastEqual = 1;
inline constexpr std::uint8_t kSearchAnyEqual = 2;

class TVSXBTreePageController {
 public:
  explicit TVSXBTreePageController(TVSXBTreePage& page) noexcept : m_page(page) {}
  virtual ~TVSXBTreePageController() = default;
  TVSXBTreePageController(const TVSXBTreePageController&) = delete;
  TVSXBTreePageController& operator=(const TVSXBTreePageController&) = delete;

  TVSXBTreePage& Page() const noexcept { return m_page; }

  // The 13 operations.
  virtual int CompareWithEntry(bool leafMode, std::int32_t sessionID, std::int32_t entryNo, const std::byte* ref,
                               const std::byte* key) = 0;
  // refuseEqualKey: false, and nothing changed, when an entry with a key
  // equal to key (in the leaf's full comparison) exists (unique indexes).
  virtual bool InsertKey(std::int32_t sessionID, const std::byte* key, TVSXKeyPath& path, const std::byte* ref,
                         bool refuseEqualKey) = 0;
  virtual bool DeleteKey(std::int32_t sessionID, const std::byte* key, TVSXKeyPath& path, const std::byte* ref) = 0;
  virtual void FreePages(std::int32_t sessionID, bool keepRoot) = 0;
  virtual void CheckIntegrity(std::int32_t sessionID, TVSXKeyPath& path) = 0;
  virtual bool FindEntry(std::int32_t sessionID, const std::byte* key, TVSXKeyPath& path, const std::byte* ref) = 0;
  virtual bool FirstEntry(std::int32_t sessionID, TVSXKeyPath& path) = 0;
  virtual bool LastEntry(std::int32_t sessionID, TVSXKeyPath& path) = 0;
  virtual bool LocateEntry(std::int32_t sessionID, bool forward, TVSXKeyPath& path, std::uint8_t conditionKind,
                           const std::byte* key) = 0;
  virtual void GetFirstKey(std::int32_t sessionID, std::byte* key) = 0;
  virtual void GetLastKey(std::int32_t sessionID, std::byte* key) = 0;
  virtual void GetFirstKeyAndRef(std::int32_t sessionID, std::byte* key, std::byte* ref) = 0;
  virtual void GetLastKeyAndRef(std::int32_t sessionID, std::byte* key, std::byte* ref) = 0;

  // Capacity against the page manager's page data size.
  bool HasRoomForEntry() const;
  bool IsOverfilled() const;
  bool IsUnderfilled() const;
  // Both pages' entries fit one page (strictly less than its data size); an
  // empty page always fits, so it can always leave its level.
  bool CanMergeWith(const TVSXBTreePage& other) const;
  // Room for one entry beyond the page, held until the page is split.
  void ReserveEntry();
  // A null key leaves the new key zero.
  void InsertEntry(const std::byte* key, const std::byte* ref, std::int32_t position);
  void DeleteEntry(std::int32_t position);

  int CompareKeyWithEntry(bool leafMode, std::int32_t sessionID, std::int32_t entryNo, const std::byte* key);
  int CompareRefWithEntry(const std::byte* ref, std::int32_t entryNo) const;
  std::int32_t BinarySearch(bool leafMode, std::int32_t sessionID, std::uint8_t kind, std::uint8_t& code,
                            std::int32_t low, const std::byte* ref, const std::byte* key);
  bool FindEntryByKeyAndRef(std::int32_t sessionID, const std::byte* key, std::int32_t& entryNo,
                            const std::byte* ref);
  // Invariant 3 for the entry at position and its neighbours (node-mode
  // comparisons, which read no rows).
  void CheckEntryOrder(std::int32_t position);
  // 20299 when entries other than skip stand out of order: the page came
  // damaged from the file (checks of debug builds tell that from a fault of
  // their own).
  void CheckNotDamaged(std::int32_t skip = -1);
  // Invariants 4 and 6 for this page.
  void CheckFill();
  bool LocateForward(std::int32_t sessionID, const std::byte* key, TVSXKeyPath& path, std::uint8_t conditionKind);
  bool LocateBackward(std::int32_t sessionID, const std::byte* key, TVSXKeyPath& path, std::uint8_t conditionKind);

  // Restructuring (btree_split.cpp, btree_merge.cpp). Path's CurrentLevel is
  // this page's level; its parent's level record is the one above.
  // appended: the entry that overfilled the page went in last, on the last
  // page of its level; the new right page then takes only a few entries, so
  // that keys arriving in order leave full pages behind them, not half-empty
  // ones.
  void SplitPage(std::int32_t sessionID, TVSXKeyPath& path, bool appended = false);
  bool TryMerge(std::int32_t sessionID, TVSXKeyPath& path);
  bool MergeWithSibling(std::int32_t sessionID, std::int32_t siblingPageNo, TVSXKeyPath& path);
  // How many of count entries stay on the left page of a split (the bulk
  // build fills its pages to the same mark).
  static std::int32_t SplitPoint(std::int32_t count, bool appended) noexcept;

 private:
  bool EntriesOutOfOrder(std::int32_t a, std::int32_t b);
  void Split(std::int32_t sessionID, TVSXKeyPath& path, bool appended);
  void SplitRoot(std::int32_t sessionID, bool appended);
  void MergeIntoPrevious(std::int32_t sessionID, TVSXBTreePage& sibling, TVSXKeyPath& path);
  void MergeIntoNext(std::int32_t sessionID, TVSXBTreePage& sibling, TVSXKeyPath& path);
  // Leaf positioning in either direction: the first (forward) or last
  // (backward) entry of this leaf meeting the condition.
  bool Locate(std::int32_t sessionID, const std::byte* key, TVSXKeyPath& path, std::uint8_t conditionKind,
              bool forward);
  // Sets PrevPageNo (or NextPageNo) of page pageNo, when it is not -1.
  void LinkNeighbour(std::int32_t sessionID, std::int32_t pageNo, bool setPrev, std::int32_t value);
  // Moves path up to this page's parent and returns its page number. A page
  // that is not the root but has no parent on the path lies in a damaged
  // tree: 20299.
  std::int32_t ClimbToParent(TVSXKeyPath& path);

  TVSXBTreePage& m_page;
};

}  // namespace vsx
