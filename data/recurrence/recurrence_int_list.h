// data/recurrence/recurrence_int_list.h
// planrecurr::TIntList: the integer lists of a recurrence rule (BYDAY, BYHOUR,
// BYMONTH) with the running position Cursor that the expansion moves through
// them. Not the ID index of the item lists, hence its own namespace.
//
// Errors: SetCommaText throws platform::EConvertError when an entry is not an
// integer (an empty entry, as in "1,,2" or "1,", included); the list is left
// unchanged then.
// Threads: none; one owner.
#pragma once

#include <QString>
#include <vector>

namespace zelvane::planrecurr {

class TIntList {
 public:
  int Cursor = 0;

  int Count() const { return static_cast<int>(m_items.size()); }
  bool IsEmpty() const { return m_items.empty(); }
  int GetItem(int index) const { return m_items.at(static_cast<std::size_t>(index)); }
  void Add(int value) { m_items.push_back(value); }
  void Clear() { m_items.clear(); }
  bool Contains(int value) const;
  // Position of the first entry equal to value, -1 when none is.
  int IndexOf(int value) const;
  // Replaces the contents by the integers of a comma-separated text; blanks
  // around entries are allowed, an empty text gives an empty list.
  void SetCommaText(const QString& text);
  const std::vector<int>& Items() const { return m_items; }

 private:
  std::vector<int> m_items;
};

}  // namespace zelvane::planrecurr
