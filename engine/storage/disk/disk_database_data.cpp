// The life of a disk database: opening and closing the file, sessions coming
// and going, and creating a new database file.
#include "engine/storage/disk/disk_database_data.h"

#include <algorithm>
#include <exception>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/disk/disk_table_data.h"
#include "engine/storage/file/design_time_mode.h"
#include "engine/storage/file/page_size_rule.h"
#include "engine/storage/table/base_session.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/table_data.h"
#include "platform/file_system.h"

namespace vsx {
namespace {

constexpr int kErrNoSlot = 20094;
constexpr int kErrModeConflict = 20235;
constexpr int kErrFileInUse = 10461;
constexpr int kErrFormat = 20237;
constexpr int kErrConnections = 20333;
constexpr int kErrNotWritten = 20338;

[[noreturn]] void RaiseNoSlot() {
  throw EVSXException(kErrNoSlot,
                      "Cannot connect session. Maximum connections quantity exceeded or database is open in "
                      "single-user mode");
}

// The file format keeps both in 16 bits; a wider value must not wrap into an
// allowed one.
std::uint16_t CheckedPageSize(std::int32_t pageSize) {
  CheckPageSize(pageSize);
  return static_cast<std::uint16_t>(pageSize);
}

std::uint16_t CheckedPagesPerExtent(std::int32_t pagesPerExtent) {
  if (pagesPerExtent < 1 || pagesPerExtent > 65535)
    throw EVSXException(kErrFormat, "Invalid database format");
  return static_cast<std::uint16_t>(pagesPerExtent);
}

// Closing a new file gives its spare pages back, and a failure there is not
// reported (the pages stay marked used, which is harmless) unless it left the
// header marked as being written. The file is opened again to find out.
void CheckOpensClean(const std::string& fileName, TVSXPassword password, TVSXSleepProc sleep) {
  TVSXDiskPageManager pageManager;
  pageManager.SetSleepProc(sleep);
  bool multiUser = false;
  bool needsRepair = false;
  bool readOnly = false;
  pageManager.OpenFile(fileName, password, multiUser, true, needsRepair, readOnly);
  pageManager.Close();
  if (needsRepair) {
    throw EVSXException::CreateFmt(
        kErrNotWritten, "Cannot create database '%s'. The file was not written completely", {fileName});
  }
}

}  // namespace

TVSXDiskDatabaseData::TVSXDiskDatabaseData(const TVSXDiskDatabaseSettings& settings)
    : m_password(settings.Password),
      m_requestedReadOnly(settings.ReadOnly),
      m_maxConnections(settings.MaxConnections),
      m_pageSize(settings.PageSize),
      m_pagesPerExtent(settings.PagesPerExtent) {
  SetFileName(settings.FileName);
  SetSessionName(settings.SessionName);
  SetReadOnly(settings.ReadOnly);
}

TVSXDiskDatabaseData::~TVSXDiskDatabaseData() {
  // Tables go while their pages can still be reached; the base would free
  // them only after the file is closed.
  while (!Tables().empty()) delete Tables().back();
  CloseFileQuietly();
}

void TVSXDiskDatabaseData::OpenFile(TVSXBaseSession& session) {
  TVSXDatabaseLock lock(*this);
  try {
    auto pageManager = std::make_unique<TVSXDiskPageManager>();
    pageManager->SetSleepProc(m_sleep);
    // Only a commit asked to flush waits on the disk (Commit turns flushes on
    // for its bracket): the implicit commit of a row operation outside a
    // transaction, runs of pages taken ahead and pages given back keep their
    // write order, which a killed process needs, and leave durability to
    // the next flushed commit, whose barriers carry every earlier write.
    pageManager->SetFlushOnCommit(false);
    m_pageManager = pageManager.get();
    SetPageManager(std::move(pageManager));
    bool multiUser = session.MultiUser;
    bool readOnly = m_requestedReadOnly;
    bool needsRepair = false;
    m_pageManager->OpenFile(FileName(), m_password, multiUser, session.Exclusive, needsRepair, readOnly);
    SetMultiUser(multiUser);
    SetReadOnly(readOnly);
    session.NeedsRepair = needsRepair;
    m_pageSize = m_pageManager->PageSize();
    m_pagesPerExtent = m_pageManager->PagesPerExtent();

    m_systemFiles = std::make_unique<TVSXSystemFiles>(*m_pageManager);
    TVSXActiveSessionsFile& sessions = m_systemFiles->ActiveSessions();
    sessions.SetMultiUser(multiUser);
    sessions.SetSleepProc(m_sleep);
    m_maxConnections = sessions.MaxSessions();
    m_locksOpener = std::make_unique<TVSXDiskTableLocksOpener>(*m_pageManager);
    TVSXDiskPageManager* pages = m_pageManager;
    // One list at least: a file without slots still has its single-user session.
    m_lockManager = std::make_unique<TVSXDatabaseTableLockManager>(
        std::max<std::int32_t>(m_maxConnections, 1), *m_locksOpener, [pages] { return pages->Exclusive(); });
    m_lockManager->SetSleepProc(m_sleep);
  } catch (...) {
    CloseFileQuietly();
    throw;
  }
}

void TVSXDiskDatabaseData::CloseFile() {
  TVSXDatabaseLock lock(*this);
  // Idle loads hold the file's internal files: they go while it is open.
  for (TVSXTableData* table : std::vector<TVSXTableData*>(Tables()))
    if (auto* disk = dynamic_cast<TVSXDiskTableData*>(table); disk && disk->IsIdle()) disk->FreeIdle();
  m_lockManager.reset();
  m_locksOpener.reset();
  m_systemFiles.reset();
  m_singleUserRegistered = false;
  SetMultiUser(false);
  SetReadOnly(m_requestedReadOnly);
  if (!m_pageManager) return;
  // Taken out first, so the object is closed whatever Close reports.
  std::unique_ptr<TVSXPageManager> pageManager = ReleasePageManager();
  TVSXDiskPageManager& pages = *m_pageManager;
  m_pageManager = nullptr;
  pages.Close();
}

void TVSXDiskDatabaseData::CloseFileQuietly() noexcept {
  try {
    CloseFile();
  } catch (...) {
    // The file is closed all the same; the destructor of the handle reports
    // nothing further.
  }
}

std::int32_t TVSXDiskDatabaseData::FreeSingleUserSlot() const {
  // The process holds every slot, so any slot will do; the lowest free one
  // keeps IDs small and the same from run to run. A file without slots still
  // gives its one single-user session an ID.
  const std::int32_t slots = std::max<std::int32_t>(m_maxConnections, 1);
  std::vector<bool> taken(static_cast<std::size_t>(slots), false);
  for (const TVSXBaseSession* other : Sessions()) {
    if (other->SessionID >= 0 && other->SessionID < slots)
      taken[static_cast<std::size_t>(other->SessionID)] = true;
  }
  const auto free = std::find(taken.begin(), taken.end(), false);
  if (free == taken.end()) RaiseNoSlot();
  return static_cast<std::int32_t>(free - taken.begin());
}

void TVSXDiskDatabaseData::RegisterSession(TVSXBaseSession& session) {
  if (session.MultiUser != MultiUser())
    throw EVSXException(kErrModeConflict,
                        "Cannot open database in multi-user and signle-user mode at the same time");
  TVSXActiveSessionsFile& sessions = m_systemFiles->ActiveSessions();
  if (MultiUser()) {
    session.SessionID = sessions.AddSession();
  } else {
    session.SessionID = FreeSingleUserSlot();
    if (!m_singleUserRegistered) {
      m_singleUserRegistered = sessions.RegisterSingleUser();
      // Another process uses the file: this one may only read.
      if (!m_singleUserRegistered) SetReadOnly(true);
    }
  }
  AddSession(session);
}

void TVSXDiskDatabaseData::ConnectSession(TVSXBaseSession& session) {
  TVSXDatabaseLock lock(*this);
  if (std::find(Sessions().begin(), Sessions().end(), &session) != Sessions().end()) return;
  if (!IsOpen()) {
    OpenFile(session);
    session.MultiUser = MultiUser();
  }
  try {
    RegisterSession(session);
  } catch (...) {
    // A file nobody is connected to is not kept open.
    if (Sessions().empty()) CloseFileQuietly();
    throw;
  }
}

void TVSXDiskDatabaseData::DisconnectSession(TVSXBaseSession& session) {
  TVSXDatabaseLock lock(*this);
  const bool listed = std::find(Sessions().begin(), Sessions().end(), &session) != Sessions().end();
  std::exception_ptr failure;
  const auto attempt = [&](auto&& step) {
    try {
      step();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  };
  if (listed && IsOpen()) {
    // Its transaction's locks and pages go before its slot can be given to
    // anyone else.
    if (session.InTransaction) attempt([&] { session.Rollback(); });
    if (MultiUser()) {
      attempt([&] { m_systemFiles->ActiveSessions().RemoveSession(session.SessionID); });
    } else if (Sessions().size() == 1 && m_singleUserRegistered) {
      attempt([&] { m_systemFiles->ActiveSessions().UnregisterSingleUser(); });
      m_singleUserRegistered = false;
    }
  }
  // The session leaves the list whatever failed: its owner frees it next.
  RemoveSession(session);
  if (Sessions().empty()) attempt([&] { CloseFile(); });
  if (failure && !DesignTimeMode()) std::rethrow_exception(failure);
}

void TVSXDiskDatabaseData::CreateDatabase() {
  TVSXDatabaseLock lock(*this);
  if (IsOpen())
    throw EVSXException::CreateFmt(kErrFileInUse, "Error - database file %s is in use.", {FileName()});
  if (m_maxConnections < 1) {
    throw EVSXException::CreateFmt(kErrConnections, "Cannot create database with %d allowed connections",
                                   {m_maxConnections});
  }
  const std::uint16_t pageSize = CheckedPageSize(m_pageSize);
  const std::uint16_t pagesPerExtent = CheckedPagesPerExtent(m_pagesPerExtent);

  TVSXDiskPageManager pageManager;
  pageManager.SetSleepProc(m_sleep);
  bool created = false;
  try {
    pageManager.CreateFile(FileName(), m_password, pagesPerExtent, pageSize);
    created = true;
    CreateSystemFiles(pageManager, m_maxConnections);
    pageManager.ApplyChanges(kEngineSessionID);
    pageManager.Close();
    CheckOpensClean(FileName(), m_password, m_sleep);
  } catch (...) {
    // Once the file is made anew nothing of value is in it, and a half-made
    // one would only fail to open later. A file that could not be made (one
    // another handle has open, say) is left alone.
    const bool made = created || pageManager.IsOpen();
    try {
      pageManager.DiscardChanges(kEngineSessionID);
    } catch (...) {
      // Closing drops whatever is left.
    }
    try {
      pageManager.Close();
    } catch (...) {
      // The handle is gone either way.
    }
    if (made) platform::DeleteFile(FileName());
    throw;
  }
}

TVSXTableData& TVSXDiskDatabaseData::CreateTableData(TVSXCursor& cursor) {
  TVSXDatabaseLock lock(*this);
  auto table = std::make_unique<TVSXDiskTableData>(*this);
  table->SetTableName(cursor.TableName);
  return AddTableData(std::move(table));
}

}  // namespace vsx
