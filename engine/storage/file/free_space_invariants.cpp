// The invariants of TVSXDatabaseFreeSpaceManager (free_space_manager.h),
// checked against the stored map pages.
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/invariants.h"
#include "engine/storage/file/free_space_manager.h"
#include "engine/storage/file/free_space_manager_p.h"
#include "engine/storage/file/page_manager.h"

namespace vsx {

using free_space::kEAMPageType;
using free_space::kPFSPageType;

namespace {

[[noreturn]] void Broken(int number, const std::string& what) {
  BrokenInvariant("free-space", number, what);
}

}  // namespace

void TVSXDatabaseFreeSpaceManager::CheckChangedPages(std::span<const std::int32_t> pages, bool used) {
  if (m_lastUsedPage < -1 || m_lastUsedPage >= m_pageCount)
    Broken(1, "last used page " + std::to_string(m_lastUsedPage) + ", page count " + std::to_string(m_pageCount));
  const auto isUsed = [&](std::int64_t pageNo) {
    const std::int64_t bit = pageNo % m_pfsInterval;
    return ((Map(pageNo - bit, kPFSPageType, 0).Byte(bit / 8) >> (bit % 8)) & 1u) != 0;
  };
  for (const std::int32_t p : pages) {
    // A freed page the shrink cut off has left the maps.
    if (p >= m_pageCount) continue;
    if (IsMapPage(p)) Broken(6, "map page " + std::to_string(p) + " was handed out or freed as data");
    if (isUsed(p) != used)
      Broken(6, "page " + std::to_string(p) + (used ? " was handed out unmarked" : " is still marked used"));
    const std::int64_t extent = p / m_pagesPerExtent;
    const std::int64_t entry = extent % m_extentsPerEAM;
    const unsigned state =
        (Map(EAMPagePosition(extent / m_extentsPerEAM), kEAMPageType, 0).Byte(entry / 4) >> (2 * (entry % 4))) & 3u;
    if (state != 3u) continue;
    for (std::int64_t q = extent * m_pagesPerExtent; q < (extent + 1) * m_pagesPerExtent; ++q) {
      if (q >= m_pageCount || !isUsed(q))
        Broken(4, "extent " + std::to_string(extent) + " is marked full, page " + std::to_string(q) + " is not used");
    }
  }
  if (!used && m_lastUsedPage >= 0 && (IsMapPage(m_lastUsedPage) || !isUsed(m_lastUsedPage)))
    Broken(5, "the last used page " + std::to_string(m_lastUsedPage) + " is a map page or free");
}

void TVSXDatabaseFreeSpaceManager::CheckInvariants() const {
  const auto broken = [](int number, const std::string& what) { Broken(number, what); };
  const auto page = [](std::int64_t pageNo) { return "page " + std::to_string(pageNo); };
  if (m_lastUsedPage < -1 || m_lastUsedPage >= m_pageCount)
    broken(1, "last used page " + std::to_string(m_lastUsedPage) + ", page count " +
                  std::to_string(m_pageCount));
  if (m_pageCount <= 0) return;
  TVSXPageManager& pages = m_host.MapPages();

  std::vector<std::vector<unsigned>> pfsBytes;
  for (std::int64_t k = 0; k * m_pfsInterval < m_pageCount; ++k) {
    try {
      const MapPage pfs(pages, k * m_pfsInterval, kPFSPageType, 0, false);
      std::vector<unsigned>& bytes = pfsBytes.emplace_back();
      for (std::int64_t i = 0; i < pfs.DataSize(); ++i) bytes.push_back(pfs.Byte(i));
    } catch (const EVSXException& e) {
      broken(2, "PFS " + page(k * m_pfsInterval) + ": " + e.what());
    }
  }
  const auto used = [&](std::int64_t pageNo) {
    const std::int64_t bit = pageNo % m_pfsInterval;
    return ((pfsBytes[static_cast<std::size_t>(pageNo / m_pfsInterval)][static_cast<std::size_t>(bit / 8)] >>
             (bit % 8)) &
            1u) != 0;
  };

  for (std::int64_t k = 0; k <= (m_pageCount - 1) / m_eamInterval; ++k) {
    const std::int64_t at = EAMPagePosition(k);
    if (at >= m_pageCount) broken(2, "EAM " + page(at) + " lies past the end of the file");
    std::vector<unsigned> states;
    try {
      const MapPage eam(pages, at, kEAMPageType, 0, false);
      for (std::int64_t i = 0; i < eam.DataSize(); ++i) states.push_back(eam.Byte(i));
    } catch (const EVSXException& e) {
      broken(2, "EAM " + page(at) + ": " + e.what());
    }
    for (std::int64_t entry = 0; entry < m_extentsPerEAM; ++entry) {
      const std::int64_t extent = k * m_extentsPerEAM + entry;
      if (extent * m_pagesPerExtent >= m_pageCount) break;
      const unsigned state = (states[static_cast<std::size_t>(entry / 4)] >> (2 * (entry % 4))) & 3u;
      if (state != 3u) continue;
      for (std::int64_t p = extent * m_pagesPerExtent; p < (extent + 1) * m_pagesPerExtent; ++p) {
        if (p >= m_pageCount || !used(p))
          broken(4, "extent " + std::to_string(extent) + " is marked full, " + page(p) + " is not used");
      }
    }
  }

  for (std::int64_t p = 0; p < m_pageCount; ++p) {
    const bool isMap = IsMapPage(static_cast<std::int32_t>(p));
    if (isMap && !used(p)) broken(3, "map " + page(p) + " is marked free");
    if (!isMap && p > m_lastUsedPage && used(p))
      broken(5, page(p) + " is marked used above the last used page " + std::to_string(m_lastUsedPage));
  }
  if (m_lastUsedPage >= 0 && (IsMapPage(m_lastUsedPage) || !used(m_lastUsedPage)))
    broken(5, "the last used page " + std::to_string(m_lastUsedPage) + " is a map page or free");
}

}  // namespace vsx
