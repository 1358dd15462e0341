#include "data/shared/day_set.h"

#include <algorithm>

namespace zelvane {

void TDaySet::Add(const QDate& first, const QDate& last) {
  if (!first.isValid()) return;
  const std::int64_t from = first.toJulianDay();
  const std::int64_t to = last.isValid() ? std::max<std::int64_t>(from, last.toJulianDay()) : from;
  m_runs.emplace_back(from, to);
  m_merged = false;
}

void TDaySet::Clear() {
  m_runs.clear();
  m_merged = true;
}

void TDaySet::Merge() const {
  if (m_merged) return;
  std::sort(m_runs.begin(), m_runs.end());
  std::size_t kept = 0;
  for (const TRun& run : m_runs) {
    // Runs that overlap or touch (one ends the day before the next starts) join.
    if (kept > 0 && run.first <= m_runs[kept - 1].second + 1) {
      m_runs[kept - 1].second = std::max(m_runs[kept - 1].second, run.second);
    } else {
      m_runs[kept++] = run;
    }
  }
  m_runs.resize(kept);
  m_merged = true;
}

bool TDaySet::Contains(const QDate& day) const {
  if (!day.isValid()) return false;
  Merge();
  const std::int64_t julian = day.toJulianDay();
  // The first run starting after the day; the one before it may hold it.
  auto after = std::upper_bound(m_runs.begin(), m_runs.end(), julian,
                                [](std::int64_t value, const TRun& run) { return value < run.first; });
  if (after == m_runs.begin()) return false;
  return julian <= std::prev(after)->second;
}

int TDaySet::RunCount() const {
  Merge();
  return static_cast<int>(m_runs.size());
}

}  // namespace zelvane
