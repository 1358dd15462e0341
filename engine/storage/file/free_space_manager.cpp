/*
 * Hands out and takes back database pages by keeping two maps in step: one used bit per page in
 * the PFS pages and a two-bit state per extent in the EAM pages. Allocation lets the extent states
 * pick a PFS page, takes a clear bit there, and grows the file when that leads nowhere. Release
 * clears bits, derives the highest used page again from the PFS bits, then plans how much free
 * tail to cut. The steps reach map pages through m_cache, which is set only while an Operation is
 * alive. Changes stay in the cached pages and the two counts until Commit.
 */
#include "engine/storage/file/free_space_manager.h"

#include <algorithm>
#include <set>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/invariants.h"
#include "engine/storage/file/free_space_manager_p.h"
#include "engine/storage/file/map_pages.h"
#include "engine/storage/file/page_header.h"
#include "engine/storage/file/page_manager.h"

namespace vsx {

using free_space::kEAMPageType;
using free_space::kEngineSession;
using free_space::kPFSPageType;

// A PFS data byte covers 8 pages and an EAM data byte 4 extents, hence the factors. With 100 data
// bytes and 8 pages per extent, a PFS page covers 800 pages and an EAM page 400 extents, or 3200
// pages. The floor of 1 keeps divisions by the extent size defined.
TVSXDatabaseFreeSpaceManager::TVSXDatabaseFreeSpaceManager(TVSXFreeSpaceHost& host,
                                                           std::int32_t pagesPerExtent,
                                                           std::int32_t pageCount, std::int32_t lastUsedPage)
    : m_host(host),
      m_pagesPerExtent(std::max(pagesPerExtent, 1)),
      m_pfsInterval(8 * static_cast<std::int64_t>(host.MapPages().PageDataSize())),
      m_extentsPerEAM(4 * static_cast<std::int64_t>(host.MapPages().PageDataSize())),
      m_eamInterval(m_extentsPerEAM * m_pagesPerExtent),
      m_pageCount(pageCount),
      m_lastUsedPage(lastUsedPage) {}

TVSXDatabaseFreeSpaceManager::~TVSXDatabaseFreeSpaceManager() = default;

// Needs a running operation, since m_cache is null otherwise. nativeCode counts only when the page
// is first loaded; a page already held keeps the code it was made with.
TVSXDatabaseFreeSpaceManager::MapPage& TVSXDatabaseFreeSpaceManager::Map(std::int64_t pageNo, TVSXPageType type,
                                                                         int nativeCode) {
  return m_cache->Get(pageNo, type, nativeCode);
}

std::int64_t TVSXDatabaseFreeSpaceManager::EAMPagePosition(std::int64_t index) const noexcept {
  const std::int64_t at = index * m_eamInterval;
  // Where both kinds of map page fall on one position, the PFS page keeps it and the EAM page
  // moves one up: EAM page 0 is page 1, because PFS page 0 is page 0.
  return at % m_pfsInterval == 0 ? at + 1 : at;
}

bool TVSXDatabaseFreeSpaceManager::IsMapPage(std::int32_t pageNo) const noexcept {
  return vsx::IsMapPage(pageNo, m_pfsInterval / 8, m_pagesPerExtent);
}

void TVSXDatabaseFreeSpaceManager::CheckNotMapPage(std::int32_t pageNo) const {
  if (IsMapPage(pageNo))
    throw EVSXException::CreateFmt(30434, "Cannot delete PFS or EAM page. PageNo=%d", {pageNo});
}

std::int32_t TVSXDatabaseFreeSpaceManager::GrowthStep() const noexcept {
  return m_pageCount == 0 ? 6 : std::max(m_pageCount / 10, m_pagesPerExtent);
}

// An empty file and a file of one page both give index 0, so ExtendFile uses -1 itself for a file
// without map pages.
std::int64_t TVSXDatabaseFreeSpaceManager::LastPFSIndex() const noexcept {
  return std::max(m_pageCount - 1, 0) / m_pfsInterval;
}

std::int64_t TVSXDatabaseFreeSpaceManager::LastEAMIndex() const noexcept {
  return std::max(m_pageCount - 1, 0) / m_eamInterval;
}

bool TVSXDatabaseFreeSpaceManager::IsPageUsed(std::int32_t pageNo) {
  Operation reading(*this, 0);
  const std::int64_t pfsPage = (pageNo / m_pfsInterval) * m_pfsInterval;
  // A PFS page above the highest used page may lie beyond the file, as when an extent reaches past
  // the end into the next PFS region. Its pages count as free without a read.
  if (m_lastUsedPage < pfsPage) return false;
  const std::int64_t bit = pageNo % m_pfsInterval;
  return (Map(pfsPage, kPFSPageType, 30430).Byte(bit / 8) >> (bit % 8)) & 1u;
}

void TVSXDatabaseFreeSpaceManager::SetPageUsed(std::int32_t pageNo, bool used, bool tolerateSame) {
  if (pageNo < 0 || pageNo >= m_pageCount)
    throw EVSXException::CreateFmt(30430, "Page: %d cannot be addressed. TotalPageCount=%d",
                                   {pageNo, m_pageCount});
  // With an interval of 800, page 1003 has bit 203 of the PFS page at 800: byte 25, bit 3.
  const std::int64_t bit = pageNo % m_pfsInterval;
  MapPage& pfs = Map(pageNo - bit, kPFSPageType, 30424);
  const unsigned old = pfs.Byte(bit / 8);
  const unsigned mask = 1u << (bit % 8);
  const bool isUsed = (old & mask) != 0;
  if (isUsed == used) {
    if (tolerateSame) return;
    if (used) throw EVSXException::CreateFmt(30425, "Page: %d already used", {pageNo});
    throw EVSXException::CreateFmt(30427, "Page: %d already free", {pageNo});
  }
  pfs.SetByte(bit / 8, used ? (old | mask) : (old & ~mask));
}

void TVSXDatabaseFreeSpaceManager::UpdateExtentState(std::int32_t pageNo) {
  if (pageNo < 0 || pageNo >= m_pageCount)
    throw EVSXException::CreateFmt(30431, "Page: %d cannot be addressed. TotalPageCount=%d",
                                   {pageNo, m_pageCount});
  const std::int64_t extent = pageNo / m_pagesPerExtent;
  // The EAM page is read (and its type checked) before the PFS pages.
  Map(EAMPagePosition(extent / m_extentsPerEAM), kEAMPageType, 30428);
  // Only an extent with every page used becomes 3; a mixed or wholly free one becomes 1. Once one
  // page of each kind is seen the answer is settled, so the loop stops.
  int usedCount = 0;
  int freeCount = 0;
  for (std::int64_t p = extent * m_pagesPerExtent; p < (extent + 1) * m_pagesPerExtent; ++p) {
    if (IsPageUsed(static_cast<std::int32_t>(p)))
      ++usedCount;
    else
      ++freeCount;
    if (usedCount > 0 && freeCount > 0) break;
  }
  SetExtentState(extent, (usedCount > 0 && freeCount == 0) ? 3u : 1u);
}

void TVSXDatabaseFreeSpaceManager::SetExtentState(std::int64_t extent, unsigned state) {
  const std::int64_t entry = extent % m_extentsPerEAM;
  MapPage& eam = Map(EAMPagePosition(extent / m_extentsPerEAM), kEAMPageType, 30428);
  const unsigned shift = 2u * static_cast<unsigned>(entry % 4);
  const unsigned old = eam.Byte(entry / 4);
  // Clears the entry's two bits before setting them, leaving the three neighbours in the byte
  // alone. Entry 6 is in byte 1 at shift 4, so state 3 sets 0x30.
  eam.SetByte(entry / 4, (old & ~(3u << shift)) | (state << shift));
}

// The bit must change first, because the extent state is recomputed from the PFS bits.
void TVSXDatabaseFreeSpaceManager::MarkPage(std::int32_t pageNo, bool used) {
  SetPageUsed(pageNo, used);
  UpdateExtentState(pageNo);
}

std::uint8_t TVSXDatabaseFreeSpaceManager::ExtentState(std::int64_t extent) {
  Operation reading(*this, 0);
  MapPage& eam = Map(EAMPagePosition(extent / m_extentsPerEAM), kEAMPageType, 30428);
  const std::int64_t entry = extent % m_extentsPerEAM;
  return static_cast<std::uint8_t>((eam.Byte(entry / 4) >> (2 * (entry % 4))) & 3u);
}

std::int32_t TVSXDatabaseFreeSpaceManager::SearchEAMPage(std::int64_t eamIndex) {
  std::int64_t extent = -1;
  {
    MapPage& eam = Map(EAMPagePosition(eamIndex), kEAMPageType, 30423);
    for (std::int64_t i = 0; i < eam.DataSize() && extent < 0; ++i) {
      const unsigned byte = eam.Byte(i);
      // 255 is four entries of 3, so the whole byte is full. Below, an entry is taken when its
      // upper bit is clear, which holds for 0 and 1.
      if (byte == 255) continue;
      for (unsigned j = 0; j < 4; ++j) {
        if (((byte >> (2 * j)) & 2u) == 0) {
          extent = eamIndex * m_extentsPerEAM + 4 * i + j;
          break;
        }
      }
    }
  }
  if (extent < 0) return -1;
  // The extent only selects which PFS pages to look at, normally one, or two when it straddles a
  // boundary. Each is scanned from its first byte, not from the extent's own bits.
  const std::int64_t first = (extent * m_pagesPerExtent) / m_pfsInterval;
  std::int64_t last = (extent * m_pagesPerExtent + m_pagesPerExtent - 1) / m_pfsInterval;
  if (first * m_pfsInterval >= m_pageCount) return -1;
  while (last * m_pfsInterval >= m_pageCount) --last;
  if (last < first) return -1;
  std::int64_t candidate = -1;
  for (std::int64_t k = first; k <= last; ++k) {
    MapPage& pfs = Map(k * m_pfsInterval, kPFSPageType, 30423);
    for (std::int64_t i = 0; i < pfs.DataSize(); ++i) {
      const unsigned byte = pfs.Byte(i);
      if (byte == 255) continue;
      unsigned b = 0;
      while ((byte >> b) & 1u) ++b;
      candidate = k * m_pfsInterval + 8 * i + b;
      break;
    }
  }
  // PFS bits also exist for pages past the end of the file. In a file of 6 used pages the first
  // clear bit is 6, which is not below the page count, so the caller has to grow the file.
  return (candidate >= 0 && candidate < m_pageCount) ? static_cast<std::int32_t>(candidate) : -1;
}

std::int32_t TVSXDatabaseFreeSpaceManager::FindFreePage() {
  if (m_lastUsedPage == -1) return -1;
  const std::int64_t lastEAM = LastEAMIndex();
  // The last EAM page is tried before the older ones, which are then searched upwards from the
  // hint.
  std::int32_t candidate = SearchEAMPage(lastEAM);
  // EAM pages below the hint named no free page when last searched, and no
  // page of theirs has been freed since (a release moves the hint back).
  std::int64_t a = m_searchFromEAM;
  for (; candidate < 0 && a < lastEAM; ++a) candidate = SearchEAMPage(a);
  if (candidate < 0) {
    m_searchFromEAM = lastEAM;
    return -1;
  }
  // The loop steps a once more after a hit, so the hit was at a - 1: starting from 2 and hitting
  // at 4 leaves a at 5 and the hint at 4. A hit in the last EAM page leaves the hint alone.
  if (a > m_searchFromEAM) m_searchFromEAM = a - 1;
  MarkPage(candidate, true);
  return candidate;
}

void TVSXDatabaseFreeSpaceManager::AddNewMapPage(std::int64_t pageNo, TVSXPageType type) {
  m_cache->AddNew(pageNo, type);
}

std::int32_t TVSXDatabaseFreeSpaceManager::ExtendFile() {
  const bool fresh = m_lastUsedPage == -1;
  const std::int64_t oldLastPFS = fresh ? -1 : LastPFSIndex();
  const std::int64_t oldLastEAM = fresh ? -1 : LastEAMIndex();

  // In a new file pages 0 and 1 are the first PFS and EAM page, so the first page handed out is 2,
  // and the growth step of 6 makes the file 6 pages long.
  std::int32_t newPage = m_lastUsedPage + 1;
  while (IsMapPage(newPage)) ++newPage;

  std::int32_t count = GrowthStep();
  // The growth must at least reach the new page, and it is then stretched until the file's last
  // page is no map page.
  if (newPage >= static_cast<std::int64_t>(m_pageCount) + count) count = newPage - m_pageCount + 1;
  while (IsMapPage(m_pageCount + count - 1)) ++count;

  // The file itself grows when the operation ends, once for a whole run
  // (before the new map pages and the counts are written, so no count ever
  // reaches pages the file lacks). A run thus grows the file step by step as
  // single allocations would, and takes the same pages.
  m_pageCount += count;
  m_cache->GrowFileTo(m_pageCount);

  const std::int64_t newLastPFS = LastPFSIndex();
  const std::int64_t newLastEAM = LastEAMIndex();
  // The new map pages must be in the cache before any bit is set below; otherwise Map would try to
  // read them from the file. A fresh PFS page already has its own bit set, so only EAM pages need
  // marking afterwards.
  for (std::int64_t k = oldLastPFS + 1; k <= newLastPFS; ++k) AddNewMapPage(PFSPagePosition(k), kPFSPageType);
  for (std::int64_t k = oldLastEAM + 1; k <= newLastEAM; ++k) AddNewMapPage(EAMPagePosition(k), kEAMPageType);

  // Must be raised before the extent states are computed: IsPageUsed reports pages as free when
  // their PFS page lies above this value.
  m_lastUsedPage = newPage;
  // A PFS page that survived a shrink may still mark its EAM page used.
  for (std::int64_t k = oldLastEAM + 1; k <= newLastEAM; ++k)
    SetPageUsed(static_cast<std::int32_t>(EAMPagePosition(k)), true, /*tolerateSame=*/true);
  for (std::int64_t k = oldLastPFS + 1; k <= newLastPFS; ++k)
    UpdateExtentState(static_cast<std::int32_t>(PFSPagePosition(k)));

  MarkPage(newPage, true);
  return newPage;
}

std::int32_t TVSXDatabaseFreeSpaceManager::FindLastUsedPage() {
  if (m_lastUsedPage == -1) return -1;
  for (std::int64_t k = LastPFSIndex(); k >= 0; --k) {
    MapPage& pfs = Map(k * m_pfsInterval, kPFSPageType, 30432);
    for (std::int64_t i = pfs.DataSize() - 1; i >= 0; --i) {
      const unsigned byte = pfs.Byte(i);
      if (byte == 0) continue;
      for (int b = 7; b >= 0; --b) {
        if (((byte >> b) & 1u) == 0) continue;
        const std::int64_t page = k * m_pfsInterval + 8 * i + b;
        // Map pages are marked used as well, so they are passed over; a file holding nothing else
        // gives -1.
        if (!IsMapPage(static_cast<std::int32_t>(page))) return static_cast<std::int32_t>(page);
      }
    }
  }
  return -1;
}

void TVSXDatabaseFreeSpaceManager::PlanShrink() {
  // With 200 pages, extents of 8 and last used page 150, the step is 20 and 49 pages are spare, so
  // 40 are cut and 160 remain.
  const std::int32_t step = GrowthStep();
  const std::int32_t spare = m_pageCount - m_lastUsedPage - 1;
  if (spare < step) return;
  std::int32_t cut = (spare / step) * step;
  // The file must not end on a PFS page whose EAM page stands right behind
  // it: the EAM page would be gone while the page count still points at it.
  const std::int64_t newLast = static_cast<std::int64_t>(m_pageCount) - cut - 1;
  if (newLast >= 0 && newLast % m_pfsInterval == 0 && newLast % m_eamInterval == 0) --cut;
  if (cut <= 0) return;
  // Extents cut off whole keep no state in an EAM page that stays: they
  // have no pages, as in a file that never grew so far.
  const std::int64_t newCount = static_cast<std::int64_t>(m_pageCount) - cut;
  // Rounded up, so an extent that is only partly cut keeps its state. Going from 200 to 160 pages
  // with extents of 8 clears extents 20 to 24. Entries whose EAM page is itself cut off are
  // skipped.
  const std::int64_t firstGone = (newCount + m_pagesPerExtent - 1) / m_pagesPerExtent;
  const std::int64_t lastGone = (static_cast<std::int64_t>(m_pageCount) - 1) / m_pagesPerExtent;
  for (std::int64_t e = firstGone; e <= lastGone; ++e) {
    if (EAMPagePosition(e / m_extentsPerEAM) < newCount) SetExtentState(e, 0);
  }
  m_pageCount -= cut;
}

std::int32_t TVSXDatabaseFreeSpaceManager::AllocatePage() {
  return AllocatePages(1).front();
}

std::vector<std::int32_t> TVSXDatabaseFreeSpaceManager::AllocatePages(std::int32_t count) {
  std::vector<std::int32_t> pages;
  if (count <= 0) return pages;
  pages.reserve(static_cast<std::size_t>(count));
  Operation op(*this, 20231);
  while (static_cast<std::int32_t>(pages.size()) < count) {
    std::int32_t page = FindFreePage();
    if (page < 0) page = ExtendFile();
    // A page found in a gap may lie below the highest used page, so the value may only rise here.
    m_lastUsedPage = std::max(m_lastUsedPage, page);
    pages.push_back(page);
  }
  if constexpr (kCheckInvariants) CheckChangedPages(pages, true);
  op.Commit();
  return pages;
}

void TVSXDatabaseFreeSpaceManager::CheckFreeable(std::int32_t pageNo, bool used) {
  // Clearing a map page's own bit would let it be handed out as data.
  CheckNotMapPage(pageNo);
  // Callers test the range themselves before calling IsPageUsed, because the used argument is
  // evaluated before this check runs.
  if (pageNo < 0 || pageNo >= m_pageCount)
    throw EVSXException::CreateFmt(30430, "Page: %d cannot be addressed. TotalPageCount=%d",
                                   {pageNo, m_pageCount});
  if (!used) throw EVSXException::CreateFmt(30427, "Page: %d already free", {pageNo});
}

void TVSXDatabaseFreeSpaceManager::CheckPagesUsed(std::span<const std::int32_t> pages) {
  if (pages.empty()) return;
  Operation op(*this, 20232);
  std::set<std::int32_t> seen;
  for (const std::int32_t p : pages) {
    CheckNotMapPage(p);
    // A page named twice would be freed twice.
    CheckFreeable(p, p >= 0 && p < m_pageCount && IsPageUsed(p) && seen.insert(p).second);
  }
  // Without this the destructor would treat the operation as failed and reset the search hint.
  op.EndUnchanged();
}

void TVSXDatabaseFreeSpaceManager::FreePage(std::int32_t pageNo) {
  const std::int32_t one[] = {pageNo};
  FreePages(one);
}

void TVSXDatabaseFreeSpaceManager::FreePages(std::span<const std::int32_t> pages) {
  if (pages.empty()) return;
  for (const std::int32_t p : pages) CheckNotMapPage(p);
  Operation op(*this, 20232);
  for (const std::int32_t p : pages) {
    // A page listed twice is refused with 30427 on its second turn, as its bit is already clear.
    // Nothing has been written by then.
    CheckFreeable(p, p >= 0 && p < m_pageCount && IsPageUsed(p));
    MarkPage(p, false);
    m_searchFromEAM = std::min(m_searchFromEAM, p / m_eamInterval);
  }
  // Done once after the loop, and before PlanShrink, which measures the free tail from this value.
  m_lastUsedPage = FindLastUsedPage();
  const std::int32_t before = m_pageCount;
  PlanShrink();
  if constexpr (kCheckInvariants) CheckChangedPages(pages, false);
  // Block A stops counting cut pages before they go, so it never counts
  // pages the file no longer has.
  op.Commit();
  // The operation is still in scope, so the file is cut while the header lock is held.
  if (m_pageCount < before) m_host.SetFilePageCount(m_pageCount);
}

}  // namespace vsx
