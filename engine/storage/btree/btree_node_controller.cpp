// Node bodies of the tree operations that descend: choosing children,
// searching, the first and last keys, freeing and checking a subtree.
#include "engine/storage/btree/btree_node_controller.h"

#include <algorithm>
#include <cstring>

#include "engine/storage/btree/btree_errors.h"
#include "engine/storage/btree/btree_page.h"
#include "engine/storage/btree/search_condition_kind.h"

namespace vsx {
namespace {

EngineBuffer NewRef(const TVSXBTreeKeyRef& keyRef) {
  return EngineBuffer(std::max<std::int32_t>(keyRef.RefSize(), 1), /*zeroed=*/true);
}

}  // namespace

// Reads the pair from the leaf below the entry, not from the separator stored here. LoadPage is
// used instead of LoadChild so that this look ahead is not entered among the visited pages; the
// descent would otherwise take its own child for a repeated link.
int TVSXBTreeNodeController::CompareWithEntry(bool, std::int32_t sessionID, std::int32_t entryNo,
                                              const std::byte* ref, const std::byte* key) {
  TVSXBTreeKeyRef& keyRef = Page().KeyRef();
  EngineBuffer firstKey = keyRef.AllocKey();
  EngineBuffer firstRef = NewRef(keyRef);
  {
    // The block ends the child's pin before the comparison, which needs just the two copies.
    TVSXBTreePagePtr child = Page().LoadPage(sessionID, Page().ChildPageNo(entryNo));
    child->GetFirstKeyAndRef(sessionID, firstKey.data(), firstRef.data());
  }
  // The searched key came from the layout's record buffer: prefix ties are
  // settled by that buffer, the same one the leaves compare with.
  int result = keyRef.CompareSearchKey(key, firstKey.data(), firstRef.data(), nullptr, sessionID, /*leafMode=*/true);
  if (result == 0) result = CompareRefs(ref, firstRef.data(), keyRef.RefSize());
  return result;
}

// A found separator leads to its own child; otherwise the child before the insert position covers
// the key, so not found at 3 means child 2. The pushed entry is what InsertSeparator and
// DeleteSeparator read when a split or merge below climbs back to this level.
std::int32_t TVSXBTreeNodeController::ChooseChild(std::int32_t sessionID, const std::byte* key, TVSXKeyPath& path,
                                                  const std::byte* ref) {
  std::uint8_t code = 0;
  const std::int32_t position = BinarySearch(/*leafMode=*/false, sessionID, kSearchAnyEqual, code, 1, ref, key);
  const std::int32_t child = code == kSearchNotFound ? position - 1 : position;
  path.Push(Page().GetPageNo(), child, Page().EntryCount());
  return child;
}

bool TVSXBTreeNodeController::InsertKey(std::int32_t sessionID, const std::byte* key, TVSXKeyPath& path,
                                        const std::byte* ref, bool refuseEqualKey) {
  const std::int32_t child = ChooseChild(sessionID, key, path, ref);
  // Goes to the child's controller directly, since TVSXBTreePage::InsertKey passes refuseEqualKey
  // as false. The temporary page pointer lives until the call returns, so the pages above stay
  // pinned while the insert runs.
  return Page().LoadChild(sessionID, child)->Controller().InsertKey(sessionID, key, path, ref, refuseEqualKey);
}

bool TVSXBTreeNodeController::DeleteKey(std::int32_t sessionID, const std::byte* key, TVSXKeyPath& path,
                                        const std::byte* ref) {
  const std::int32_t child = ChooseChild(sessionID, key, path, ref);
  // The child's DeleteKey calls StartOperation, which resets nothing here because LoadChild made
  // the child share this page's visited set.
  return Page().LoadChild(sessionID, child)->DeleteKey(sessionID, key, path, ref);
}

bool TVSXBTreeNodeController::FindEntry(std::int32_t sessionID, const std::byte* key, TVSXKeyPath& path,
                                        const std::byte* ref) {
  std::int32_t first = 0;
  std::int32_t last = -1;
  GetChildRange(sessionID, key, last, first, sckEqual);
  for (std::int32_t i = first; i <= last; ++i) {
    path.Push(Page().GetPageNo(), i, Page().EntryCount());
    if (Page().LoadChild(sessionID, i)->FindEntry(sessionID, key, path, ref)) return true;
    // A failed child is taken off so that its sibling is pushed at the same level; on success the
    // entry stays and path leads to the match.
    path.Pop();
  }
  return false;
}

bool TVSXBTreeNodeController::FirstEntry(std::int32_t sessionID, TVSXKeyPath& path) {
  path.Push(Page().GetPageNo(), 0, Page().EntryCount());
  return Page().LoadChild(sessionID, 0)->FirstEntry(sessionID, path);
}

bool TVSXBTreeNodeController::LastEntry(std::int32_t sessionID, TVSXKeyPath& path) {
  const std::int32_t last = Page().EntryCount() - 1;
  path.Push(Page().GetPageNo(), last, Page().EntryCount());
  return Page().LoadChild(sessionID, last)->LastEntry(sessionID, path);
}

bool TVSXBTreeNodeController::LocateEntry(std::int32_t sessionID, bool forward, TVSXKeyPath& path,
                                          std::uint8_t conditionKind, const std::byte* key) {
  std::int32_t first = 0;
  std::int32_t last = -1;
  GetChildRange(sessionID, key, last, first, conditionKind);
  const std::int32_t step = forward ? 1 : -1;
  // For children 2 to 4 a backward scan tries 4, 3, 2. An empty range, such as 0 to -1, runs no
  // pass and gives false.
  for (std::int32_t i = forward ? first : last; forward ? i <= last : i >= first; i += step) {
    path.Push(Page().GetPageNo(), i, Page().EntryCount());
    if (Page().LoadChild(sessionID, i)->LocateEntry(sessionID, forward, path, conditionKind, key)) return true;
    path.Pop();
  }
  return false;
}

void TVSXBTreeNodeController::GetChildRange(std::int32_t sessionID, const std::byte* key, std::int32_t& last,
                                            std::int32_t& first, std::uint8_t conditionKind) {
  const std::int32_t count = Page().EntryCount();
  first = 0;
  last = count - 1;
  if (key == nullptr || conditionKind == sckNone) return;
  // With prefix columns a separator that compares equal here may lie on
  // either side of the key: the child at its edge is taken as well.
  const bool unsure = Page().KeyRef().HasPrefixColumns();
  std::uint8_t code = 0;
  // The searches report through the shared code, so a case must test it before searching again.
  auto search = [&](std::uint8_t kind) {
    return BinarySearch(/*leafMode=*/false, sessionID, kind, code, 1, nullptr, key);
  };
  switch (conditionKind) {
    case sckEqual: {
      // One search: the separators equal to the key stand side by side after
      // the first of them, so the last is found by stepping on from there.
      const std::int32_t firstEqual = search(kSearchFirstEqual);
      // Entries equal to a separator can already begin at the end of the child before it. With
      // separators 5, 10, 20, 20, 30 at entries 0 to 4, key 20 gives firstEqual 2 and children 1
      // to 3; key 15 is not found at 2 and gives child 1 alone.
      first = firstEqual - 1;
      last = first;
      if (code == kSearchFound) {
        last = firstEqual;
        while (last + 1 < count && CompareKeyWithEntry(/*leafMode=*/false, sessionID, last + 1, key) == 0) ++last;
      }
      break;
    }
    case sckLess:
      // With the same separators key 20 gives last 1, as child 2 starts at 20; unsure widens that
      // to 3.
      last = search(kSearchFirstEqual) - 1;
      if (unsure && code == kSearchFound) last = search(kSearchLastEqual);
      break;
    case sckGreater: {
      const std::int32_t position = search(kSearchLastEqual);
      // Key 20 gives first 3, as larger keys start in the last equal child at the earliest; unsure
      // moves first back to 1.
      first = code == kSearchFound ? position : position - 1;
      if (unsure && code == kSearchFound) first = search(kSearchFirstEqual) - 1;
      break;
    }
    // This kind and the next already take the children that unsure would add: key 20 gives last 3
    // here and first 1 below.
    case sckLessOrEqual: {
      const std::int32_t position = search(kSearchLastEqual);
      last = code == kSearchFound ? position : position - 1;
      break;
    }
    case sckGreaterOrEqual:
      first = search(kSearchFirstEqual) - 1;
      break;
    default:
      break;
  }
  // A key before the first separator can give -1. first is raised to 0, but last may stay -1,
  // which the callers' loops take as an empty range.
  first = std::max(first, 0);
  last = std::min(last, count - 1);
}

void TVSXBTreeNodeController::EdgeKeyAndRef(std::int32_t sessionID, bool first, std::byte* key, std::byte* ref) {
  TVSXBTreePagePtr held;
  TVSXBTreePage* page = &Page();
  // This walk records no visited pages; the level limit is what ends it when links form a circle.
  for (std::int32_t depth = 0; !page->IsLeaf(); ++depth) {
    if (depth >= TVSXKeyPath::kMaxLevels) RaiseIndexTooDeep();
    const std::int32_t entryNo = first ? 0 : page->EntryCount() - 1;
    // page may be the one that held owns, so the child is loaded before held lets the old page go.
    TVSXBTreePagePtr child = page->LoadPage(sessionID, page->ChildPageNo(entryNo));
    held = std::move(child);
    page = held.get();
  }
  TVSXBTreeLeafController& leaf = page->LeafController();
  if (first) {
    leaf.GetFirstKeyAndRef(sessionID, key, ref);
  } else {
    leaf.GetLastKeyAndRef(sessionID, key, ref);
  }
}

void TVSXBTreeNodeController::GetFirstKey(std::int32_t sessionID, std::byte* key) {
  EdgeKeyAndRef(sessionID, true, key, nullptr);
}
void TVSXBTreeNodeController::GetLastKey(std::int32_t sessionID, std::byte* key) {
  EdgeKeyAndRef(sessionID, false, key, nullptr);
}
void TVSXBTreeNodeController::GetFirstKeyAndRef(std::int32_t sessionID, std::byte* key, std::byte* ref) {
  EdgeKeyAndRef(sessionID, true, key, ref);
}
void TVSXBTreeNodeController::GetLastKeyAndRef(std::int32_t sessionID, std::byte* key, std::byte* ref) {
  EdgeKeyAndRef(sessionID, false, key, ref);
}

void TVSXBTreeNodeController::FreePages(std::int32_t sessionID, bool keepRoot) {
  FreeSubtree(sessionID, keepRoot, 0);
}

// Children go first because their page numbers are read from this page. The recursion uses
// NodeController directly, as the public FreePages would start the depth at 0 again.
void TVSXBTreeNodeController::FreeSubtree(std::int32_t sessionID, bool keepRoot, std::int32_t depth) {
  TVSXBTreePage& page = Page();
  if (page.GetPageNo() == -1) return;
  if (depth >= TVSXKeyPath::kMaxLevels) RaiseIndexTooDeep();
  for (std::int32_t i = 0; i < page.EntryCount(); ++i) {
    // A child that two damaged links share is given back once.
    TVSXBTreePagePtr child = page.LoadChild(sessionID, i, /*skipVisited=*/true);
    if (child == nullptr) continue;
    if (child->IsLeaf()) {
      child->LeafController().FreePages(sessionID, keepRoot);
    } else {
      child->NodeController().FreeSubtree(sessionID, keepRoot, depth + 1);
    }
  }
  if (!(page.IsRoot() && keepRoot)) page.DiscardPage(sessionID, page.GetPageNo());
}

}  // namespace vsx
