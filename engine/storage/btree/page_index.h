// engine/storage/btree/page_index.h
// TVSXBTreePageIndex: a map from a table's page numbers to an unsigned 16-bit
// value, kept in a B-tree with the page-number key layout (page_key_ref.h):
// leaf entries are 6 bytes (page number, value), node entries 8 (page
// number, child). Each page number occurs at most once; a page whose value
// would become 0 leaves the map. Two kinds: the record-page map (rows per
// page, record_page_index.h) and the BLOB-page map (bytes used per page,
// blob_page_index.h), which decide through CanAdd whether a page takes more.
//
// RootPageNo is kept by the owner (the table's stored header) and handed
// back with SetRootPageNo; -1 while the map has no pages. All changes go
// through the session's page versions.
//
// Errors (texts "Index error: invalid page number" unless said otherwise):
//  PathFirst / PathLast 20115 / 20116 without a root; PathNext / PathPrior
//  20099 / 20101 "Index error: invalid position" on an empty path and
//  20100 / 20102 when a level chain ends; FindPage 20117; GetPageValue 20107,
//  SetPageValue 20108, GetPageNo 20103 "Index error: invalid position";
//  AddToPage 20118 without a root, 20106 "Cannot add data item to page. Page
//  is full"; RemoveFromPage 20110 / 20111 "Invalid page number", 20112
//  "Index error: page is empty" when the page holds less than is removed.
// Threads: under the database's lock, one operation at a time.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/storage/btree/btree_path_walker.h"
#include "engine/storage/btree/page_key_ref.h"

namespace vsx {

class TVSXBTreePageIndex {
 public:
  explicit TVSXBTreePageIndex(TVSXPageManager& pageManager);
  virtual ~TVSXBTreePageIndex() = default;
  TVSXBTreePageIndex(const TVSXBTreePageIndex&) = delete;
  TVSXBTreePageIndex& operator=(const TVSXBTreePageIndex&) = delete;

  // Whether a page holding value can take amount more.
  virtual bool CanAdd(std::uint16_t value, std::int32_t amount) const = 0;

  void CreateTree(std::int32_t sessionID);
  void DropTree(std::int32_t sessionID);
  void EmptyTree(std::int32_t sessionID);
  std::int32_t RootPageNo() const noexcept { return m_rootPageNo; }
  void SetRootPageNo(std::int32_t pageNo) noexcept { m_rootPageNo = pageNo; }

  TVSXBTreePagePtr NewRootPage(std::int32_t sessionID) {
    return TVSXBTreePage::New(m_pageManager, m_keyRef, sessionID);
  }
  TVSXBTreePagePtr LoadIndexPage(std::int32_t sessionID, std::int32_t pageNo) {
    return TVSXBTreePage::Load(m_pageManager, m_keyRef, sessionID, pageNo);
  }

  bool PathFirst(std::int32_t sessionID, TVSXKeyPath& path) { return m_walker.PathFirst(sessionID, m_rootPageNo, path); }
  bool PathLast(std::int32_t sessionID, TVSXKeyPath& path) { return m_walker.PathLast(sessionID, m_rootPageNo, path); }
  bool PathNext(std::int32_t sessionID, TVSXKeyPath& path) { return m_walker.PathNext(sessionID, path); }
  bool PathPrior(std::int32_t sessionID, TVSXKeyPath& path) { return m_walker.PathPrior(sessionID, path); }

  bool FindPage(std::int32_t sessionID, std::int32_t pageNo, TVSXKeyPath& path);
  std::uint16_t GetPageValue(std::int32_t sessionID, const TVSXKeyPath& path);
  void SetPageValue(std::int32_t sessionID, const TVSXKeyPath& path, std::uint16_t value);
  std::int32_t GetPageNo(std::int32_t sessionID, const TVSXKeyPath& path);

  // A page with room for amount more: the page this map last answered or
  // took in first (rows go on arriving there), then the last leaf (from its
  // end) and the first leaf (from its start) only. found, when given, gets
  // the path to the page's entry, for an AddToPage that follows before
  // anything else changes the map.
  bool FindPageWithRoom(std::int32_t sessionID, std::int32_t amount, std::int32_t& pageNo,
                        TVSXKeyPath* found = nullptr);
  // FindPageWithRoom and the AddToPage that follows in one visit of the
  // page's leaf: pageNo's value has grown by amount; false, and nothing
  // changed, when no page has room.
  bool AddToPageWithRoom(std::int32_t sessionID, std::int32_t amount, std::int32_t& pageNo);
  void AddToPage(std::int32_t sessionID, std::int32_t amount, std::int32_t pageNo);
  // AddToPage through the path FindPageWithRoom gave for pageNo, without a
  // second search; a path whose entry is not pageNo's any more searches.
  void AddToPageAt(std::int32_t sessionID, std::int32_t amount, std::int32_t pageNo, const TVSXKeyPath& found);
  // newValue >= 0 stores it (0 removes the page); < 0 subtracts amount.
  void RemoveFromPage(std::int32_t sessionID, std::int32_t amount, std::int32_t newValue, std::int32_t pageNo);

  TVSXPageManager& PageManager() const noexcept { return m_pageManager; }
  TVSXPageKeyRef& KeyRef() noexcept { return m_keyRef; }

 protected:
  // Every (page number, value) from the first page on while visit answers true.
  void ForEachPage(std::int32_t sessionID, const std::function<bool(std::int32_t, std::uint16_t)>& visit);
  TVSXBTreePathWalker& Walker() noexcept { return m_walker; }

 private:
  TVSXPageManager& m_pageManager;
  TVSXPageKeyRef m_keyRef;
  TVSXBTreePathWalker m_walker;
  // The value of the entry at path / entryNo of leaf grows by amount (20106
  // when the page cannot take it).
  void AddAtEntry(std::int32_t sessionID, std::int32_t amount, const TVSXKeyPath& path);
  void AddToEntry(TVSXBTreePage& leaf, std::int32_t entryNo, std::int32_t amount);
  // FindPageWithRoom's search; take(leaf, entryNo, path) is given the entry
  // of the page found, its leaf still loaded.
  template <class Take>
  bool SearchPageWithRoom(std::int32_t sessionID, std::int32_t amount, std::int32_t& pageNo, Take&& take);

  std::int32_t m_rootPageNo = -1;
  // Only a guess: it is looked up in the map as it stands before it is used.
  std::int32_t m_roomHint = -1;
};

// The value (u16) and the page number (i32) of entry entryNo of a map leaf.
std::uint16_t PageIndexValue(const TVSXBTreePage& leaf, std::int32_t entryNo);
std::int32_t PageIndexPageNo(const TVSXBTreePage& leaf, std::int32_t entryNo);

}  // namespace vsx
