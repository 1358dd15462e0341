// Writing changes to the file: the bracket every change runs in (see
// disk_page_manager.h), page allocation from the reserve, page release, the
// commit of a session, and the header lock as the free-space manager uses it.
#include <algorithm>
#include <set>
#include <vector>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/disk_page_manager.h"
#include "engine/storage/file/disk_page_manager_p.h"
#include "engine/storage/file/header_layout.h"
#include "engine/storage/file/lock_map.h"
#include "engine/storage/file/try_repeatedly.h"

namespace vsx {
namespace {

constexpr int kErrLockedAllocate = 20231;
constexpr int kErrLockedFree = 20232;
constexpr int kErrLockedApply = 20213;
constexpr int kErrNeedsRepair = 20239;
constexpr int kErrAlreadyFree = 30427;

[[noreturn]] void RaiseAlreadyFree(std::int32_t pageNo) {
  throw EVSXException::CreateFmt(kErrAlreadyFree, "Page: %d already free", {pageNo});
}

}  // namespace

void TVSXDiskPageManager::WaitForLock(int nativeCode, const char* what, bool (TVSXDiskPageManager::*lock)()) {
  m_file.CheckLocksHeld(nativeCode, what);
  // A handle that loses its locks while we wait can never get this one.
  const bool done =
      TryRepeatedly(kLockAttempts, kLockSleepMs, [&] { return (this->*lock)() || m_file.LocksLost(); }, m_sleep);
  if (done) {
    m_file.CheckLocksHeld(nativeCode, what);
    return;
  }
  throw EVSXException(nativeCode, "Database is locked");
}

void TVSXDiskPageManager::TakeHeaderLock(int nativeCode) {
  WaitForLock(nativeCode, "LockHeader", &TVSXDiskPageManager::LockHeader);
}

void TVSXDiskPageManager::ReleaseHeaderLock() noexcept {
  try {
    // A release that fails drops the handle and its locks (database_file.h):
    // nothing stays locked behind the caller's back.
    UnlockHeader();
  } catch (...) {
    // An unlock of a closed file has nothing left to release.
  }
}

void TVSXDiskPageManager::ReadPageCounts(std::int32_t& pageCount, std::int32_t& lastUsedPage) {
  ReadHeader();
  m_countsOnDisk = {HeaderPageCount(), HeaderLastUsedPage()};
  pageCount = m_countsOnDisk.first;
  lastUsedPage = m_countsOnDisk.second;
}

void TVSXDiskPageManager::WritePageCounts(std::int32_t pageCount, std::int32_t lastUsedPage) {
  m_header.BlockA.SetPageCount(pageCount);
  m_header.BlockA.SetLastUsedPage(lastUsedPage);
  if (m_countsOnDisk == std::pair{pageCount, lastUsedPage}) return;
  WriteHeader(true);
  m_countsOnDisk = {pageCount, lastUsedPage};
}

void TVSXDiskPageManager::Flush() {
  if (m_flushOnCommit) m_file.FlushFileBuffers();
}

void TVSXDiskPageManager::NoteBlockALeft() noexcept {
  m_blockALeft = {HeaderPageCount(), HeaderLastUsedPage(), CommitCounter()};
}

// Commits by other processes move the commit counter; their other changes
// (a reserve given back at close) nearly always move a count. A release that
// moves neither is found once the next commit has moved the counter.
void TVSXDiskPageManager::NoteOtherWriters() noexcept {
  const std::array<std::int32_t, 3> now{HeaderPageCount(), HeaderLastUsedPage(), CommitCounter()};
  if (now != m_blockALeft && m_freeSpace) m_freeSpace->ForgetSearchHint();
}

template <class Check>
void TVSXDiskPageManager::BeginChange(int lockNativeCode, Check&& check) {
  if (m_changeDepth > 0) {
    check();
    ++m_changeDepth;
    return;
  }
  TakeHeaderLock(lockNativeCode);
  try {
    ReadHeader();
    NoteOtherWriters();
    // State 1 under the header lock: a change died half-way. Writing over it
    // would mark torn pages consistent.
    if (StateByte() != kStateConsistent)
      throw EVSXException(
          kErrNeedsRepair,
          "Cannot write changes. The database file needs repair: a previous commit was not completed");
    check();
    m_header.BlockA.SetState(kStateCommitting);
    WriteHeader(true);
  } catch (...) {
    ReleaseHeaderLock();
    throw;
  }
  m_changeDepth = 1;
  m_writesAtBegin = m_writes;
  try {
    Flush();
  } catch (...) {
    AbandonChange();
    throw;
  }
}

void TVSXDiskPageManager::EndChange(bool commit) {
  if (--m_changeDepth > 0) return;
  HeaderLockScope lock(*this);
  Flush();
  if (commit)
    m_header.BlockA.SetCommitCounter(
        static_cast<std::int32_t>(static_cast<std::uint32_t>(CommitCounter()) + 1u));
  m_header.BlockA.SetState(kStateConsistent);
  WriteHeader(false);
  NoteBlockALeft();
}

void TVSXDiskPageManager::AbandonChange() noexcept {
  if (--m_changeDepth > 0) return;
  // Nothing of the change reached the file: state 2 again leaves it exactly
  // as it was. Otherwise it keeps state 1, as what was written is not known
  // to be whole.
  if (m_writes == m_writesAtBegin) {
    try {
      m_header.BlockA.SetState(kStateConsistent);
      WriteHeader(false);
    } catch (...) {
      // The file stays flagged; the change's own error is on its way out.
    }
  }
  ReleaseHeaderLock();
}

template <class Check, class Body>
void TVSXDiskPageManager::InChange(int lockNativeCode, bool commit, Check&& check, Body&& body) {
  BeginChange(lockNativeCode, check);
  try {
    body();
  } catch (...) {
    AbandonChange();
    throw;
  }
  EndChange(commit);
}

std::int32_t TVSXDiskPageManager::ReserveCap() const noexcept {
  return TVSXPageReserve::Cap(m_freeSpace ? m_freeSpace->PageCount() : 0, PageSize(), PagesPerExtent());
}

void TVSXDiskPageManager::RefillReserve() {
  const std::int32_t run = m_reserve.NextRun(ReserveCap(), PagesPerExtent());
  InChange(
      kErrLockedAllocate, false, [] {}, [&] { m_reserve.Add(m_freeSpace->AllocatePages(run)); });
}

void TVSXDiskPageManager::TopUpReserve(std::int32_t used) {
  const std::int32_t more = m_reserve.TopUpFor(used, ReserveCap(), PagesPerExtent());
  if (more > 0) m_reserve.Add(m_freeSpace->AllocatePages(more));
  m_reserve.StartRuns();
}

void TVSXDiskPageManager::TrimReserveInChange() {
  const std::vector<std::int32_t> excess = m_reserve.TakeExcess(ReserveCap());
  m_freeSpace->FreePages(excess);
}

void TVSXDiskPageManager::GiveReserveBack() noexcept {
  if (m_reserve.Empty() || !m_freeSpace || ReadOnly()) return;
  try {
    AccessScope access(*this);
    if (!m_file.Opened()) return;
    const std::vector<std::int32_t> all = m_reserve.TakeAll();
    InChange(
        kErrLockedFree, false, [] {}, [&] { m_freeSpace->FreePages(all); });
  } catch (...) {
    // The pages stay marked used with nothing using them; repair gives them
    // back. Nothing else is lost.
  }
}

void TVSXDiskPageManager::AllocatePage(TVSXPage& page) {
  AccessScope access(*this);
  CheckOpen(10469);
  if (m_reserve.Empty()) RefillReserve();
  page.SetPageNo(m_reserve.Take());
  page.AllocateBuffer();
}

void TVSXDiskPageManager::FreePage(std::int32_t pageNo) {
  AccessScope access(*this);
  CheckOpen(10469);
  // Refused before anything is written.
  m_freeSpace->CheckNotMapPage(pageNo);
  if (m_reserve.IsReserved(pageNo)) RaiseAlreadyFree(pageNo);
  if (m_reserve.IsOutstanding(pageNo)) {
    // Never stored, so no other process can hold a copy: it only goes back
    // to the reserve (trimmed to its cap by the next commit or Close). A
    // crash leaves it as it would have left it outstanding.
    m_reserve.GiveBack(pageNo);
    return;
  }
  const std::int32_t one[] = {pageNo};
  InChange(
      kErrLockedFree, false, [&] { m_freeSpace->CheckPagesUsed(one); },
      [&] {
        WritePageCounter(pageNo, TVSXPage::kInvalidCounter);
        m_freeSpace->FreePages(one);
      });
}

void TVSXDiskPageManager::RemovePage(std::int32_t sessionID, std::int32_t pageNo) {
  CheckOpen(10469);
  m_freeSpace->CheckNotMapPage(pageNo);
  TVSXPageManager::RemovePage(sessionID, pageNo);
}

TVSXPage& TVSXDiskPageManager::GetPage(std::int32_t sessionID, std::int32_t pageNo, bool refresh,
                                       std::uint8_t expectedType) {
  CheckOpen(10469);
  m_freeSpace->CheckNotMapPage(pageNo);
  return TVSXPageManager::GetPage(sessionID, pageNo, refresh, expectedType);
}

bool TVSXDiskPageManager::IsPageUpToDate(std::int32_t sessionID, TVSXPage& page) {
  return !MultiUser() || m_tablePages.IsPageUpToDate(sessionID, page);
}

void TVSXDiskPageManager::NotePageRead(std::int32_t sessionID, TVSXPage& page) {
  if (MultiUser()) m_tablePages.NotePageRead(sessionID, page);
}

void TVSXDiskPageManager::ApplyChanges(std::int32_t sessionID) {
  TVSXPageSessionEntry* session = Session(sessionID);
  if (!session || (session->ChangedPages.Count() == 0 && session->AddedPages.Count() == 0 &&
                   session->RemovedPages.Count() == 0))
    return;
  AccessScope access(*this);
  CheckOpen(10469);
  CheckCanApply(sessionID);

  // Removed pages the file never held go back to the reserve; the others to
  // the maps. A page given up twice, or one that is free already, is misuse
  // found before anything is written.
  std::vector<std::int32_t> removed;
  std::vector<std::int32_t> toMaps;
  std::vector<std::int32_t> toReserve;
  std::set<std::int32_t> seen;
  for (std::int32_t i = 0; i < session->RemovedPages.Count(); ++i) {
    const std::int32_t p = session->RemovedPages[i];
    m_freeSpace->CheckNotMapPage(p);
    if (!seen.insert(p).second || m_reserve.IsReserved(p)) RaiseAlreadyFree(p);
    removed.push_back(p);
    (m_reserve.IsOutstanding(p) ? toReserve : toMaps).push_back(p);
  }
  std::vector<std::int32_t> added;
  for (std::int32_t i = 0; i < session->AddedPages.Count(); ++i) added.push_back(session->AddedPages[i]);

  InChange(
      kErrLockedApply, true, [&] { m_freeSpace->CheckPagesUsed(toMaps); },
      [&] {
        // As the page cache does it, but the releases reach the maps in one
        // operation, and the lists change only once the maps have: a change
        // that fails before writing leaves the session as it was.
        for (const std::int32_t p : toMaps) WritePageCounter(p, TVSXPage::kInvalidCounter);
        m_freeSpace->FreePages(toMaps);
        for (const std::int32_t p : removed) {
          DropPage(session->ChangedPages, p);
          DropPage(SharedCache(), p);
        }
        session->RemovedPages.SetSize(0);
        for (const std::int32_t p : toReserve) m_reserve.GiveBack(p);
        TVSXPageManager::ApplyChanges(sessionID);
        m_reserve.Stored(added);
        TopUpReserve(static_cast<std::int32_t>(added.size()));
        TrimReserveInChange();
      });
}

}  // namespace vsx
