// Transactions of a disk database: commit and rollback with the table locks
// of the transaction, and flushing the file.
#include "engine/storage/base/engine_error.h"
#include "engine/storage/disk/disk_database_data.h"
#include "engine/storage/file/database_file.h"
#include "engine/storage/file/write_conflicts.h"

namespace vsx {
namespace {

constexpr int kErrCommitLocks = 20233;
constexpr int kErrWriteConflict = 20336;
constexpr int kErrReadOnly = 20339;

}  // namespace

void TVSXDiskDatabaseData::Commit(std::int32_t sessionID, bool flush) {
  TVSXDatabaseLock lock(*this);
  if (!IsOpen()) return;
  // A read-only connection beside another process's single-user one must
  // not write: that process trusts its cached pages without checking them.
  if (ReadOnly() && m_pageManager->HasSessionChanges(sessionID))
    throw EVSXException(kErrReadOnly, "Cannot commit changes. Database is open in read-only mode");
  if (!m_lockManager->LockModifiedTables(sessionID))
    throw EVSXException(kErrCommitLocks, "Cannot commit changes. Locks of modified tables failed");
  const std::int32_t overwritten = FindOverwrittenPage(*m_pageManager, sessionID);
  if (overwritten >= 0) {
    throw EVSXException::CreateFmt(kErrWriteConflict,
                                   "Cannot commit changes. Page %d was changed by another session meanwhile",
                                   {overwritten});
  }
  {
    // A commit not asked to flush never waits on the disk: its writes keep
    // their order, which is all a killed process needs; a flushed one waits
    // before and after its pages and once more after state 2, so it is on
    // the disk when Commit returns. The page manager flushes nothing outside
    // such a commit (OpenFile).
    TVSXDiskPageManager& pages = *m_pageManager;
    const bool flushes = pages.FlushOnCommit();
    pages.SetFlushOnCommit(flush);
    struct Restore {
      TVSXDiskPageManager& pages;
      bool flushes;
      ~Restore() { pages.SetFlushOnCommit(flushes); }
    } restore{pages, flushes};
    TVSXDatabaseData::Commit(sessionID, flush);
  }
  // Earlier commits not flushed (or a flushed one with nothing of its own to
  // write) reach the disk here.
  TVSXDatabaseFile& file = m_pageManager->DatabaseFile();
  if (flush && file.WrittenSinceFlush()) file.FlushFileBuffers();
  m_lockManager->ReleaseTransactionLocks(sessionID);
}

void TVSXDiskDatabaseData::Rollback(std::int32_t sessionID) {
  TVSXDatabaseLock lock(*this);
  if (IsOpen()) m_lockManager->ReleaseTransactionLocks(sessionID);
  TVSXDatabaseData::Rollback(sessionID);
}

void TVSXDiskDatabaseData::FlushBuffers() {
  if (TVSXDiskPageManager* pages = m_pageManager) pages->DatabaseFile().FlushFileBuffers();
}

}  // namespace vsx
