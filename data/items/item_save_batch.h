// data/items/item_save_batch.h
// TItemSaveBatch: many item saves in a row (an import, a conversion, a
// subtree copied or deleted) as one batch. A save that appends a row first
// refreshes its query so that it has read the other instances' rows; inside a
// batch each query is refreshed once, before its first append, not before
// every one: each refresh reads under the table's read lock, and another
// instance adding rows at the same time would wait for it before each of its
// own posts (and this one for theirs).
// Batches nest; the outermost one ends the batch. Saves outside any batch
// refresh before every append, as a single save always has.
// Threads: user-interface thread only.
#pragma once

namespace vsx {
class TVSXQuery;
}

namespace zelvane {

class TItemSaveBatch {
 public:
  TItemSaveBatch();
  ~TItemSaveBatch();
  TItemSaveBatch(const TItemSaveBatch&) = delete;
  TItemSaveBatch& operator=(const TItemSaveBatch&) = delete;

  // Whether an append into `query` should refresh it first: always outside a
  // batch; inside one, only the first time the batch asks about `query`.
  static bool RefreshBeforeAppend(const vsx::TVSXQuery& query);
};

}  // namespace zelvane
