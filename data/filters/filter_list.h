// data/filters/filter_list.h
// TFilter, one named filter as the filter tabs show it, and TFilterList, the
// named filters in tab order (the owner of its filters). Their file is
// "Filters.ini" (filters_file.h).
// Threads: user-interface thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "data/filters/filter_verdict.h"

namespace zelvane {

class TFilter {
 public:
  // A new filter: ApplyToSchedule from the setting "ApplyFilterToSchedule",
  // match all, no rules.
  TFilter();
  explicit TFilter(QString name);

  QString Name;
  bool ApplyToSchedule = true;
  int MatchType = kMatchAll;
  QStringList Rules;  // rule texts (rule_text.h), in row order
};

class TFilterList {
 public:
  int Count() const { return static_cast<int>(m_filters.size()); }
  bool IsEmpty() const { return m_filters.empty(); }
  // Index must lie in 0 .. Count() - 1.
  TFilter& GetItem(int index) const { return *m_filters.at(static_cast<std::size_t>(index)); }
  TFilter& operator[](int index) const { return GetItem(index); }

  // Appends and returns the new filter's index.
  int Add(std::unique_ptr<TFilter> filter);
  void Delete(int index);
  // Moves a filter so that it stands at toIndex; out-of-range indexes do
  // nothing.
  void Move(int fromIndex, int toIndex);
  void Clear() { m_filters.clear(); }

 private:
  std::vector<std::unique_ptr<TFilter>> m_filters;
};

// The index of the first filter named exactly `name`, -1 when none is.
int IndexOfFilterName(const TFilterList& list, const QString& name);

}  // namespace zelvane
