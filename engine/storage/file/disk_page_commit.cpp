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
constexpr int kErrReadHeaderNotOpen = 10459;
constexpr int kErrReadHeader = 10464;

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
  NoteCommitCounterSeen(CommitCounter(), StateByte() == kStateConsistent);
}

void TVSXDiskPageManager::NoteCommitCounterSeen(std::int32_t counter, bool consistent) noexcept {
  if (consistent && counter == m_seenCommitCounter) return;
  ++m_otherWriters;
  m_seenCommitCounter = counter;
}

std::uint64_t TVSXDiskPageManager::OtherWritersStamp() {
  CheckOpen(kErrReadHeaderNotOpen);
  if (m_changeDepth > 0) return m_otherWriters;  // under the header lock: nobody else writes
  TVSXHeaderBlockA onDisk;
  std::fill(onDisk.Bytes().begin(), onDisk.Bytes().end(), std::byte{0});
  m_file.ReadBufferExact(onDisk.Bytes(), kErrReadHeader, m_header.Positions.HeaderPos);
  NoteCommitCounterSeen(onDisk.CommitCounter(), onDisk.State() == kStateConsistent);
  return m_otherWriters;
}

void TVSXDiskPageManager::JournalRegion(std::int64_t position, std::int64_t length) {
  if (!m_journal || !m_journal->Active()) return;
  m_journal->Save(position, length);
  m_journal->BeforeOverwrite(m_flushOnCommit);
}

void TVSXDiskPageManager::JournalPage(std::int32_t pageNo) {
  if (m_freshPages.count(pageNo) == 0) JournalRegion(PagePosition(pageNo), PageSize());
}

// Every map page of the file is small beside the pages of a commit (one PFS
// page per 8 x page-data-size pages): saving them all up front spares the
// journal a flush for each map page the change happens to touch.
void TVSXDiskPageManager::JournalMapPages() {
  const std::int64_t count = HeaderPageCount();
  const std::int64_t pfs = 8 * static_cast<std::int64_t>(PageDataSize());
  const std::int64_t eam = 4 * static_cast<std::int64_t>(PageDataSize()) * PagesPerExtent();
  if (pfs <= 0 || eam <= 0) return;
  for (std::int64_t p = 0; p < count; p += pfs) m_journal->Save(PagePosition(static_cast<std::int32_t>(p)), PageSize());
  for (std::int64_t k = 0; k * eam < count; ++k) {
    const std::int64_t p = (k * eam) % pfs == 0 ? k * eam + 1 : k * eam;
    if (p < count) m_journal->Save(PagePosition(static_cast<std::int32_t>(p)), PageSize());
  }
}

bool TVSXDiskPageManager::RollBackInterruptedChange() noexcept {
  if (!m_journal) return false;
  try {
    if (!m_journal->RollBack(m_header.Positions.HeaderPos, m_header.PageSize())) return false;
  } catch (...) {
    return false;
  }
  // The dead writer's pages are gone from the file; counters tell a
  // multi-user cache so, and a single-user file has no other writer.
  m_countsOnDisk = {-1, -2};
  if (m_freeSpace) m_freeSpace->ForgetSearchHint();
  ++m_otherWriters;
  return true;
}

bool TVSXDiskPageManager::RollBackOwnChange() noexcept {
  std::vector<std::int32_t> written(m_freshPages.begin(), m_freshPages.end());
  if (m_journal) {
    for (const std::int64_t position : m_journal->SavedPositions())
      if (position >= m_header.Positions.FirstPagePos)
        written.push_back(static_cast<std::int32_t>((position - m_header.Positions.FirstPagePos) / PageSize()));
  }
  bool undone = false;
  bool failed = false;
  try {
    undone = m_journal && m_journal->RollBack(m_header.Positions.HeaderPos, m_header.PageSize());
  } catch (...) {
    failed = true;
  }
  m_countsOnDisk = {-1, -2};
  if (m_freeSpace) m_freeSpace->ForgetSearchHint();
  ++m_otherWriters;
  if (undone || failed) {
    // Undone now, or by the next holder of the header lock (the journal
    // stays): either way the maps hold the reserve as the bracket found it,
    // and the pages the change wrote are not what the file holds.
    m_ownChangeUndone = true;
    m_reserve = m_reserveAtBegin;
    try {
      for (const std::int32_t pageNo : written) DropPage(SharedCache(), pageNo);
    } catch (...) {
      // Detaching a pinned page only allocates; the page stays cached otherwise.
    }
  }
  // Otherwise nothing applied: the file says the change is complete (its
  // block A reached state 2 before the failure was reported), or it has no
  // journal that fits and needs repair; the reserve stays as the change left it.
  try {
    ReadHeader();
  } catch (...) {
  }
  return undone;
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
    // State 1 under the header lock: a writer died inside its change.
    if (StateByte() != kStateConsistent && RollBackInterruptedChange()) ReadHeader();
    NoteOtherWriters();
    // Without a journal that fits, writing over it would mark torn pages
    // consistent.
    if (StateByte() != kStateConsistent)
      throw EVSXException(
          kErrNeedsRepair,
          "Cannot write changes. The database file needs repair: a previous commit was not completed");
    check();
    m_ownChangeUndone = false;
    m_reserveAtBegin = m_reserve;
    if (m_journal) {
      m_journal->Begin(m_header.Positions.HeaderPos, m_header.PageSize());
      m_journal->Save(m_header.Positions.HeaderPos, kBlockASize);
      JournalMapPages();
      for (const std::int32_t pageNo : m_journalAhead)
        if (m_freshPages.count(pageNo) == 0) m_journal->Save(PagePosition(pageNo), PageSize());
    }
    // Writing state 1 first flushes the journal (when the change flushes):
    // from here on the journal alone says the change is under way, so state
    // 1 itself need not reach the disk before the pages do.
    m_header.BlockA.SetState(kStateCommitting);
    WriteHeader(true);
  } catch (...) {
    FinishBracket(TVSXRollbackJournal::TEnd::Empty);
    ReleaseHeaderLock();
    throw;
  }
  m_changeDepth = 1;
  m_writesAtBegin = m_writes;
}

void TVSXDiskPageManager::FinishBracket(TVSXRollbackJournal::TEnd how) noexcept {
  if (m_journal) m_journal->End(how);
  m_journalAhead.clear();
  m_freshPages.clear();
}

void TVSXDiskPageManager::EndChange(bool commit) {
  if (--m_changeDepth > 0) return;
  HeaderLockScope lock(*this);
  bool stateTwoWritten = false;
  try {
    // A commit's point is block A with the next counter: its pages are on
    // the disk first, as from then on the journal no longer applies.
    if (commit) {
      Flush();
      m_header.BlockA.SetCommitCounter(
          static_cast<std::int32_t>(static_cast<std::uint32_t>(CommitCounter()) + 1u));
    }
    m_header.BlockA.SetState(kStateConsistent);
    WriteHeader(false);
    stateTwoWritten = true;
    // A flushed change is on the disk before it returns: a commit point
    // lost with the machine would let the journal take a reported commit
    // back.
    Flush();
  } catch (...) {
    if (!stateTwoWritten) {
      RollBackOwnChange();
      FinishBracket(TVSXRollbackJournal::TEnd::Empty);
      throw;
    }
    // The change is whole in the file and only its last flush failed: the
    // journal keeps its records, in case block A does not reach the disk.
    FinishBracket(TVSXRollbackJournal::TEnd::KeepRecords);
    NoteBlockALeft();
    m_seenCommitCounter = CommitCounter();
    throw;
  }
  // A change that moves no counter (pages for the reserve, pages given
  // back) ends where its journal is emptied, on the disk when it flushes.
  FinishBracket(commit ? TVSXRollbackJournal::TEnd::KeepRecords
                       : (m_flushOnCommit ? TVSXRollbackJournal::TEnd::EmptyDurably
                                          : TVSXRollbackJournal::TEnd::Empty));
  NoteBlockALeft();
  // The counter moved by this commit alone: what was seen before stays true.
  m_seenCommitCounter = CommitCounter();
}

void TVSXDiskPageManager::AbandonChange() noexcept {
  if (--m_changeDepth > 0) return;
  // Nothing of the change reached the file: state 2 again leaves it exactly
  // as it was. Otherwise the journal takes it back; without one (or when
  // that fails) it keeps state 1, as what was written is not known to be
  // whole.
  if (m_writes == m_writesAtBegin) {
    try {
      m_header.BlockA.SetState(kStateConsistent);
      WriteHeader(false);
    } catch (...) {
      RollBackOwnChange();
    }
  } else {
    RollBackOwnChange();
  }
  FinishBracket(TVSXRollbackJournal::TEnd::Empty);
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
  // What the journal saves before its one flush: the pages the commit
  // overwrites. Pages it stores for the first time hold nothing to keep.
  m_freshPages.insert(added.begin(), added.end());
  m_journalAhead = toMaps;
  for (std::int32_t i = 0; i < session->ChangedPages.Count(); ++i)
    m_journalAhead.push_back(session->ChangedPages[i].PageNo());

  try {
    ApplyInChange(session, removed, toMaps, toReserve, added);
  } catch (...) {
    // Pages the change wrote went back with it and left the session: it can
    // only roll back now, never commit the rest as if it were whole.
    if (m_ownChangeUndone) {
      session->Damaged = true;
      ReturnPagesLeftOutstanding(*session, added, toReserve);
    }
    throw;
  }
}

// The reserve is back as the change found it, where the session's new pages
// (and the never-stored pages it gave up) were handed out. Those the session
// still lists go back when it discards its changes; the others left its
// lists with the part of the change that ran, and nothing would ever give
// them back: they would stay marked used in the maps, unused.
void TVSXDiskPageManager::ReturnPagesLeftOutstanding(const TVSXPageSessionEntry& session,
                                                     const std::vector<std::int32_t>& added,
                                                     const std::vector<std::int32_t>& toReserve) noexcept {
  std::set<std::int32_t> listed;
  for (std::int32_t i = 0; i < session.AddedPages.Count(); ++i) listed.insert(session.AddedPages[i]);
  for (std::int32_t i = 0; i < session.RemovedPages.Count(); ++i) listed.insert(session.RemovedPages[i]);
  std::set<std::int32_t> unlisted;
  for (const std::int32_t p : added)
    if (listed.count(p) == 0) unlisted.insert(p);
  for (const std::int32_t p : toReserve)
    if (listed.count(p) == 0) unlisted.insert(p);
  try {
    for (const std::int32_t p : unlisted)
      if (m_reserve.IsOutstanding(p)) m_reserve.GiveBack(p);
  } catch (...) {
    // Only allocates; a page not given back is what repair finds.
  }
}

void TVSXDiskPageManager::ApplyInChange(TVSXPageSessionEntry* session, const std::vector<std::int32_t>& removed,
                                        const std::vector<std::int32_t>& toMaps,
                                        const std::vector<std::int32_t>& toReserve,
                                        const std::vector<std::int32_t>& added) {
  const std::int32_t sessionID = session->SessionID;
  InChange(
      kErrLockedApply, true,
      [&] {
        // A page of the reserve never stored has no last-commit content.
        for (const std::int32_t p : toReserve) m_freshPages.insert(p);
        m_freeSpace->CheckPagesUsed(toMaps);
      },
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
