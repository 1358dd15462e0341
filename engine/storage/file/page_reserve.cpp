#include "engine/storage/file/page_reserve.h"

#include <algorithm>
#include <stdexcept>

namespace vsx {

std::int32_t TVSXPageReserve::Cap(std::int32_t pageCount, std::int32_t pageSize,
                                  std::int32_t pagesPerExtent) noexcept {
  const std::int64_t size = std::max(pageSize, 1);
  const std::int64_t byFile = std::clamp<std::int64_t>(std::max(pageCount, 0) / 10, kMinBytes / size, kMaxBytes / size);
  return static_cast<std::int32_t>(std::max<std::int64_t>(byFile, std::max(pagesPerExtent, 1)));
}

void TVSXPageReserve::Add(std::span<const std::int32_t> pages) {
  m_reserved.insert(pages.begin(), pages.end());
}

std::int32_t TVSXPageReserve::Take() {
  if (m_reserved.empty()) throw std::logic_error("TVSXPageReserve: Take from an empty reserve");
  const std::int32_t pageNo = *m_reserved.begin();
  m_reserved.erase(m_reserved.begin());
  m_outstanding.insert(pageNo);
  return pageNo;
}

void TVSXPageReserve::GiveBack(std::int32_t pageNo) {
  m_outstanding.erase(pageNo);
  m_reserved.insert(pageNo);
}

void TVSXPageReserve::Stored(std::span<const std::int32_t> pages) {
  for (const std::int32_t p : pages) m_outstanding.erase(p);
}

std::int32_t TVSXPageReserve::NextRun(std::int32_t cap, std::int32_t pagesPerExtent) noexcept {
  const std::int32_t first = std::max(pagesPerExtent, 1);
  m_run = m_run == 0 ? first : static_cast<std::int32_t>(std::min<std::int64_t>(2 * std::int64_t{m_run}, cap));
  m_run = std::max(std::min(m_run, cap), 1);
  return m_run;
}

std::int32_t TVSXPageReserve::TopUpFor(std::int32_t used, std::int32_t cap,
                                       std::int32_t pagesPerExtent) const noexcept {
  if (used <= 0 || Size() >= std::min(used, cap)) return 0;
  const std::int64_t target = std::min<std::int64_t>(std::max<std::int64_t>(2 * std::int64_t{used}, pagesPerExtent), cap);
  return static_cast<std::int32_t>(std::max<std::int64_t>(target - Size(), 0));
}

std::vector<std::int32_t> TVSXPageReserve::TakeExcess(std::int32_t cap) {
  std::vector<std::int32_t> excess;
  while (Size() > std::max(cap, 0)) {
    excess.push_back(*m_reserved.rbegin());
    m_reserved.erase(std::prev(m_reserved.end()));
  }
  return excess;
}

std::vector<std::int32_t> TVSXPageReserve::TakeAll() {
  std::vector<std::int32_t> all(m_reserved.begin(), m_reserved.end());
  m_reserved.clear();
  return all;
}

void TVSXPageReserve::Clear() noexcept {
  m_reserved.clear();
  m_outstanding.clear();
  m_run = 0;
}

}  // namespace vsx
