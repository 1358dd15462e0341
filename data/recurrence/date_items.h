// data/recurrence/date_items.h
// TDateItem / TDateItems: the occurrences of a recurring item (start and end
// pairs) and the excluded ranges of its rule text.
//
// Storage: each pair is kept as wall-clock date-times (wall_time.h), so that
// expanding and excluding thousands of occurrences never builds a QDateTime;
// GetItem builds the pair as zone-free Qt::UTC date-times (wall_time.h), so
// an occurrence in an hour the local clocks skip or repeat comes back as
// written. A QDateTime with no date and time is kept as wall::kNoTime and
// read back invalid.
// Contract: GetItem, SetItem and Delete take an index in 0..Count()-1 and
// throw std::out_of_range otherwise.
// Threads: none; one owner.
#pragma once

#include <QDateTime>
#include <utility>
#include <vector>

#include "data/recurrence/wall_time.h"

namespace zelvane {

struct TDateItem {
  QDateTime StartDate;
  QDateTime EndDate;
};

class TDateItems {
 public:
  using Range = std::pair<wall::Ms, wall::Ms>;

  void Add(const QDateTime& start, const QDateTime& end) {
    m_items.emplace_back(wall::FromQDateTime(start), wall::FromQDateTime(end));
  }
  TDateItem GetItem(int index) const {
    const Range& r = m_items.at(static_cast<std::size_t>(index));
    return {wall::ToQDateTime(r.first), wall::ToQDateTime(r.second)};
  }
  void SetItem(int index, const TDateItem& item) {
    m_items.at(static_cast<std::size_t>(index)) = {wall::FromQDateTime(item.StartDate),
                                                   wall::FromQDateTime(item.EndDate)};
  }
  int Count() const { return static_cast<int>(m_items.size()); }
  bool IsEmpty() const { return m_items.empty(); }
  void Clear() { m_items.clear(); }
  void Delete(int index) {
    (void)m_items.at(static_cast<std::size_t>(index));
    m_items.erase(m_items.begin() + index);
  }

  // Wall-clock access for the expansion.
  void AddRange(wall::Ms start, wall::Ms end) { m_items.emplace_back(start, end); }
  std::vector<Range>& Ranges() { return m_items; }
  const std::vector<Range>& Ranges() const { return m_items; }

 private:
  std::vector<Range> m_items;
};

}  // namespace zelvane
