/*
 * Keeps the named filters in order and finds them by name. Each filter is held by pointer, so
 * adding or moving filters leaves references to a TFilter valid; deleting one ends them.
 */
#include "data/filters/filter_list.h"

#include <utility>

#include "data/settings/program_settings.h"

namespace zelvane {

// The setting is read once, at construction; changing it later leaves existing filters alone.
TFilter::TFilter() : ApplyToSchedule(Settings().Values().GetBool(QStringLiteral("ApplyFilterToSchedule"), true)) {}

TFilter::TFilter(QString name) : TFilter() {
  Name = std::move(name);
}

int TFilterList::Add(std::unique_ptr<TFilter> filter) {
  m_filters.push_back(std::move(filter));
  return Count() - 1;
}

void TFilterList::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  m_filters.erase(m_filters.begin() + index);
}

void TFilterList::Move(int fromIndex, int toIndex) {
  if (fromIndex < 0 || fromIndex >= Count() || toIndex < 0 || toIndex >= Count() || fromIndex == toIndex) return;
  std::unique_ptr<TFilter> moving = std::move(m_filters[static_cast<std::size_t>(fromIndex)]);
  m_filters.erase(m_filters.begin() + fromIndex);
  // The target counts positions after the removal: moving 0 to 2 in A, B, C gives B, C, A.
  m_filters.insert(m_filters.begin() + toIndex, std::move(moving));
}

int IndexOfFilterName(const TFilterList& list, const QString& name) {
  for (int i = 0; i < list.Count(); ++i) {
    if (list[i].Name == name) return i;
  }
  return -1;
}

}  // namespace zelvane
