// Writing changes to the file: the commit protocol (see disk_page_manager.h),
// page allocation and release through the free-space maps, and the header
// lock as the free-space manager uses it.
#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/disk_page_manager.h"
#include "engine/storage/file/disk_page_manager_p.h"
#include "engine/storage/file/header_layout.h"
#include "engine/storage/file/lock_map.h"
#include "engine/storage/file/try_repeatedly.h"

namespace vsx {

bool TVSXDiskPageManager::WaitForHeaderLock() {
  return TryRepeatedly(kLockAttempts, kLockSleepMs, [&] { return LockHeader(); });
}

void TVSXDiskPageManager::ReleaseHeaderLock() noexcept {
  try {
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

void TVSXDiskPageManager::BeginChange(int lockNativeCode) {
  if (m_changeDepth > 0) {
    ++m_changeDepth;
    return;
  }
  if (!WaitForHeaderLock()) throw EVSXException(lockNativeCode, "Database is locked");
  try {
    ReadHeader();
    // State 1 under the header lock: a commit died half-way. Writing over it
    // would mark torn pages consistent.
    if (StateByte() != kStateConsistent)
      throw EVSXException(
          20239, "Cannot write changes. The database file needs repair: a previous commit was not completed");
    m_header.BlockA.SetState(kStateCommitting);
    WriteHeader(true);
    Flush();
  } catch (...) {
    ReleaseHeaderLock();
    throw;
  }
  m_changeDepth = 1;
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
}

void TVSXDiskPageManager::AbandonChange() noexcept {
  // The file keeps state 1: whatever was written is not known to be whole.
  if (--m_changeDepth > 0) return;
  ReleaseHeaderLock();
}

template <class Body>
void TVSXDiskPageManager::InChange(int lockNativeCode, bool commit, Body&& body) {
  BeginChange(lockNativeCode);
  try {
    body();
  } catch (...) {
    AbandonChange();
    throw;
  }
  EndChange(commit);
}

void TVSXDiskPageManager::AllocatePage(TVSXPage& page) {
  AccessScope access(*this);
  CheckOpen(10469);
  std::int32_t pageNo = -1;
  InChange(20231, false, [&] { pageNo = m_freeSpace->AllocatePage(); });
  page.SetPageNo(pageNo);
  page.AllocateBuffer();
}

void TVSXDiskPageManager::FreePage(std::int32_t pageNo) {
  AccessScope access(*this);
  CheckOpen(10469);
  // Refused before the counter write, which would damage a map page.
  m_freeSpace->CheckNotMapPage(pageNo);
  InChange(20232, false, [&] {
    WritePageCounter(pageNo, TVSXPage::kInvalidCounter);
    m_freeSpace->FreePage(pageNo);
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
  const TVSXPageSessionEntry* session = Session(sessionID);
  if (!session || (session->ChangedPages.Count() == 0 && session->AddedPages.Count() == 0 &&
                   session->RemovedPages.Count() == 0))
    return;
  AccessScope access(*this);
  CheckOpen(10469);
  CheckCanApply(sessionID);
  InChange(20213, true, [&] { TVSXPageManager::ApplyChanges(sessionID); });
}

}  // namespace vsx
