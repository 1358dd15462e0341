// engine/storage/file/page_reserve.h
// TVSXPageReserve: pages a disk page manager has taken from the free-space
// maps ahead of need, so that handing a page to a session costs no file I/O.
// Bookkeeping only; the disk page manager does the file work (see
// disk_page_manager.h for when pages are taken and given back, and what a
// crash leaves).
//
// Every page the reserve knows is marked used in the file's maps, so no other
// process (nor another page manager of this one) can be given it:
//   reserved     taken from the maps, not handed out, referenced by nothing;
//   outstanding  handed out by Take, not yet stored by a commit; referenced
//                only by a session's private pages, never by the file.
// Take moves a page from reserved to outstanding (lowest number first, so
// runs stay together in the file); GiveBack the other way (a discarded or
// dropped page that no commit stored); Stored forgets outstanding pages once
// their commit wrote them.
//
// How many pages are held: at most Cap, a tenth of the file (as a growth step
// is) within 256 KiB and 4 MiB of pages, and never below one extent; so what
// a crash can leave allocated and unused is bounded by it. A run taken outside a
// commit starts at one extent and doubles up to Cap until the next commit
// (StartRuns); a commit whose transaction used more pages than are left tops
// the reserve up inside its own bracket, so a session that adds about the
// same number of pages per transaction takes them all from the reserve.
// Threads: not thread-safe; owned by one disk page manager.
#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <vector>

namespace vsx {

class TVSXPageReserve {
 public:
  static constexpr std::int64_t kMinBytes = 256 * 1024;
  static constexpr std::int64_t kMaxBytes = 4 * 1024 * 1024;

  // The most pages held for a file of pageCount pages.
  static std::int32_t Cap(std::int32_t pageCount, std::int32_t pageSize, std::int32_t pagesPerExtent) noexcept;

  bool Empty() const noexcept { return m_reserved.empty(); }
  std::int32_t Size() const noexcept { return static_cast<std::int32_t>(m_reserved.size()); }
  std::int32_t OutstandingCount() const noexcept { return static_cast<std::int32_t>(m_outstanding.size()); }
  bool IsReserved(std::int32_t pageNo) const noexcept { return m_reserved.count(pageNo) != 0; }
  bool IsOutstanding(std::int32_t pageNo) const noexcept { return m_outstanding.count(pageNo) != 0; }
  const std::set<std::int32_t>& Reserved() const noexcept { return m_reserved; }
  const std::set<std::int32_t>& Outstanding() const noexcept { return m_outstanding; }

  void Add(std::span<const std::int32_t> pages);
  // The lowest reserved page, now outstanding; the reserve must not be empty.
  std::int32_t Take();
  void GiveBack(std::int32_t pageNo);
  void Stored(std::span<const std::int32_t> pages);

  // Pages to take for the next run outside a commit, within cap.
  std::int32_t NextRun(std::int32_t cap, std::int32_t pagesPerExtent) noexcept;
  void StartRuns() noexcept { m_run = 0; }
  // Pages a commit adds after its transaction handed out used pages: none
  // while the reserve still holds that many, else enough for two such
  // transactions (at least an extent), within cap.
  std::int32_t TopUpFor(std::int32_t used, std::int32_t cap, std::int32_t pagesPerExtent) const noexcept;
  // The highest reserved pages above cap, removed from the reserve.
  std::vector<std::int32_t> TakeExcess(std::int32_t cap);
  std::vector<std::int32_t> TakeAll();
  // Forgets everything (a file closed or created).
  void Clear() noexcept;

 private:
  std::set<std::int32_t> m_reserved;
  std::set<std::int32_t> m_outstanding;
  std::int32_t m_run = 0;  // the last run taken since StartRuns, 0 for none
};

}  // namespace vsx
