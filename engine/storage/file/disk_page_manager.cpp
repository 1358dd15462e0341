#include "engine/storage/file/disk_page_manager.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/design_time_mode.h"
#include "engine/storage/file/disk_page_manager_p.h"
#include "engine/storage/file/header_layout.h"
#include "engine/storage/file/lock_map.h"
#include "engine/storage/file/map_pages.h"
#include "engine/storage/file/try_repeatedly.h"
#include "platform/file_system.h"
#include "platform/win_error.h"

namespace vsx {

namespace {

// Each page manager's OtherWritersStamp starts in a range of its own, so a
// stamp kept from one file's manager never matches another's.
std::uint64_t NewStampRange() noexcept {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1) << 32;
}

}  // namespace

TVSXDiskPageManager::TVSXDiskPageManager()
    : TVSXPageManager(kDefaultPageSize, TVSXPage::kHeaderSize), m_otherWriters(NewStampRange()) {}

TVSXDiskPageManager::~TVSXDiskPageManager() {
  GiveReserveBack();
  RemoveEmptyJournal();
  try {
    if (m_file.Opened()) m_file.CloseFile();
  } catch (...) {
    // Close() is where a failed close is reported; here it can only be dropped.
  }
}

void TVSXDiskPageManager::SetSleepProc(TVSXSleepProc sleep) noexcept {
  m_sleep = sleep;
  m_file.SetSleepProc(sleep);
}

void TVSXDiskPageManager::CheckOpen(int nativeCode) const {
  if (!m_file.Opened()) throw EVSXException(nativeCode, "Error - database file is not opened.");
}

void TVSXDiskPageManager::CreateFreeSpace() {
  TVSXFreeSpaceHost& host = *this;
  m_freeSpace = std::make_unique<TVSXDatabaseFreeSpaceManager>(host, PagesPerExtent(), HeaderPageCount(),
                                                               HeaderLastUsedPage());
  m_reserve.Clear();
  m_countsOnDisk = {HeaderPageCount(), HeaderLastUsedPage()};
  NoteBlockALeft();
  m_seenCommitCounter = CommitCounter();
}

void TVSXDiskPageManager::ReadHeader() {
  m_header.ReadBlockA(m_file);
  TrustCountsOnlyWithinTheFile();
}

bool TVSXDiskPageManager::TrustCountsOnlyWithinTheFile() {
  // A damaged count would drive a scan over pages that are not there or
  // overflow the free-space arithmetic: the page count never exceeds the
  // pages the file really holds (a writer grows the file before it counts
  // the pages and counts them down before it cuts), and the last used page
  // lies below it. What is out of bounds is cut to the bounds in memory;
  // the caller decides whether that makes the file one to repair.
  const std::int64_t size = m_file.GetSize();
  const std::int64_t pageSize = std::max<std::int64_t>(m_header.PageSize(), 1);
  const std::int64_t held = std::max<std::int64_t>(0, (size - m_header.Positions.FirstPagePos) / pageSize);
  const std::int64_t count = HeaderPageCount();
  const std::int64_t last = HeaderLastUsedPage();
  const std::int64_t trustedCount = std::clamp<std::int64_t>(count, 0, std::min<std::int64_t>(held, std::numeric_limits<std::int32_t>::max()));
  const std::int64_t trustedLast = std::clamp<std::int64_t>(last, -1, trustedCount - 1);
  if (trustedCount == count && trustedLast == last) return true;
  m_header.BlockA.SetPageCount(static_cast<std::int32_t>(trustedCount));
  m_header.BlockA.SetLastUsedPage(static_cast<std::int32_t>(trustedLast));
  return false;
}

void TVSXDiskPageManager::WriteHeader(bool check) {
  CheckOpen(10460);
  if (DesignTimeMode()) {
    // Zeros where a short read leaves bytes unread, as ReadBlockA.
    TVSXHeaderBlockA onDisk;
    std::fill(onDisk.Bytes().begin(), onDisk.Bytes().end(), std::byte{0});
    m_file.ReadBufferExact(onDisk.Bytes(), 20195, m_header.Positions.HeaderPos);
    if (check && onDisk.CommitCounter() != CommitCounter() && onDisk.State() == kStateCommitting)
      throw EVSXException(20196, "Cannot write changes. Database file was modified by external application");
  }
  JournalRegion(m_header.Positions.HeaderPos, kBlockASize);
  ++m_writes;
  m_header.WriteBlockA(m_file);
}

void TVSXDiskPageManager::RemoveEmptyJournal() noexcept {
  if (!m_journal) return;
  try {
    AccessScope access(*this);
    // Other writers open the journal only under the header lock.
    if (m_file.Opened() && !m_file.LocksLost() && LockHeader()) {
      m_journal->RemoveUnlessUnderWay(m_header.Positions.HeaderPos, m_header.PageSize());
      ReleaseHeaderLock();
    }
  } catch (...) {
    // A journal of a finished change left beside the file does no harm.
  }
  m_journal.reset();
}

void TVSXDiskPageManager::ReadBlockB() {
  m_header.ReadBlockB(m_file);
}
void TVSXDiskPageManager::WriteBlockB() {
  m_header.WriteBlockB(m_file);
}
void TVSXDiskPageManager::ReadBlockCSize() {
  m_header.ReadBlockCSize(m_file);
}
void TVSXDiskPageManager::WriteBlockC() {
  m_header.WriteBlockC(m_file);
}

void TVSXDiskPageManager::CreateFile(const std::string& fileName, const TVSXPassword& password,
                                     std::uint16_t pagesPerExtent, std::uint16_t pageSize) {
  if (m_file.Opened())
    throw EVSXException::CreateFmt(10461, "Error - database file %s is in use.", {fileName});
  if (!ValidPagesPerExtent(pagesPerExtent, static_cast<std::int32_t>(pageSize) - TVSXPage::kHeaderSize))
    throw EVSXException(20237, "Invalid database format");
  m_password = password;
  SetMultiUser(false);
  m_exclusive = true;
  m_freeSpace.reset();
  CreateDatabaseFile(m_file, m_header, fileName, password, pageSize, pagesPerExtent, m_sleep);
  m_journal = std::make_unique<TVSXRollbackJournal>(m_file);
  SetGeometry(pageSize, TVSXPage::kHeaderSize);
  CreateFreeSpace();
}

void TVSXDiskPageManager::OpenFile(const std::string& fileName, TVSXPassword& password, bool& multiUser,
                                   bool exclusive, bool& needsRepair, bool& readOnly) {
  if (m_file.Opened())
    throw EVSXException::CreateFmt(10462, "Error - database file %s is in use.", {fileName});
  if (!readOnly && platform::FileExists(fileName)) readOnly = IsFileReadOnly(fileName, multiUser);
  if (readOnly || exclusive) multiUser = false;
  SetMultiUser(multiUser);
  m_exclusive = exclusive;
  m_freeSpace.reset();
  if (readOnly)
    m_file.OpenFile(fileName, kAccessReadOnly, kShareReadWrite);
  else
    m_file.OpenFile(fileName, kAccessReadWrite, exclusive ? kShareNone : kShareReadWrite);
  if (DesignTimeMode()) m_file.CloseFile();
  AccessScope access(*this);
  const TVSXOpenedHeader opened = OpenDatabaseHeader(m_file, m_header, password, m_sleep);
  needsRepair = opened.NeedsRepair;
  m_password = password;
  if (!ValidPagesPerExtent(PagesPerExtent(), m_header.PageDataSize()))
    throw EVSXException(20237, "Invalid database format");
  m_journal.reset();
  if (!readOnly) m_journal = std::make_unique<TVSXRollbackJournal>(m_file);
  const bool journalBeside = platform::FileExists(TVSXRollbackJournal::NameFor(m_file.FileName()));
  if (m_journal && (opened.NeedsRepair || journalBeside)) {
    // A change under way is undone from its journal under the header lock,
    // which keeps every other writer out meanwhile; a writer still at work
    // holds that lock, so the file is only looked at once it is done. After
    // a lost machine block A may read state 2 with the change's pages torn:
    // the journal, not the state, tells (rollback_journal.h).
    TakeHeaderLock(20230);
    try {
      ReadHeader();
      if (RollBackInterruptedChange()) ReadHeader();
      needsRepair = m_header.BlockA.NeedsRepair();
    } catch (...) {
      ReleaseHeaderLock();
      throw;
    }
    ReleaseHeaderLock();
  } else if (!m_journal && journalBeside && !needsRepair) {
    // A reader cannot roll a change back: it reads such a file as needing
    // repair, as it reads one at state 1. Under the header lock, so that a
    // writer's change in progress is not taken for a dead one's.
    TakeHeaderLock(20230);
    try {
      TVSXRollbackJournal journal(m_file);
      if (journal.UnderWay(m_header.Positions.HeaderPos, m_header.PageSize())) needsRepair = true;
    } catch (...) {
      ReleaseHeaderLock();
      throw;
    }
    ReleaseHeaderLock();
  }
  if (!TrustCountsOnlyWithinTheFile()) {
    // Another process may have cut its free tail since the header was read
    // (it counts the pages down first): only a second look under the header
    // lock tells damage from that.
    TakeHeaderLock(20230);
    try {
      m_header.ReadBlockA(m_file);
      if (!TrustCountsOnlyWithinTheFile()) needsRepair = true;
    } catch (...) {
      ReleaseHeaderLock();
      throw;
    }
    ReleaseHeaderLock();
  }
  SetGeometry(static_cast<std::uint16_t>(m_header.PageSize()), TVSXPage::kHeaderSize);
  CreateFreeSpace();
}

void TVSXDiskPageManager::Close() {
  GiveReserveBack();
  RemoveEmptyJournal();
  m_reserve.Clear();
  m_freeSpace.reset();
  try {
    ReleaseAll();
  } catch (const EVSXException&) {
    // Pending changes stay with their sessions; only clean pages are dropped.
  }
  if (m_file.Opened()) m_file.CloseFile();
}

bool TVSXDiskPageManager::IsFileReadOnly(const std::string& fileName, bool& multiUser) {
  // The read-only attribute holds even for a user whom the system would let
  // write anyway.
  if (platform::HasReadOnlyAttribute(fileName) || !platform::MayWriteFile(fileName)) {
    multiUser = false;
    return true;
  }
  TVSXDatabaseFile probe;
  try {
    probe.OpenFile(fileName, kAccessReadWrite, multiUser ? kShareReadWrite : kShareNone);
  } catch (const EVSXException&) {
    // An exclusive holder refuses a shared open until it lets go, and may let
    // go before the open proper. Read-only from this refusal, a multi-user
    // opener would come in single-user and take every session slot from the
    // processes it was waiting to share the file with.
    return !(multiUser && probe.LastError() == platform::kErrorSharingViolation);
  }
  bool failed = false;
  std::array<std::byte, 1> one{};
  try {
    if (probe.GetSize() > 0 && probe.ReadBuffer(one, 0)) probe.WriteBuffer(one, 0, 0);
  } catch (const EVSXException&) {
    failed = true;
  }
  try {
    probe.CloseFile();
  } catch (const EVSXException&) {
    // The probe's answer stands.
  }
  return failed;
}

std::int32_t TVSXDiskPageManager::NextObjectID() {
  AccessScope access(*this);
  CheckOpen(30399);
  m_file.CheckLocksHeld(30401, "NextObjectID");
  if (!TryRepeatedly(
          kLockAttempts, kLockSleepMs, [&] { return LockFileArea() || m_file.LocksLost(); }, m_sleep))
    throw EVSXException(30401, "Cannot get NextObjectID. File area is Locked.");
  m_file.CheckLocksHeld(30401, "NextObjectID");
  struct Unlock {
    TVSXDiskPageManager& self;
    ~Unlock() { self.UnlockFileArea(); }
  } unlock{*this};
  std::array<std::byte, 4> raw{};
  m_file.ReadBufferExact(raw, 30400, m_header.Positions.ObjectIdPos);
  std::int32_t id = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(codec::LoadAt<std::int32_t, 0>(std::span<const std::byte, 4>(raw))) + 1u);
  if (!ReadOnly()) {
    codec::StoreAt<0>(std::span(raw), id);
    m_file.WriteBuffer(raw, 30404, m_header.Positions.ObjectIdPos);
  } else {
    id += std::uniform_int_distribution<std::int32_t>(0, 9999)(m_objectIdRandom);
  }
  return id;
}

void TVSXDiskPageManager::InitObjectID() {
  AccessScope access(*this);
  if (m_file.LocksLost() ||
      !TryRepeatedly(
          kLockAttempts, kLockSleepMs, [&] { return LockFileArea() || m_file.LocksLost(); }, m_sleep) ||
      m_file.LocksLost())
    return;
  struct Unlock {
    TVSXDiskPageManager& self;
    ~Unlock() { self.UnlockFileArea(); }
  } unlock{*this};
  if (ReadOnly()) return;
  const std::array<std::byte, 4> zero{};
  m_file.WriteBuffer(zero, 30406, m_header.Positions.ObjectIdPos);
}

bool TVSXDiskPageManager::LockTables() {
  return m_file.LockByte(1, TablesLockPosition(m_header.Positions.BlockCPos));
}
bool TVSXDiskPageManager::UnlockTables() {
  return m_file.UnlockByte(1, TablesLockPosition(m_header.Positions.BlockCPos));
}

bool TVSXDiskPageManager::LockHeader() {
  if (m_headerLockCount == 0 && !m_file.LockByte(1, HeaderLockPosition(m_header.Positions.BlockCPos)))
    return false;
  ++m_headerLockCount;
  return true;
}

bool TVSXDiskPageManager::UnlockHeader() {
  if (m_headerLockCount <= 0) return false;
  if (--m_headerLockCount > 0) return true;
  return m_file.UnlockByte(1, HeaderLockPosition(m_header.Positions.BlockCPos));
}

bool TVSXDiskPageManager::LockFileArea() {
  return m_file.LockByte(1, FileAreaLockPosition(m_header.Positions.ObjectIdPos));
}
bool TVSXDiskPageManager::UnlockFileArea() {
  return m_file.UnlockByte(1, FileAreaLockPosition(m_header.Positions.ObjectIdPos));
}

bool TVSXDiskPageManager::LockPageByte(std::int32_t pageNo, std::int32_t offset) {
  return m_file.LockByte(1, PagePosition(pageNo) + offset);
}
bool TVSXDiskPageManager::UnlockPageByte(std::int32_t pageNo, std::int32_t offset) {
  return m_file.UnlockByte(1, PagePosition(pageNo) + offset);
}
bool TVSXDiskPageManager::IsPageByteLocked(std::int32_t pageNo, std::int32_t offset) {
  return m_file.IsByteLocked(PagePosition(pageNo) + offset);
}
bool TVSXDiskPageManager::IsPageRegionLocked(std::int32_t pageNo, std::int32_t offset, std::int32_t length) {
  return m_file.IsRegionLocked(length, PagePosition(pageNo) + offset);
}

}  // namespace vsx
