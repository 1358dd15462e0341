// engine/storage/btree/btree_leaf_controller.h
// TVSXBTreeLeafController: the tree operations on a leaf page.
//  * CompareWithEntry: CompareRefs of the references.
//  * InsertKey: inserts at the binary-search position; splits an overfilled
//    page (the last leaf, overfilled by an entry at its end, keeps seven
//    eighths: keys that arrive in order leave full leaves), else pushes the
//    new entry's position. Refusing equal keys, it first compares the
//    entries on either side of that position (the last of the previous leaf
//    or the first of the next one at an edge) and inserts nothing when one
//    has the key.
//  * DeleteKey: removes the exact (key, reference) pair, false when it is not
//    there; an underfilled page other than the root tries to merge. Notes
//    the page in the layout's RemovedFromLeaf when no merge took it.
//  * DeleteKeyWithoutMerge: the same removal when this leaf holds the pair
//    and is left at least half full (or is the root), so that no merge and
//    no path are needed; false, the page untouched, otherwise.
//  * FindEntry / FirstEntry / LastEntry / LocateEntry: push the position found.
//  * FreePages: gives the page back unless it is the root and KeepRoot.
//  * CheckIntegrity: neighbouring entries in order, 20028 "Index integrity
//    error. PageNo=%d EntryNo=%d" otherwise (equal keys need ascending
//    references unless the layout keeps prefixes).
// Threads: as the page.
#pragma once

#include "engine/storage/btree/btree_page_controller.h"

namespace vsx {

class TVSXBTreeLeafController final : public TVSXBTreePageController {
 public:
  using TVSXBTreePageController::TVSXBTreePageController;

  int CompareWithEntry(bool leafMode, std::int32_t sessionID, std::int32_t entryNo, const std::byte* ref,
                       const std::byte* key) override;
  bool InsertKey(std::int32_t sessionID, const std::byte* key, TVSXKeyPath& path, const std::byte* ref,
                 bool refuseEqualKey) override;
  bool DeleteKey(std::int32_t sessionID, const std::byte* key, TVSXKeyPath& path, const std::byte* ref) override;
  bool DeleteKeyWithoutMerge(std::int32_t sessionID, const std::byte* key, const std::byte* ref);
  void FreePages(std::int32_t sessionID, bool keepRoot) override;
  void CheckIntegrity(std::int32_t sessionID, TVSXKeyPath& path) override;
  bool FindEntry(std::int32_t sessionID, const std::byte* key, TVSXKeyPath& path, const std::byte* ref) override;
  bool FirstEntry(std::int32_t sessionID, TVSXKeyPath& path) override;
  bool LastEntry(std::int32_t sessionID, TVSXKeyPath& path) override;
  bool LocateEntry(std::int32_t sessionID, bool forward, TVSXKeyPath& path, std::uint8_t conditionKind,
                   const std::byte* key) override;
  void GetFirstKey(std::int32_t sessionID, std::byte* key) override;
  void GetLastKey(std::int32_t sessionID, std::byte* key) override;
  void GetFirstKeyAndRef(std::int32_t sessionID, std::byte* key, std::byte* ref) override;
  void GetLastKeyAndRef(std::int32_t sessionID, std::byte* key, std::byte* ref) override;

 private:
  // An entry beside insert position position has key.
  bool EqualKeyBeside(std::int32_t sessionID, const std::byte* key, std::int32_t position);
  // Removes entry entryNo, the pair (key, ref), and marks the page changed.
  void RemoveFoundEntry(std::int32_t entryNo, const std::byte* key, const std::byte* ref);
};

}  // namespace vsx
