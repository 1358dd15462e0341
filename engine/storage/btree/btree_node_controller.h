// engine/storage/btree/btree_node_controller.h
// TVSXBTreeNodeController: the tree operations on a node (inner) page.
//  * CompareWithEntry: (Key, Ref) against the first pair of child EntryNo's
//    subtree, in leaf mode.
//  * InsertKey / DeleteKey: choose the one child that holds (or will hold)
//    the pair, push (this page, child, EntryCount) and descend.
//  * FindEntry / LocateEntry: try, in the scan direction, every child that
//    can hold a match (GetChildRange), pushing and popping as they fail.
//  * FirstEntry / LastEntry / Get*Key*: through the first or last child.
//  * FreePages: every child's subtree, then the page (not a kept root); a page
//    reached twice is freed once.
//  * CheckIntegrity: links, separators and the subtrees (codes 20029-20034,
//    20194, "Index integrity error. PageNo=%d EntryNo=%d"; 20033 and 20034
//    read "Index integrity error. Invlaid leaf link. PageNo=%d EntryNo=%d",
//    20032 "Index integrity error. Circular links. PageNo=%d EntryNo=%d").
// Separators (btree_node_separators.cpp):
//  * InsertSeparator puts a new child behind the path's entry (at the end on
//    a node of at most one entry) and splits an overfilled node.
//  * DeleteSeparator removes the path's entry after a child was merged away
//    and keeps the ancestors' separators true; MergedFirstKey is the first
//    key of the page that took the entries when they went to the next page.
//  * CollapseRoot replaces a root with one child by that child's content.
// GetChildRange: the children [First, Last] that can hold entries meeting a
// condition (kinds of search_condition_kind.h). When the layout keeps
// prefixes a node comparison that finds a separator equal may be wrong in
// either direction, so "<" and ">" then also take the child at the equal
// separator's edge.
// Threads: as the page.
#pragma once

#include "engine/storage/btree/btree_page_controller.h"

namespace vsx {

class TVSXBTreeNodeController final : public TVSXBTreePageController {
 public:
  using TVSXBTreePageController::TVSXBTreePageController;

  int CompareWithEntry(bool leafMode, std::int32_t sessionID, std::int32_t entryNo, const std::byte* ref,
                       const std::byte* key) override;
  bool InsertKey(std::int32_t sessionID, const std::byte* key, TVSXKeyPath& path, const std::byte* ref,
                 bool refuseEqualKey) override;
  bool DeleteKey(std::int32_t sessionID, const std::byte* key, TVSXKeyPath& path, const std::byte* ref) override;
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

  void InsertSeparator(std::int32_t sessionID, const std::byte* key, TVSXKeyPath& path, std::int32_t childPageNo);
  void DeleteSeparator(std::int32_t sessionID, TVSXKeyPath& path, bool mergedIntoPrevious,
                       const std::byte* mergedFirstKey);
  void CollapseRoot(std::int32_t sessionID);
  void GetChildRange(std::int32_t sessionID, const std::byte* key, std::int32_t& last, std::int32_t& first,
                     std::uint8_t conditionKind);

 private:
  // The child to descend into for the pair (key, ref), pushed on path.
  std::int32_t ChooseChild(std::int32_t sessionID, const std::byte* key, TVSXKeyPath& path, const std::byte* ref);
  // Key (and reference) at the first or last leaf entry below this node.
  void EdgeKeyAndRef(std::int32_t sessionID, bool first, std::byte* key, std::byte* ref);
  void FreeSubtree(std::int32_t sessionID, bool keepRoot, std::int32_t depth);
  void SetKeyOnPathLevel(std::int32_t sessionID, const TVSXKeyPath& path, std::int32_t level,
                         std::int32_t entryNo, const std::byte* key);
};

}  // namespace vsx
