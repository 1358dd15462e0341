/*
 * Keeps the one registered set of pickers in a function-local static, created empty on first use.
 */
#include "ui/dialogs/item_pickers.h"

#include <utility>

namespace zelvane {

namespace {

TItemPickers& Registered() {
  static TItemPickers pickers;
  return pickers;
}

}  // namespace

void SetItemPickers(TItemPickers pickers) {
  Registered() = std::move(pickers);
}

const TItemPickers& ItemPickers() {
  return Registered();
}

}  // namespace zelvane
