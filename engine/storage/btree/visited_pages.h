// engine/storage/btree/visited_pages.h
// TVSXVisitedPages: the pages one tree search has descended into. A tree
// reaches every page once; a page met twice means damaged child links (a
// loop, or two parents sharing a child), which would otherwise make a search
// that tries several children run for an exponential time.
// A few numbers stay in a small array (the common case of one short descent);
// larger walks (freeing a whole tree) switch to a hash set.
// Threads: owned by one operation.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_set>

namespace vsx {

class TVSXVisitedPages {
 public:
  void Reset(std::int32_t first) {
    m_small[0] = first;
    m_smallCount = 1;
    m_large.clear();
  }
  // false when pageNo was visited before.
  bool Add(std::int32_t pageNo) {
    if (!m_large.empty()) return m_large.insert(pageNo).second;
    const auto end = m_small.begin() + m_smallCount;
    if (std::find(m_small.begin(), end, pageNo) != end) return false;
    if (m_smallCount < m_small.size()) {
      m_small[m_smallCount++] = pageNo;
      return true;
    }
    m_large.insert(m_small.begin(), end);
    return m_large.insert(pageNo).second;
  }

 private:
  // Only the first m_smallCount are ever read: left unfilled, as a page
  // view is made for every step of an index walk.
  std::array<std::int32_t, 32> m_small;
  std::size_t m_smallCount = 0;
  std::unordered_set<std::int32_t> m_large;
};

}  // namespace vsx
