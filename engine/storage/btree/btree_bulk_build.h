// engine/storage/btree/btree_bulk_build.h
// TVSXBTreeBulkBuild: fills an empty tree bottom-up from entries given in
// ascending (key, reference) order, instead of inserting them one by one
// from the root (filling a new index from a table's sorted keys).
//
//  * Made over a view of the tree's root page (an empty root leaf, as
//    InitRootLeaf leaves it; the view must outlive the build) with the number of entries that will be added; Add takes
//    each (key, reference) in order, Finish ends the build. Exactly Count
//    entries must be added (std::logic_error otherwise: a misuse, as is a
//    tree that is not empty or whose pages Serves refuses).
//  * The tree is the one key-by-key appends would leave: leaves and nodes
//    filled as a split of the last page of a level fills them (the same
//    SplitPoint, at least two entries a page), the last page of a level
//    holding the rest (more than a split leaves it, at most what fits); pages of a level linked both ways; a node's entry i
//    points to child i with the first key of that child's subtree, the
//    first entry of the first page of a level all zero; the root page keeps
//    its number and holds the top level (a leaf when every entry fits it).
//  * Pages come from the root's page manager in the given session, so the
//    session's commit or rollback keeps or drops the whole tree together.
// Errors: the page manager's errors pass through; the pages written so far
//  stay in the session, whose rollback discards them.
// Threads: one build at a time, under the database's lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/storage/btree/btree_page.h"

namespace vsx {

class TVSXBTreeBulkBuild {
 public:
  TVSXBTreeBulkBuild(TVSXBTreePage& root, std::int32_t sessionID, std::int64_t count);
  ~TVSXBTreeBulkBuild();
  TVSXBTreeBulkBuild(const TVSXBTreeBulkBuild&) = delete;
  TVSXBTreeBulkBuild& operator=(const TVSXBTreeBulkBuild&) = delete;

  void Add(const std::byte* key, const std::byte* ref);
  void Finish();

  // Entries a page of a level holds in a build: what an append's split
  // leaves on a page of that capacity, two at least (so that every level
  // above has fewer pages), never more than fit.
  static std::int32_t FillOf(std::int32_t capacity) noexcept;
  // Whether the tree's pages hold three entries at least on every level:
  // on pages of two a tree of full pages splits up to its root on every
  // later insert, so such trees are filled by inserts instead.
  static bool Serves(const TVSXBTreePage& root) noexcept;

 private:
  struct TLevel {
    TVSXBTreePagePtr Page;       // the page being filled; null before the first entry
    std::int32_t Fill = 0;       // entries a page of this level takes
    std::int64_t FilledPages = 0;  // pages left at Fill; the next, the last, takes the rest
    std::int64_t Pages = 0;      // pages started
    bool IsRoot = false;         // this level is written into the root page
    std::int64_t Added = 0;      // entries added to the level
  };

  // Adds an entry to level; a key of null writes zeros (the first entry of
  // a level's first page, above the leaves).
  void AddToLevel(std::size_t level, const std::byte* key, const std::byte* ref);

  TVSXBTreePage& m_root;
  std::int32_t m_sessionID;
  std::int64_t m_count;
  std::int64_t m_added = 0;
  std::vector<TLevel> m_levels;
};

}  // namespace vsx
