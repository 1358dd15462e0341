/*
 * Counts nested batches in one shared state and remembers by address which queries were refreshed
 * while the count is above zero.
 */
#include "data/items/item_save_batch.h"

#include <algorithm>
#include <vector>

namespace zelvane {

namespace {

struct TBatchState {
  int Depth = 0;
  // The queries refreshed since the outermost batch began.
  std::vector<const vsx::TVSXQuery*> Refreshed;
};

TBatchState& State() {
  static TBatchState state;
  return state;
}

}  // namespace

TItemSaveBatch::TItemSaveBatch() { ++State().Depth; }

TItemSaveBatch::~TItemSaveBatch() {
  TBatchState& state = State();
  // With two nested batches Depth goes 2, 1, 0; the inner end keeps the list, and the next
  // outermost batch starts with none.
  if (--state.Depth == 0) state.Refreshed.clear();
}

bool TItemSaveBatch::RefreshBeforeAppend(const vsx::TVSXQuery& query) {
  TBatchState& state = State();
  if (state.Depth == 0) return true;
  if (std::find(state.Refreshed.begin(), state.Refreshed.end(), &query) != state.Refreshed.end()) return false;
  state.Refreshed.push_back(&query);
  return true;
}

}  // namespace zelvane
