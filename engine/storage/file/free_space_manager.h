// engine/storage/file/free_space_manager.h
// TVSXDatabaseFreeSpaceManager: which page of a database file a new page gets,
// and taking pages back, kept in PFS and EAM map pages inside the file
// (format in map_pages.h).
//
// Every operation runs under the file's header lock and starts by re-reading
// the page count and highest used page from header block A, so that several
// processes can share one file. One operation (AllocatePages of a whole run,
// FreePages of a whole list) reads each map page it needs once, changes it in
// memory and writes each changed map page once at its end, in ascending page
// order, then block A's counts. Failed before its writes, the maps and counts
// are as they were (the file may have grown by pages no count reaches, which
// the next growth cuts or reuses); failed during its writes, the maps are
// partly written inside the disk page manager's commit bracket, which leaves
// the file flagged for repair. A map page that cannot be read raises the
// operation's code, never reads as zeros.
// Invariants, between operations (CheckInvariants() reads every map page,
// engine/storage/base/invariants.h; a debug build checks the pages each
// AllocatePages and FreePages changed, with their extents, before it writes)
//  1. -1 <= LastUsedPage < PageCount.
//  2. Every PFS and EAM page that the page count reaches lies inside the file
//     and carries its page type.
//  3. Every map page inside the file is marked used in its PFS page.
//  4. An extent marked full (3) in its EAM page has every page inside the
//     file and marked used.
//  5. LastUsedPage, when not -1, is marked used and is no map page; no page
//     above it is marked used but map pages.
//  6. A page AllocatePages hands out is marked used, one FreePages takes
//     back is marked free (or cut off), and neither is a map page.
// Errors: EVSXException 20231/20232 (header lock), 30423, 30424, 30425, 30427,
//  30428, 30430, 30431, 30432, 30434, and the page-type error of the map pages.
//  The header lock is released on every path.
// Threads: not thread-safe; the caller holds the database's critical section.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/storage/file/page.h"

namespace vsx {

class TVSXPageManager;

// What the free-space manager needs from the file it maps; the disk page
// manager implements it.
class TVSXFreeSpaceHost {
 public:
  virtual ~TVSXFreeSpaceHost() = default;
  // ReadPage / WritePage of map pages and the page geometry.
  virtual TVSXPageManager& MapPages() = 0;
  // Takes the header lock (nestable within one host), waiting 4500 x 20 ms;
  // raises nativeCode "Database is locked" when it cannot be had.
  virtual void TakeHeaderLock(int nativeCode) = 0;
  virtual void ReleaseHeaderLock() noexcept = 0;
  // Re-reads header block A and gives its page count and highest used page.
  virtual void ReadPageCounts(std::int32_t& pageCount, std::int32_t& lastUsedPage) = 0;
  // Stores both in block A and rewrites it when the file's copy differs.
  virtual void WritePageCounts(std::int32_t pageCount, std::int32_t lastUsedPage) = 0;
  // Sets the file's length to hold exactly pageCount pages (block A is not
  // touched).
  virtual void SetFilePageCount(std::int32_t pageCount) = 0;
};

class TVSXDatabaseFreeSpaceManager {
 public:
  // pagesPerExtent is block A offset 28; the counts are block A's.
  TVSXDatabaseFreeSpaceManager(TVSXFreeSpaceHost& host, std::int32_t pagesPerExtent, std::int32_t pageCount,
                               std::int32_t lastUsedPage);
  ~TVSXDatabaseFreeSpaceManager();
  TVSXDatabaseFreeSpaceManager(const TVSXDatabaseFreeSpaceManager&) = delete;
  TVSXDatabaseFreeSpaceManager& operator=(const TVSXDatabaseFreeSpaceManager&) = delete;

  std::int32_t AllocatePage();
  // count free pages, marked used, in the order found (ascending within a
  // region); one operation. With no free page left the file grows by one
  // growth step (6 pages when it has none, else a tenth of its pages and at
  // least an extent); a run takes the pages that taking them one at a time
  // would, growing the file by the same steps, but resizes the file once.
  std::vector<std::int32_t> AllocatePages(std::int32_t count);
  void FreePage(std::int32_t pageNo);
  // Marks the pages free (one operation), then, when the highest used page
  // went, cuts whole growth steps off the free tail and sets the EAM entries
  // of extents cut off whole to 0, as in a file that never grew so far: pages
  // taken ahead of need and given back unused leave the file as if never
  // taken (a new database file: pages 0-4 in use, 6 pages long). Block A's
  // smaller count is written before the file is cut, and a page the file
  // still needs (map pages included) is never cut off; in particular the
  // file never ends on a PFS page whose EAM page stands one page behind it.
  // Refuses a map page (30434), a page outside the file (30430) and a page
  // that is already free (30427). The list must not repeat a page.
  void FreePages(std::span<const std::int32_t> pages);
  // The checks of FreePages without any change, so misuse can be found
  // before a change starts.
  void CheckPagesUsed(std::span<const std::int32_t> pages);
  void CheckNotMapPage(std::int32_t pageNo) const;
  bool IsMapPage(std::int32_t pageNo) const noexcept;
  bool IsPageUsed(std::int32_t pageNo);
  // The search for a free page remembers, between operations, the first EAM
  // page that may still name a non-full extent, so a full region is not read
  // again on every allocation; every release of a page moves that mark back.
  // Another process may have changed the maps: search from the first EAM
  // page again.
  void ForgetSearchHint() noexcept { m_searchFromEAM = 0; }

  bool RepairMode() const noexcept { return m_repairMode; }
  void SetRepairMode(bool value) noexcept { m_repairMode = value; }

  std::int32_t PagesPerExtent() const noexcept { return m_pagesPerExtent; }
  std::int64_t PFSInterval() const noexcept { return m_pfsInterval; }
  std::int64_t EAMInterval() const noexcept { return m_eamInterval; }
  std::int64_t ExtentsPerEAM() const noexcept { return m_extentsPerEAM; }
  std::int32_t PageCount() const noexcept { return m_pageCount; }
  std::int32_t LastUsedPage() const noexcept { return m_lastUsedPage; }
  std::int64_t PFSPagePosition(std::int64_t index) const noexcept { return index * m_pfsInterval; }
  std::int64_t EAMPagePosition(std::int64_t index) const noexcept;
  // The 2-bit entry of extent e (reads its EAM page); for checks and tests.
  std::uint8_t ExtentState(std::int64_t extent);
  std::int32_t GrowthStep() const noexcept;
  void CheckInvariants() const;

 private:
  class MapCache;
  class MapPage;
  class Operation;

  MapPage& Map(std::int64_t pageNo, TVSXPageType type, int nativeCode);
  void SetPageUsed(std::int32_t pageNo, bool used, bool tolerateSame = false);
  void UpdateExtentState(std::int32_t pageNo);
  void SetExtentState(std::int64_t extent, unsigned state);
  void MarkPage(std::int32_t pageNo, bool used);
  std::int32_t SearchEAMPage(std::int64_t eamIndex);
  std::int32_t FindFreePage();
  std::int32_t ExtendFile();
  std::int32_t FindLastUsedPage();
  // Cuts whole growth steps off a free tail: the page count and the EAM
  // entries of the extents cut off, in memory; the operation's commit writes
  // them, and the caller then cuts the file.
  void PlanShrink();
  // Invariants 1, 4, 5 and 6 over the pages an operation just marked, read
  // through the operation's map pages.
  void CheckChangedPages(std::span<const std::int32_t> pages, bool used);
  std::int64_t LastPFSIndex() const noexcept;
  std::int64_t LastEAMIndex() const noexcept;
  void AddNewMapPage(std::int64_t pageNo, TVSXPageType type);
  void CheckFreeable(std::int32_t pageNo, bool used);

  TVSXFreeSpaceHost& m_host;
  std::int32_t m_pagesPerExtent;
  std::int64_t m_pfsInterval;
  std::int64_t m_extentsPerEAM;
  std::int64_t m_eamInterval;
  std::int32_t m_pageCount;
  std::int32_t m_lastUsedPage;
  std::int64_t m_searchFromEAM = 0;  // EAM pages below it named no free page when last searched
  MapCache* m_cache = nullptr;       // the running operation's map pages
  bool m_repairMode = false;
};

}  // namespace vsx
