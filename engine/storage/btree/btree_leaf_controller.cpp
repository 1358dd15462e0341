#include "engine/storage/btree/btree_leaf_controller.h"

#include <cstring>
#include <string>

#include "engine/storage/base/invariants.h"
#include "engine/storage/btree/btree_errors.h"
#include "engine/storage/btree/btree_page.h"

namespace vsx {

int TVSXBTreeLeafController::CompareWithEntry(bool, std::int32_t, std::int32_t entryNo, const std::byte* ref,
                                              const std::byte*) {
  return CompareRefWithEntry(ref, entryNo);
}

bool TVSXBTreeLeafController::EqualKeyBeside(std::int32_t sessionID, const std::byte* key, std::int32_t position) {
  TVSXBTreePage& page = Page();
  const std::int32_t count = page.EntryCount();
  // Pairs are ordered by key, then reference: entries with the key stand
  // right before or right after the new pair's place, which may be the
  // edge of the leaf, the equal key then ending the previous leaf or
  // starting the next one.
  const auto equalAt = [&](TVSXBTreePage& leaf, std::int32_t entryNo) {
    return leaf.Controller().CompareKeyWithEntry(/*leafMode=*/true, sessionID, entryNo, key) == 0;
  };
  const auto equalInNeighbour = [&](std::int32_t pageNo, bool last) {
    if (pageNo == -1) return false;
    TVSXBTreePagePtr neighbour = page.LoadPage(sessionID, pageNo);
    if (!neighbour->IsLeaf() || neighbour->EntryCount() == 0) RaiseDamagedIndexPage(pageNo);
    return equalAt(*neighbour, last ? neighbour->EntryCount() - 1 : 0);
  };
  if (position > 0 ? equalAt(page, position - 1) : equalInNeighbour(page.PrevPageNo(), /*last=*/true)) return true;
  return position < count ? equalAt(page, position) : equalInNeighbour(page.NextPageNo(), /*last=*/false);
}

bool TVSXBTreeLeafController::InsertKey(std::int32_t sessionID, const std::byte* key, TVSXKeyPath& path,
                                        const std::byte* ref, bool refuseEqualKey) {
  std::uint8_t code = 0;
  const std::int32_t position = BinarySearch(/*leafMode=*/true, sessionID, kSearchAnyEqual, code, 0, ref, key);
  if (refuseEqualKey && EqualKeyBeside(sessionID, key, position)) return false;
  InsertEntry(key, ref, position);
  if constexpr (kCheckInvariants) CheckEntryOrder(position);
  if (IsOverfilled()) {
    SplitPage(sessionID, path, /*appended=*/position == Page().EntryCount() - 1);
    return true;
  }
  Page().MarkModified();
  path.Push(Page().GetPageNo(), position, Page().EntryCount());
  return true;
}

void TVSXBTreeLeafController::RemoveFoundEntry(std::int32_t entryNo, const std::byte* key, const std::byte* ref) {
  DeleteEntry(entryNo);
  if constexpr (kCheckInvariants) {
    if (entryNo < Page().EntryCount() && CompareRefWithEntry(ref, entryNo) == 0 &&
        (key == nullptr || CompareKeyWithEntry(/*leafMode=*/false, -1, entryNo, key) == 0))
      BrokenInvariant("B-tree", 3, "page " + std::to_string(Page().GetPageNo()) + " still holds a deleted pair");
  }
  Page().MarkModified();
}

bool TVSXBTreeLeafController::DeleteKey(std::int32_t sessionID, const std::byte* key, TVSXKeyPath& path,
                                        const std::byte* ref) {
  std::int32_t entryNo = -1;
  if (!FindEntryByKeyAndRef(sessionID, key, entryNo, ref)) return false;
  RemoveFoundEntry(entryNo, key, ref);
  const std::int32_t pageNo = Page().GetPageNo();
  // A merge gives this page back (and may collapse the root onto a
  // sibling): nobody may take it for a leaf of the tree any more.
  const bool merged = IsUnderfilled() && TryMerge(sessionID, path);
  Page().KeyRef().RemovedFromLeaf = merged ? -1 : pageNo;
  return true;
}

bool TVSXBTreeLeafController::DeleteKeyWithoutMerge(std::int32_t sessionID, const std::byte* key,
                                                    const std::byte* ref) {
  // A key before the leaf's first one is not here: told with one comparison
  // (the search below settles one past its last with one as well).
  if (Page().EntryCount() == 0 || CompareKeyWithEntry(/*leafMode=*/true, sessionID, 0, key) < 0) return false;
  std::int32_t entryNo = -1;
  if (!FindEntryByKeyAndRef(sessionID, key, entryNo, ref)) return false;
  // Underfilled after the removal, the page would try to merge, which needs
  // the path from the root: that removal goes the whole way down instead.
  const std::int64_t usedAfter = std::int64_t{Page().EntryCount() - 1} * Page().EntrySize();
  if (!Page().IsRoot() && usedAfter < (Page().PageDataSize() - Page().HeaderSize()) / 2) return false;
  RemoveFoundEntry(entryNo, key, ref);
  return true;
}

void TVSXBTreeLeafController::FreePages(std::int32_t sessionID, bool keepRoot) {
  if (Page().IsRoot() && keepRoot) return;
  Page().DiscardPage(sessionID, Page().GetPageNo());
}

void TVSXBTreeLeafController::CheckIntegrity(std::int32_t, TVSXKeyPath&) {
  TVSXBTreePage& page = Page();
  const bool wholeKeys = !page.KeyRef().HasPrefixColumns();
  for (std::int32_t i = 0; i + 1 < page.EntryCount(); ++i) {
    const int keys = CompareKeyWithEntry(/*leafMode=*/false, -1, i + 1, page.EntryKey(i));
    const int refs = CompareRefs(page.EntryRef(i), page.EntryRef(i + 1), page.KeyRef().RefSize());
    if (keys > 0 || (wholeKeys && keys == 0 && refs >= 0)) RaiseIndexIntegrityError(20028, page.GetPageNo(), i);
  }
}

bool TVSXBTreeLeafController::FindEntry(std::int32_t sessionID, const std::byte* key, TVSXKeyPath& path,
                                        const std::byte* ref) {
  std::int32_t entryNo = -1;
  if (!FindEntryByKeyAndRef(sessionID, key, entryNo, ref)) return false;
  path.Push(Page().GetPageNo(), entryNo, Page().EntryCount());
  return true;
}

bool TVSXBTreeLeafController::FirstEntry(std::int32_t, TVSXKeyPath& path) {
  if (Page().EntryCount() == 0) return false;
  path.Push(Page().GetPageNo(), 0, Page().EntryCount());
  return true;
}

bool TVSXBTreeLeafController::LastEntry(std::int32_t, TVSXKeyPath& path) {
  const std::int32_t count = Page().EntryCount();
  if (count == 0) return false;
  path.Push(Page().GetPageNo(), count - 1, count);
  return true;
}

bool TVSXBTreeLeafController::LocateEntry(std::int32_t sessionID, bool forward, TVSXKeyPath& path,
                                          std::uint8_t conditionKind, const std::byte* key) {
  return forward ? LocateForward(sessionID, key, path, conditionKind)
                 : LocateBackward(sessionID, key, path, conditionKind);
}

namespace {

// Key and reference of the first or last entry; an empty root gives zeros,
// while an empty page elsewhere breaks the tree's invariants.
void EdgeEntry(TVSXBTreePage& page, bool first, std::byte* key, std::byte* ref) {
  const std::int32_t count = page.EntryCount();
  if (count == 0) {
    if (!page.IsRoot()) RaiseDamagedIndexPage(page.GetPageNo());
    if (key != nullptr) std::memset(key, 0, static_cast<std::size_t>(page.KeySize()));
    if (ref != nullptr) std::memset(ref, 0, static_cast<std::size_t>(page.RefSize()));
    return;
  }
  const std::int32_t entryNo = first ? 0 : count - 1;
  if (key != nullptr) std::memcpy(key, page.EntryKey(entryNo), static_cast<std::size_t>(page.KeySize()));
  if (ref != nullptr) std::memcpy(ref, page.EntryRef(entryNo), static_cast<std::size_t>(page.RefSize()));
}

}  // namespace

void TVSXBTreeLeafController::GetFirstKey(std::int32_t, std::byte* key) {
  EdgeEntry(Page(), true, key, nullptr);
}
void TVSXBTreeLeafController::GetLastKey(std::int32_t, std::byte* key) {
  EdgeEntry(Page(), false, key, nullptr);
}
void TVSXBTreeLeafController::GetFirstKeyAndRef(std::int32_t, std::byte* key, std::byte* ref) {
  EdgeEntry(Page(), true, key, ref);
}
void TVSXBTreeLeafController::GetLastKeyAndRef(std::int32_t, std::byte* key, std::byte* ref) {
  EdgeEntry(Page(), false, key, ref);
}

}  // namespace vsx
