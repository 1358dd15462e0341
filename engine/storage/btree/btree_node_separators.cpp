// Node separators: a new child after a split, a child gone after a merge, and
// pulling a lone child up into the root.
#include <array>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/invariants.h"
#include "engine/storage/btree/btree_errors.h"
#include "engine/storage/btree/btree_node_controller.h"
#include "engine/storage/btree/btree_page.h"

namespace vsx {

void TVSXBTreeNodeController::InsertSeparator(std::int32_t sessionID, const std::byte* key, TVSXKeyPath& path,
                                              std::int32_t childPageNo) {
  TVSXBTreePage& page = Page();
  std::array<std::byte, 4> ref{};
  codec::StoreI32LE(ref.data(), childPageNo);
  const std::int32_t count = page.EntryCount();
  const std::int32_t position = count > 1 ? path.Level(path.CurrentLevel()).EntryNo + 1 : count;
  InsertEntry(key, ref.data(), position);
  if constexpr (kCheckInvariants) {
    if (key != nullptr) CheckEntryOrder(position);
  }
  if (IsOverfilled()) {
    SplitPage(sessionID, path, /*appended=*/position == page.EntryCount() - 1);
  } else {
    page.MarkModified();
  }
}

void TVSXBTreeNodeController::SetKeyOnPathLevel(std::int32_t sessionID, const TVSXKeyPath& path, std::int32_t level,
                                                std::int32_t entryNo, const std::byte* key) {
  TVSXBTreePagePtr ancestor = Page().LoadPage(sessionID, path.Level(level).PageNo);
  if (entryNo < 0 || entryNo >= ancestor->EntryCount()) RaiseDamagedIndexPage(ancestor->GetPageNo());
  ancestor->SetEntryKey(entryNo, key);
}

void TVSXBTreeNodeController::DeleteSeparator(std::int32_t sessionID, TVSXKeyPath& path, bool mergedIntoPrevious,
                                              const std::byte* mergedFirstKey) {
  TVSXBTreePage& page = Page();
  const std::int32_t current = path.CurrentLevel();
  const std::int32_t gone = path.Level(current).EntryNo;
  if (gone < 0 || gone >= page.EntryCount()) RaiseDamagedIndexPage(page.GetPageNo());
  if (mergedIntoPrevious) {
    // The gone child's keys moved left across the boundary above this node:
    // the nearest ancestor separator on the path rises to this node's next
    // separator. A node left without entries leaves its level instead, and
    // that merge keeps the separators true.
    if (gone == 0 && page.EntryCount() > 1) {
      for (std::int32_t level = current - 1; level >= 0; --level) {
        const std::int32_t entryNo = path.Level(level).EntryNo;
        if (entryNo > 0) {
          SetKeyOnPathLevel(sessionID, path, level, entryNo, page.EntryKey(1));
          break;
        }
      }
    }
  } else {
    // The next page now starts with the gone child's keys: its separator,
    // here or in the nearest ancestor where the path turns right, becomes
    // that page's first key (never this node's entry 0, whose key may be
    // all zeros).
    if (mergedFirstKey != nullptr) {
      if (gone + 1 < page.EntryCount()) {
        page.SetEntryKey(gone + 1, mergedFirstKey);
      } else {
        std::int32_t level = current - 1;
        while (level >= 0 && path.Level(level).EntryNo == path.Level(level).EntryCount - 1) --level;
        if (level >= 0) SetKeyOnPathLevel(sessionID, path, level, path.Level(level).EntryNo + 1, mergedFirstKey);
      }
    }
  }
  DeleteEntry(gone);
  page.MarkModified();
  if (page.IsRoot()) {
    if (page.EntryCount() == 1) CollapseRoot(sessionID);
  } else if (IsUnderfilled()) {
    TryMerge(sessionID, path);
  }
}

void TVSXBTreeNodeController::CollapseRoot(std::int32_t sessionID) {
  TVSXBTreePage& root = Page();
  // A root node with a single child holds no separator: the child takes its
  // place, as often as that leaves a single child again.
  for (std::int32_t step = 0; !root.IsLeaf() && root.EntryCount() == 1; ++step) {
    if (step >= TVSXKeyPath::kMaxLevels) RaiseIndexTooDeep();
    const std::int32_t childNo = root.ChildPageNo(0);
    if (childNo == root.GetPageNo()) RaiseDamagedIndexPage(childNo);
    TVSXBTreePagePtr child = root.LoadPage(sessionID, childNo);
    root.CopyFrom(*child, 0, child->EntryCount());
    root.SetIsRoot(true);
    root.SetPrevPageNo(-1);
    root.SetNextPageNo(-1);
    root.DiscardPage(sessionID, childNo);
  }
}

}  // namespace vsx
