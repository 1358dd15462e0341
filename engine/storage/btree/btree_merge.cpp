// Merging a page that fell below half full (or emptied) into a neighbour on
// its level, then taking its separator out of the parent.
#include "engine/storage/base/invariants.h"
#include "engine/storage/btree/btree_errors.h"
#include "engine/storage/btree/btree_page.h"
#include "engine/storage/btree/btree_page_controller.h"

namespace vsx {

bool TVSXBTreePageController::TryMerge(std::int32_t sessionID, TVSXKeyPath& path) {
  if (m_page.IsRoot()) return false;
  if (m_page.PrevPageNo() != -1 && MergeWithSibling(sessionID, m_page.PrevPageNo(), path)) return true;
  if (m_page.NextPageNo() != -1) return MergeWithSibling(sessionID, m_page.NextPageNo(), path);
  return false;
}

bool TVSXBTreePageController::MergeWithSibling(std::int32_t sessionID, std::int32_t siblingPageNo,
                                               TVSXKeyPath& path) {
  TVSXBTreePagePtr sibling = m_page.LoadPage(sessionID, siblingPageNo);
  // A level holds pages of one kind; anything else is a damaged link.
  if (sibling->IsLeaf() != m_page.IsLeaf() || siblingPageNo == m_page.GetPageNo())
    RaiseDamagedIndexPage(siblingPageNo);
  if (!CanMergeWith(*sibling)) return false;
  if (siblingPageNo == m_page.PrevPageNo()) {
    MergeIntoPrevious(sessionID, *sibling, path);
  } else {
    MergeIntoNext(sessionID, *sibling, path);
  }
  m_page.DiscardPage(sessionID, m_page.GetPageNo());
  return true;
}

void TVSXBTreePageController::MergeIntoPrevious(std::int32_t sessionID, TVSXBTreePage& sibling, TVSXKeyPath& path) {
  const std::int32_t count = m_page.EntryCount();
  LinkNeighbour(sessionID, m_page.NextPageNo(), /*setPrev=*/true, m_page.PrevPageNo());
  // Entry 0 stops being entry 0: it must carry its subtree's smallest key.
  if (!m_page.IsLeaf() && count > 0) {
    EngineBuffer firstKey = m_page.KeyRef().AllocKey();
    m_page.GetFirstKey(sessionID, firstKey.data());
    m_page.SetEntryKey(0, firstKey.data());
  }
  sibling.AppendFrom(m_page, 0, count);
  sibling.SetNextPageNo(m_page.NextPageNo());
  if constexpr (kCheckInvariants) sibling.Controller().CheckFill();

  TVSXBTreePagePtr parent = m_page.LoadPage(sessionID, ClimbToParent(path));
  parent->DeleteSeparator(sessionID, path, /*mergedIntoPrevious=*/true, nullptr);
  path.LevelDown();
}

void TVSXBTreePageController::MergeIntoNext(std::int32_t sessionID, TVSXBTreePage& sibling, TVSXKeyPath& path) {
  LinkNeighbour(sessionID, m_page.PrevPageNo(), /*setPrev=*/false, m_page.NextPageNo());
  EngineBuffer firstKey = m_page.KeyRef().AllocKey();
  if (!sibling.IsLeaf()) {
    sibling.GetFirstKey(sessionID, firstKey.data());
    sibling.SetEntryKey(0, firstKey.data());
  }
  sibling.PrependFrom(m_page, 0, m_page.EntryCount());
  sibling.SetPrevPageNo(m_page.PrevPageNo());
  if constexpr (kCheckInvariants) sibling.Controller().CheckFill();
  // The separator of the sibling's subtree becomes its true first key.
  sibling.GetFirstKey(sessionID, firstKey.data());

  TVSXBTreePagePtr parent = m_page.LoadPage(sessionID, ClimbToParent(path));
  parent->DeleteSeparator(sessionID, path, /*mergedIntoPrevious=*/false, firstKey.data());
  path.LevelDown();
}

}  // namespace vsx
