/*
 * Steps through the filter tabs with wrap-around and decides which tab moves are allowed, keeping
 * no state of its own.
 */
#include "data/filters/filter_tabs.h"

namespace zelvane {

int NextFilterTab(int active, int tabCount, bool backwards) {
  if (tabCount <= 0) return -1;
  // A step back is tabCount - 1 forward, so the remainder cannot go negative: from 0 of 4, (0 + 3)
  // % 4 = 3.
  const int step = backwards ? tabCount - 1 : 1;
  const int from = active < 0 || active >= tabCount ? 0 : active;
  return (from + step) % tabCount;
}

bool CanReorderFilterTab(int oldTab, int newTab) {
  return oldTab > 0 && newTab > 0;
}

}  // namespace zelvane
