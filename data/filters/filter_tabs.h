// data/filters/filter_tabs.h
// The filter tabs' rules, without the tab bar: tab 0 is "All" (the unnamed
// filter, index -1), tab k shows named filter k - 1.
//  * Ctrl+Tab goes to the next tab, after the last to "All"; Ctrl+Shift+Tab
//    to the previous, before "All" to the last.
//  * "All" stays first: a tab may move only from and to positions above 0.
//  * The tab menu's Rename and Delete serve named filters only.
// Threads: pure functions.
#pragma once

namespace zelvane {

inline int FilterIndexOfTab(int tab) {
  return tab - 1;
}
inline int TabOfFilterIndex(int filterIndex) {
  return filterIndex + 1;
}
// The tab after (or before) `active` among tabCount tabs, wrapping around.
int NextFilterTab(int active, int tabCount, bool backwards);
bool CanReorderFilterTab(int oldTab, int newTab);
inline bool CanRenameOrDeleteTab(int activeTab) {
  return activeTab > 0;
}

}  // namespace zelvane
