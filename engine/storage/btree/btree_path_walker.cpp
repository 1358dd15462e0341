/*
 * Moves a key path from entry to entry by the page numbers and entry counts recorded in it, so a
 * step within the deepest page loads no page at all. The public calls refuse a missing root or an
 * empty path, then both directions share one Step, while first and last start again from the root.
 * LoadPathLeaf turns the resulting path back into a checked leaf, and WalkLeaves needs no path,
 * only the sibling links.
 */
#include "engine/storage/btree/btree_path_walker.h"

#include <unordered_set>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/btree/btree_errors.h"

namespace vsx {
namespace {

[[noreturn]] void Raise(const TVSXPathError& error) {
  throw EVSXException(error.Code, error.Message);
}

}  // namespace

bool TVSXBTreePathWalker::PathFirst(std::int32_t sessionID, std::int32_t rootPageNo, TVSXKeyPath& path) {
  // Checked before Clear, so a call without a root leaves the caller's path as it was.
  if (rootPageNo == -1) Raise(m_errors.FirstNoRoot);
  path.Clear();
  return LoadPage(sessionID, rootPageNo)->FirstEntry(sessionID, path);
}

bool TVSXBTreePathWalker::PathLast(std::int32_t sessionID, std::int32_t rootPageNo, TVSXKeyPath& path) {
  if (rootPageNo == -1) Raise(m_errors.LastNoRoot);
  path.Clear();
  return LoadPage(sessionID, rootPageNo)->LastEntry(sessionID, path);
}

bool TVSXBTreePathWalker::PathNext(std::int32_t sessionID, TVSXKeyPath& path, TVSXPage* readPinned) {
  if (path.LevelCount() == 0) Raise(m_errors.NextEmptyPath);
  return Step(sessionID, path, true, readPinned);
}

bool TVSXBTreePathWalker::PathPrior(std::int32_t sessionID, TVSXKeyPath& path, TVSXPage* readPinned) {
  if (path.LevelCount() == 0) Raise(m_errors.PriorEmptyPath);
  return Step(sessionID, path, false, readPinned);
}

bool TVSXBTreePathWalker::PathStep(std::int32_t sessionID, std::int32_t rootPageNo, bool firstOrLast,
                                   TVSXKeyPath& path, bool forward, TVSXPage* readPinned) {
  if (firstOrLast) return forward ? PathFirst(sessionID, rootPageNo, path) : PathLast(sessionID, rootPageNo, path);
  return forward ? PathNext(sessionID, path, readPinned) : PathPrior(sessionID, path, readPinned);
}

bool TVSXBTreePathWalker::Step(std::int32_t sessionID, TVSXKeyPath& path, bool forward, TVSXPage* readPinned) {
  // With levels at entry 0 of 2 and entry 4 of 5, a forward step finds the leaf used up, moves the
  // root level to entry 1 and puts the leaf level on entry 0 of the next leaf.
  std::int32_t level = path.LevelCount() - 1;
  while (level >= 0) {
    const TVSXKeyPathLevel& at = path.Level(level);
    if (forward ? at.EntryNo < at.EntryCount - 1 : at.EntryNo > 0) break;
    --level;
  }
  if (level < 0) return false;
  path.Level(level).EntryNo += forward ? 1 : -1;
  for (std::int32_t below = level + 1; below < path.LevelCount(); ++below) {
    TVSXKeyPathLevel& at = path.Level(below);
    std::int32_t neighbourNo = 0;
    {
      // The scope drops this page's pointer before the neighbour is loaded.
      TVSXBTreePagePtr page = LoadPage(sessionID, at.PageNo, readPinned);
      neighbourNo = forward ? page->NextPageNo() : page->PrevPageNo();
    }
    // An upper level has already moved here, so after this error the path is no longer a position
    // to step from.
    if (neighbourNo == -1) Raise(forward ? m_errors.NextChainEnd : m_errors.PriorChainEnd);
    TVSXBTreePagePtr neighbour = LoadPage(sessionID, neighbourNo);
    const std::int32_t count = neighbour->EntryCount();
    // Only the root may be empty; a path never rests on an empty page.
    if (count == 0) RaiseDamagedIndexPage(neighbourNo);
    // The count is recorded afresh because later steps judge the end of the page by it.
    at = {neighbourNo, forward ? 0 : count - 1, count};
  }
  return true;
}

TVSXBTreePagePtr TVSXBTreePathWalker::LoadPathLeaf(std::int32_t sessionID, const TVSXKeyPath& path,
                                                   int invalidPositionCode, TVSXPage* readPinned) {
  // Deepest on an empty path would throw std::out_of_range instead of the caller's code.
  if (path.LevelCount() == 0) throw EVSXException(invalidPositionCode, "Index error: invalid position");
  const TVSXKeyPathLevel& at = path.Deepest();
  TVSXBTreePagePtr leaf = LoadPage(sessionID, at.PageNo, readPinned);
  // Compared with the page's present count, not the recorded one, so a path left beyond a shrunken
  // page is refused.
  if (!leaf->IsLeaf() || at.EntryNo < 0 || at.EntryNo >= leaf->EntryCount())
    throw EVSXException(invalidPositionCode, "Index error: invalid position");
  return leaf;
}

void TVSXBTreePathWalker::WalkLeaves(std::int32_t sessionID, std::int32_t firstLeaf, bool forward,
                                     const std::function<bool(TVSXBTreePage&)>& visit) {
  std::unordered_set<std::int32_t> seen;
  for (std::int32_t pageNo = firstLeaf; pageNo != -1;) {
    // A chain 7, 9, 7 raises at the second 7, before that leaf is visited again.
    if (!seen.insert(pageNo).second) RaiseDamagedIndexPage(pageNo);
    TVSXBTreePagePtr leaf = LoadPage(sessionID, pageNo);
    if (!leaf->IsLeaf()) RaiseDamagedIndexPage(pageNo);
    if (!visit(*leaf)) return;
    // Read after the visit, so a link the visitor changes is the one followed.
    pageNo = forward ? leaf->NextPageNo() : leaf->PrevPageNo();
  }
}

}  // namespace vsx
