// The integrity check of a node: child links, separators against the
// subtrees, then the subtrees themselves.
#include <algorithm>

#include "engine/storage/btree/btree_errors.h"
#include "engine/storage/btree/btree_node_controller.h"
#include "engine/storage/btree/btree_page.h"

namespace vsx {

// Works depth first: each child is checked whole before this node's separators are, so the edge
// lookups in the second loop descend only through subtrees that have already passed.
void TVSXBTreeNodeController::CheckIntegrity(std::int32_t sessionID, TVSXKeyPath& path) {
  TVSXBTreePage& page = Page();
  TVSXBTreeKeyRef& keyRef = page.KeyRef();
  const std::int32_t pageNo = page.GetPageNo();
  const std::int32_t count = page.EntryCount();
  // The path holds just the ancestors of this page, since each is pushed before its child is
  // checked and popped after; meeting one again means a child link leads back up.
  if (path.ContainsPage(pageNo)) RaiseIndexIntegrityError(20032, pageNo, 0);

  for (std::int32_t i = 0; i < count; ++i) {
    path.Push(pageNo, i, count);
    TVSXBTreePagePtr child = page.LoadChild(sessionID, i);
    // Siblings under this node must link to each other in entry order. The outer links of the
    // first and last child lead outside this node and are not compared here.
    if (i > 0 && child->PrevPageNo() != page.ChildPageNo(i - 1)) RaiseIndexIntegrityError(20033, pageNo, i);
    if (i < count - 1 && child->NextPageNo() != page.ChildPageNo(i + 1)) RaiseIndexIntegrityError(20034, pageNo, i);
    child->CheckIntegrity(sessionID, path);
    path.Pop();
  }

  // Node-mode comparisons read no rows; session -1 proves it.
  auto compare = [&](const std::byte* a, const std::byte* b) {
    return keyRef.CompareSearchKey(a, b, nullptr, nullptr, -1, /*leafMode=*/false);
  };
  EngineBuffer edgeKey = keyRef.AllocKey();
  EngineBuffer edgeRef(std::max<std::int32_t>(keyRef.RefSize(), 1), /*zeroed=*/true);
  EngineBuffer firstKey = keyRef.AllocKey();
  EngineBuffer firstRef(std::max<std::int32_t>(keyRef.RefSize(), 1), /*zeroed=*/true);
  // Starts at 1 because entry 0 has no left sibling here to be separated from; its key is not
  // compared.
  for (std::int32_t i = 1; i < count; ++i) {
    const std::byte* separator = page.EntryKey(i);
    if (i + 1 < count && compare(separator, page.EntryKey(i + 1)) > 0) RaiseIndexIntegrityError(20029, pageNo, i);
    page.LoadPage(sessionID, page.ChildPageNo(i - 1))->GetLastKeyAndRef(sessionID, edgeKey.data(), edgeRef.data());
    // A separator must lie between its neighbours, both ends allowed: with 40 last on the left and
    // 45 first on the right, 39 raises 20030 and 46 raises 20031.
    if (compare(edgeKey.data(), separator) > 0) RaiseIndexIntegrityError(20030, pageNo, i);
    page.LoadPage(sessionID, page.ChildPageNo(i))->GetFirstKeyAndRef(sessionID, firstKey.data(), firstRef.data());
    if (compare(firstKey.data(), separator) < 0) RaiseIndexIntegrityError(20031, pageNo, i);
    // A key may run across two children, but its references must then keep ascending. Prefix
    // layouts are exempt, as equal prefixes can stand for different whole values.
    if (!keyRef.HasPrefixColumns() && compare(edgeKey.data(), firstKey.data()) == 0 &&
        CompareRefs(edgeRef.data(), firstRef.data(), keyRef.RefSize()) >= 0)
      RaiseIndexIntegrityError(20194, pageNo, i);
  }
}

}  // namespace vsx
