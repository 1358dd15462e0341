// Splitting an overfilled page: the root into two new children, any other
// page into itself and a new right neighbour.
#include <algorithm>
#include <cstring>

#include "engine/storage/base/invariants.h"
#include "engine/storage/btree/btree_errors.h"
#include "engine/storage/btree/btree_page.h"
#include "engine/storage/btree/btree_page_controller.h"

namespace vsx {

void TVSXBTreePageController::SplitPage(std::int32_t sessionID, TVSXKeyPath& path, bool appended) {
  // Only the last page of a level: a page in the middle gets keys on both
  // sides later and is split evenly.
  appended = appended && m_page.NextPageNo() == -1;
  // The separators made below must not break the parent's order for a page
  // that was out of order already.
  if constexpr (kCheckInvariants) CheckNotDamaged();
  if (m_page.IsRoot()) {
    SplitRoot(sessionID, appended);
  } else {
    Split(sessionID, path, appended);
  }
}

std::int32_t TVSXBTreePageController::SplitPoint(std::int32_t count, bool appended) noexcept {
  // Each page keeps two entries at least; an append leaves an eighth (at
  // least two) to the new page, as entries that follow will fill it.
  if (!appended || count < 4) return count / 2;
  return count - std::max<std::int32_t>(2, count / 8);
}

void TVSXBTreePageController::LinkNeighbour(std::int32_t sessionID, std::int32_t pageNo, bool setPrev,
                                            std::int32_t value) {
  if (pageNo == -1) return;
  TVSXBTreePagePtr neighbour = m_page.LoadPage(sessionID, pageNo);
  if (setPrev) {
    neighbour->SetPrevPageNo(value);
  } else {
    neighbour->SetNextPageNo(value);
  }
}

std::int32_t TVSXBTreePageController::ClimbToParent(TVSXKeyPath& path) {
  if (path.CurrentLevel() < 1) RaiseDamagedIndexPage(m_page.GetPageNo());
  path.LevelUp();
  return path.CurrentPageNo();
}

void TVSXBTreePageController::Split(std::int32_t sessionID, TVSXKeyPath& path, bool appended) {
  const std::int32_t count = m_page.EntryCount();
  const std::int32_t half = SplitPoint(count, appended);
  TVSXBTreePagePtr right = m_page.NewPage(sessionID);
  right->CopyFrom(m_page, half, count - half);
  right->SetNextPageNo(m_page.NextPageNo());
  right->SetPrevPageNo(m_page.GetPageNo());
  LinkNeighbour(sessionID, right->NextPageNo(), /*setPrev=*/true, right->GetPageNo());
  m_page.SetNextPageNo(right->GetPageNo());
  m_page.SetEntryCount(half);

  TVSXBTreePagePtr parent = m_page.LoadPage(sessionID, ClimbToParent(path));
  parent->InsertSeparator(sessionID, right->EntryKey(0), path, right->GetPageNo());
  path.LevelDown();
  if constexpr (kCheckInvariants) {
    CheckFill();
    right->Controller().CheckFill();
  }
}

void TVSXBTreePageController::SplitRoot(std::int32_t sessionID, bool appended) {
  TVSXBTreePage& root = m_page;
  const std::int32_t count = root.EntryCount();
  const std::int32_t half = SplitPoint(count, appended);
  TVSXBTreePagePtr left = root.NewPage(sessionID);
  TVSXBTreePagePtr right = root.NewPage(sessionID);
  left->CopyFrom(root, 0, half);
  right->CopyFrom(root, half, count - half);
  left->SetIsRoot(false);
  right->SetIsRoot(false);
  left->SetNextPageNo(right->GetPageNo());
  right->SetPrevPageNo(left->GetPageNo());

  root.SetIsLeaf(false);
  root.SetEntryCount(0);
  TVSXKeyPath unused;
  root.InsertSeparator(sessionID, nullptr, unused, left->GetPageNo());
  root.InsertSeparator(sessionID, right->EntryKey(0), unused, right->GetPageNo());
  if constexpr (kCheckInvariants) {
    left->Controller().CheckFill();
    right->Controller().CheckFill();
    if (root.EntryCount() != 2) BrokenInvariant("B-tree", 5, "a split root does not hold two children");
  }
}

}  // namespace vsx
