// data/shared/day_set.h
// TDaySet: a set of calendar days, filled with spans of days and asked day by
// day, as the month calendar asks which days to draw bold. Contains is a
// binary search over the spans merged into disjoint runs, so painting a
// year of days over tens of thousands of items costs a few comparisons per
// day, not a pass over the items.
//
// Contract
//  * Add(first, last) adds every day from first to last; a last before first
//    adds first alone; an invalid first adds nothing, an invalid last counts
//    as first.
//  * The runs are merged on the first question after an Add, so a batch of
//    Adds followed by questions sorts once.
// Threads: one owner; even Contains changes the set's inner order.
#pragma once

#include <QDate>
#include <cstdint>
#include <utility>
#include <vector>

namespace zelvane {

class TDaySet {
 public:
  void Add(const QDate& first, const QDate& last);
  void Add(const QDate& day) { Add(day, day); }
  void Clear();
  bool Contains(const QDate& day) const;
  bool IsEmpty() const { return m_runs.empty(); }
  // The number of disjoint runs of days.
  int RunCount() const;

 private:
  using TRun = std::pair<std::int64_t, std::int64_t>;  // Julian days, both included
  void Merge() const;

  mutable std::vector<TRun> m_runs;
  mutable bool m_merged = true;
};

}  // namespace zelvane
