/*
 * Maintains a B-tree map from page numbers to 16-bit values and finds pages that can take more.
 * Most operations go from FindPage, which fills a key path, to the leaf loaded through that path,
 * where the value is read or overwritten in place. Inserting and deleting start at the root
 * instead, because they may change the tree's shape. The derived class decides through CanAdd what
 * counts as room. A path holds only until the tree changes, and a root must exist before pages are
 * looked up or added.
 */
#include "engine/storage/btree/page_index.h"

#include <array>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/btree/search_condition_kind.h"

namespace vsx {
namespace {

// The pairs are forward and backward: no root for PathFirst and PathLast, then an empty path and a
// broken level chain for PathNext and PathPrior.
constexpr TVSXPathWalkErrors kPageIndexPathErrors{
    {20115, "Index error: invalid page number"}, {20116, "Index error: invalid page number"},
    {20099, "Index error: invalid position"},    {20101, "Index error: invalid position"},
    {20100, "Index error: invalid page number"}, {20102, "Index error: invalid page number"},
};

// Must give the byte order TVSXPageKeyRef compares by: page 258 becomes 02 01 00 00.
std::array<std::byte, 4> KeyOf(std::int32_t pageNo) {
  std::array<std::byte, 4> key{};
  codec::StoreI32LE(key.data(), pageNo);
  return key;
}

// The low byte comes first, as PageIndexValue reads it: 300 becomes 2C 01.
std::array<std::byte, 2> RefOf(std::uint16_t value) {
  std::array<std::byte, 2> ref{};
  codec::StoreU16LE(ref.data(), value);
  return ref;
}

}  // namespace

std::uint16_t PageIndexValue(const TVSXBTreePage& leaf, std::int32_t entryNo) {
  return codec::LoadU16LE(leaf.EntryRef(entryNo));
}

std::int32_t PageIndexPageNo(const TVSXBTreePage& leaf, std::int32_t entryNo) {
  return codec::LoadI32LE(leaf.EntryKey(entryNo));
}

// The walker is given m_keyRef, so that member has to stay declared before m_walker.
TVSXBTreePageIndex::TVSXBTreePageIndex(TVSXPageManager& pageManager)
    : m_pageManager(pageManager), m_walker(pageManager, m_keyRef, kPageIndexPathErrors) {}

// Only the new root is recorded; a tree already present has to be dropped first, or its pages stay
// allocated.
void TVSXBTreePageIndex::CreateTree(std::int32_t sessionID) {
  TVSXBTreePagePtr root = NewRootPage(sessionID);
  root->InitRootLeaf();
  m_rootPageNo = root->GetPageNo();
}

void TVSXBTreePageIndex::DropTree(std::int32_t sessionID) {
  if (m_rootPageNo == -1) return;
  LoadIndexPage(sessionID, m_rootPageNo)->FreePages(sessionID, /*keepRoot=*/false);
  m_rootPageNo = -1;
}

// The root page survives, so the root number the owner has stored stays valid. It has to be set up
// again as an empty leaf once the pages below it are gone.
void TVSXBTreePageIndex::EmptyTree(std::int32_t sessionID) {
  if (m_rootPageNo == -1) return;
  TVSXBTreePagePtr root = LoadIndexPage(sessionID, m_rootPageNo);
  root->FreePages(sessionID, /*keepRoot=*/true);
  root->InitRootLeaf();
}

// Answers false when the page is not in the map; a missing root is an error instead.
bool TVSXBTreePageIndex::FindPage(std::int32_t sessionID, std::int32_t pageNo, TVSXKeyPath& path) {
  if (m_rootPageNo == -1) throw EVSXException(20117, "Index error: invalid page number");
  path.Clear();
  const auto key = KeyOf(pageNo);
  return LoadIndexPage(sessionID, m_rootPageNo)->LocateEntry(sessionID, true, path, sckEqual, key.data());
}

std::uint16_t TVSXBTreePageIndex::GetPageValue(std::int32_t sessionID, const TVSXKeyPath& path) {
  TVSXBTreePagePtr leaf = m_walker.LoadPathLeaf(sessionID, path, 20107);
  return PageIndexValue(*leaf, path.Deepest().EntryNo);
}

// Overwrites the value without asking CanAdd, and a 0 stays in the map; RemoveFromPage is what
// deletes an entry.
void TVSXBTreePageIndex::SetPageValue(std::int32_t sessionID, const TVSXKeyPath& path, std::uint16_t value) {
  TVSXBTreePagePtr leaf = m_walker.LoadPathLeaf(sessionID, path, 20108);
  leaf->SetEntryRef(path.Deepest().EntryNo, RefOf(value).data());
}

std::int32_t TVSXBTreePageIndex::GetPageNo(std::int32_t sessionID, const TVSXKeyPath& path) {
  TVSXBTreePagePtr leaf = m_walker.LoadPathLeaf(sessionID, path, 20103);
  return PageIndexPageNo(*leaf, path.Deepest().EntryNo);
}

// Tries the hinted page, then the last leaf backwards, then the first leaf forwards. The take
// callback runs while the leaf is still loaded, so it can change the entry without another search.
template <class Take>
bool TVSXBTreePageIndex::SearchPageWithRoom(std::int32_t sessionID, std::int32_t amount, std::int32_t& pageNo,
                                            Take&& take) {
  TVSXKeyPath path;
  // The page filled lately usually has room still: one search instead of a
  // scan past every full page of the last leaf.
  if (m_roomHint != -1 && m_rootPageNo != -1) {
    // The hinted page may have left the map or the tree may have been rebuilt, so it is searched
    // for afresh and its value tested again.
    if (FindPage(sessionID, m_roomHint, path)) {
      TVSXBTreePagePtr leaf = m_walker.LoadPathLeaf(sessionID, path, 20107);
      const std::int32_t entryNo = path.Deepest().EntryNo;
      if (CanAdd(PageIndexValue(*leaf, entryNo), amount)) {
        pageNo = m_roomHint;
        take(*leaf, entryNo, path);
        return true;
      }
    }
    // The hint is dropped when its page is gone or too full for this amount, so later calls do not
    // repeat the failed lookup.
    m_roomHint = -1;
    path.Clear();
  }
  const auto answer = [&](TVSXBTreePage& leaf, std::int32_t entryNo) {
    pageNo = PageIndexPageNo(leaf, entryNo);
    m_roomHint = pageNo;
    // The path was built for the end of the leaf, so its entry number is moved to the entry found
    // before take sees it.
    path.Deepest().EntryNo = entryNo;
    take(leaf, entryNo, path);
    return true;
  };
  // The last leaf first: pages added lately are the likeliest to have room.
  if (!PathLast(sessionID, path)) return false;
  {
    TVSXBTreePagePtr leaf = LoadIndexPage(sessionID, path.Deepest().PageNo);
    for (std::int32_t i = leaf->EntryCount() - 1; i >= 0; --i)
      if (CanAdd(PageIndexValue(*leaf, i), amount)) return answer(*leaf, i);
  }
  // Leaves between the last and the first are not searched, so false does not prove that every
  // page is full. In a tree with a single leaf this second scan goes over the same entries.
  if (!PathFirst(sessionID, path)) return false;
  TVSXBTreePagePtr leaf = LoadIndexPage(sessionID, path.Deepest().PageNo);
  for (std::int32_t i = 0; i < leaf->EntryCount(); ++i)
    if (CanAdd(PageIndexValue(*leaf, i), amount)) return answer(*leaf, i);
  return false;
}

bool TVSXBTreePageIndex::FindPageWithRoom(std::int32_t sessionID, std::int32_t amount, std::int32_t& pageNo,
                                          TVSXKeyPath* found) {
  // The path is copied out only when the caller asked for it.
  return SearchPageWithRoom(sessionID, amount, pageNo, [&](TVSXBTreePage&, std::int32_t, const TVSXKeyPath& path) {
    if (found) *found = path;
  });
}

bool TVSXBTreePageIndex::AddToPageWithRoom(std::int32_t sessionID, std::int32_t amount, std::int32_t& pageNo) {
  // The value grows inside the search, on the leaf already loaded, which saves the second descent
  // AddToPage would need.
  return SearchPageWithRoom(sessionID, amount, pageNo, [&](TVSXBTreePage& leaf, std::int32_t entryNo,
                                                           const TVSXKeyPath&) { AddToEntry(leaf, entryNo, amount); });
}

// A page not yet in the map is inserted with amount as its first value; a known page has amount
// added to its value.
void TVSXBTreePageIndex::AddToPage(std::int32_t sessionID, std::int32_t amount, std::int32_t pageNo) {
  if (m_rootPageNo == -1) throw EVSXException(20118, "Index error: invalid page number");
  TVSXKeyPath path;
  if (!FindPage(sessionID, pageNo, path)) {
    const auto key = KeyOf(pageNo);
    const auto ref = RefOf(static_cast<std::uint16_t>(amount));
    TVSXKeyPath insertPath;
    LoadIndexPage(sessionID, m_rootPageNo)->InsertKey(sessionID, key.data(), insertPath, ref.data());
    // A page just taken in becomes the hint, so the next search starts with it.
    m_roomHint = pageNo;
    return;
  }
  AddAtEntry(sessionID, amount, path);
}

void TVSXBTreePageIndex::AddToPageAt(std::int32_t sessionID, std::int32_t amount, std::int32_t pageNo,
                                     const TVSXKeyPath& found) {
  if (m_rootPageNo == -1) throw EVSXException(20118, "Index error: invalid page number");
  if (found.LevelCount() > 0) {
    TVSXBTreePagePtr leaf = m_walker.LoadPathLeaf(sessionID, found, 20107);
    const std::int32_t entryNo = found.Deepest().EntryNo;
    // The path may be out of date, so the entry number is checked against the leaf and the page
    // number compared before anything is written. Otherwise another page's value could grow.
    if (entryNo >= 0 && entryNo < leaf->EntryCount() && PageIndexPageNo(*leaf, entryNo) == pageNo) {
      AddToEntry(*leaf, entryNo, amount);
      return;
    }
  }
  AddToPage(sessionID, amount, pageNo);
}

void TVSXBTreePageIndex::AddAtEntry(std::int32_t sessionID, std::int32_t amount, const TVSXKeyPath& path) {
  // One load of the leaf for reading and changing the value.
  TVSXBTreePagePtr leaf = m_walker.LoadPathLeaf(sessionID, path, 20107);
  AddToEntry(*leaf, path.Deepest().EntryNo, amount);
}

void TVSXBTreePageIndex::AddToEntry(TVSXBTreePage& leaf, std::int32_t entryNo, std::int32_t amount) {
  const std::uint16_t value = PageIndexValue(leaf, entryNo);
  // The 16-bit value must not wrap, whatever CanAdd allows.
  if (!CanAdd(value, amount) || std::int64_t{value} + amount > 0xFFFF)
    throw EVSXException(20106, "Cannot add data item to page. Page is full");
  leaf.SetEntryRef(entryNo, RefOf(static_cast<std::uint16_t>(value + amount)).data());
}

// With 5 stored and newValue -1, amount 2 leaves 3, amount 5 leaves 0 and deletes the entry, and
// amount 6 raises 20112.
void TVSXBTreePageIndex::RemoveFromPage(std::int32_t sessionID, std::int32_t amount, std::int32_t newValue,
                                        std::int32_t pageNo) {
  if (m_rootPageNo == -1) throw EVSXException(20110, "Invalid page number");
  TVSXKeyPath path;
  if (!FindPage(sessionID, pageNo, path)) throw EVSXException(20111, "Invalid page number");
  // One load of the leaf for reading and changing the value.
  TVSXBTreePagePtr leaf = m_walker.LoadPathLeaf(sessionID, path, 20107);
  const std::int32_t entryNo = path.Deepest().EntryNo;
  const std::uint16_t stored = PageIndexValue(*leaf, entryNo);
  // A newValue of 0 or more is used as it is, and amount then plays no part.
  std::int32_t remaining = newValue;
  if (newValue < 0) {
    // Taking more than the page holds would wrap the value and keep a page
    // listed that holds nothing, or drop one that still does.
    if (stored == 0 || amount > stored) throw EVSXException(20112, "Index error: page is empty");
    remaining = stored - amount;
  }
  if (remaining != 0) {
    leaf->SetEntryRef(entryNo, RefOf(static_cast<std::uint16_t>(remaining)).data());
    return;
  }
  // The leaf is let go before the deletion, which descends from the root and may reshape or free
  // that very page.
  leaf.reset();
  const auto key = KeyOf(pageNo);
  // The deletion is given the value as stored, so key and reference both match the entry being
  // removed.
  const auto ref = RefOf(stored);
  TVSXKeyPath deletePath;
  (void)LoadIndexPage(sessionID, m_rootPageNo)->DeleteKey(sessionID, key.data(), deletePath, ref.data());
}

// A false from visit ends the whole walk, not just the current leaf. The leaf is loaded and being
// counted through while visit runs, so visit must not change the map.
void TVSXBTreePageIndex::ForEachPage(std::int32_t sessionID,
                                     const std::function<bool(std::int32_t, std::uint16_t)>& visit) {
  TVSXKeyPath path;
  if (!PathFirst(sessionID, path)) return;
  m_walker.WalkLeaves(sessionID, path.Deepest().PageNo, /*forward=*/true, [&](TVSXBTreePage& leaf) {
    for (std::int32_t i = 0; i < leaf.EntryCount(); ++i)
      if (!visit(PageIndexPageNo(leaf, i), PageIndexValue(leaf, i))) return false;
    return true;
  });
}

}  // namespace vsx
