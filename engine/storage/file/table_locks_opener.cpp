#include "engine/storage/file/table_locks_opener.h"

#include "engine/storage/file/internal_db_direct_file.h"
#include "engine/storage/file/internal_file_content.h"

namespace vsx {

std::int32_t TVSXDiskTableLocksOpener::AddTableLocks(std::int32_t sessionSlots) {
  TVSXInternalDBDirectAccessFile file(m_pageManager, TVSXPageType::TableLocks);
  return file.Create(kTableLocksBytesPerSlot * sessionSlots);
}

std::int32_t TVSXDiskTableLocksOpener::CreateTableLocks(std::int32_t sessionSlots) {
  const std::int32_t start = AddTableLocks(sessionSlots);
  m_pageManager.ApplyChanges(kEngineSessionID);
  return start;
}

std::unique_ptr<TVSXTableLocksFile> TVSXDiskTableLocksOpener::OpenTableLocks(std::int32_t startPage) {
  auto file = std::make_unique<TVSXInternalDBDirectAccessFile>(m_pageManager, TVSXPageType::TableLocks);
  file->Open(startPage);
  return std::make_unique<TVSXTableLocksFile>(std::move(file));
}

void TVSXDiskTableLocksOpener::RemoveTableLocks(std::int32_t startPage) {
  TVSXInternalDBDirectAccessFile file(m_pageManager, TVSXPageType::TableLocks);
  file.Delete(startPage);
}

void TVSXDiskTableLocksOpener::DeleteTableLocks(std::int32_t startPage) {
  RemoveTableLocks(startPage);
  m_pageManager.ApplyChanges(kEngineSessionID);
}

}  // namespace vsx
