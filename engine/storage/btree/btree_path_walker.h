// engine/storage/btree/btree_path_walker.h
// TVSXBTreePathWalker: stepping a key path through a tree, the path helpers
// the record index and the page maps share, each with its own error codes.
//
//  * PathFirst / PathLast: clears the path and puts it on the first / last
//    entry; false on an empty tree. No root (-1): the NoRoot error.
//  * PathNext / PathPrior: the next / previous entry in key order. From the
//    deepest level up, the deepest level that can move moves by one; every
//    level below it goes to the next (previous) page of its level and that
//    page's first (last) entry. False at the end (the path is unchanged). An
//    empty path: the EmptyPath error; a level chain that ends before the
//    tree does: the ChainEnd error.
//  * LoadPathLeaf: the page of the path's deepest level, checked to hold the
//    path's entry (otherwise the given code, "Index error: invalid
//    position").
//  * A walk that keeps the page of the path's deepest level read-pinned
//    between its steps passes it as readPinned to PathNext, PathPrior,
//    PathStep and LoadPathLeaf: that page is then taken without a look-up
//    (TVSXBTreePage::LoadReadPinned; the caller vouches it is current).
//  * WalkLeaves: the leaves from one along their level chain, forward or
//    backward, while the visitor answers true; a chain that comes back to a
//    page raises 20299.
// Borrowed: page manager and key layout outlive the walker.
// Threads: as the tree's operations.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/storage/btree/btree_page.h"
#include "engine/storage/btree/key_path.h"

namespace vsx {

struct TVSXPathError {
  int Code;
  const char* Message;
};

struct TVSXPathWalkErrors {
  TVSXPathError FirstNoRoot;
  TVSXPathError LastNoRoot;
  TVSXPathError NextEmptyPath;
  TVSXPathError PriorEmptyPath;
  TVSXPathError NextChainEnd;
  TVSXPathError PriorChainEnd;
};

class TVSXBTreePathWalker {
 public:
  TVSXBTreePathWalker(TVSXPageManager& pageManager, TVSXBTreeKeyRef& keyRef, const TVSXPathWalkErrors& errors)
      : m_pageManager(pageManager), m_keyRef(keyRef), m_errors(errors) {}

  bool PathFirst(std::int32_t sessionID, std::int32_t rootPageNo, TVSXKeyPath& path);
  bool PathLast(std::int32_t sessionID, std::int32_t rootPageNo, TVSXKeyPath& path);
  bool PathNext(std::int32_t sessionID, TVSXKeyPath& path, TVSXPage* readPinned = nullptr);
  bool PathPrior(std::int32_t sessionID, TVSXKeyPath& path, TVSXPage* readPinned = nullptr);
  bool PathStep(std::int32_t sessionID, std::int32_t rootPageNo, bool firstOrLast, TVSXKeyPath& path, bool forward,
                TVSXPage* readPinned = nullptr);

  TVSXBTreePagePtr LoadPathLeaf(std::int32_t sessionID, const TVSXKeyPath& path, int invalidPositionCode,
                                TVSXPage* readPinned = nullptr);
  // visit(leaf) -> keep going.
  void WalkLeaves(std::int32_t sessionID, std::int32_t firstLeaf, bool forward,
                  const std::function<bool(TVSXBTreePage&)>& visit);

  TVSXBTreePagePtr LoadPage(std::int32_t sessionID, std::int32_t pageNo, TVSXPage* readPinned = nullptr) {
    return TVSXBTreePage::LoadReadPinned(m_pageManager, m_keyRef, sessionID, pageNo, readPinned);
  }

 private:
  bool Step(std::int32_t sessionID, TVSXKeyPath& path, bool forward, TVSXPage* readPinned);

  TVSXPageManager& m_pageManager;
  TVSXBTreeKeyRef& m_keyRef;
  TVSXPathWalkErrors m_errors;
};

}  // namespace vsx
