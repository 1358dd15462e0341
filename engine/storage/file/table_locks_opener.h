// engine/storage/file/table_locks_opener.h
// TVSXDiskTableLocksOpener: the table-locks files of a database file, each a
// direct-access internal file (page type 7) of 12 bytes per session slot.
//
// Contract
//  * CreateTableLocks adds a new file in the engine's own session (-2) and
//    applies it at once, as structural work is; it returns the start page that
//    the table list keeps for the table.
//  * OpenTableLocks opens the file at a start page for the lock manager; a
//    wrong page type is 20155, from the internal file.
//  * DeleteTableLocks returns the file's pages, again in session -2, applied.
//  * AddTableLocks and RemoveTableLocks do the same without applying, for
//    structural work that applies session -2 once at its end, or discards
//    everything when a later step fails (a table's creation).
// The page manager must outlive the opener and every file it opened.
// Threads: as the page manager; the lock manager serialises its calls.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/storage/file/disk_page_manager.h"
#include "engine/storage/file/lock_manager.h"

namespace vsx {

class TVSXDiskTableLocksOpener : public TVSXTableLocksOpener {
 public:
  explicit TVSXDiskTableLocksOpener(TVSXDiskPageManager& pageManager) noexcept : m_pageManager(pageManager) {}

  std::int32_t CreateTableLocks(std::int32_t sessionSlots);
  std::unique_ptr<TVSXTableLocksFile> OpenTableLocks(std::int32_t startPage) override;
  void DeleteTableLocks(std::int32_t startPage);
  std::int32_t AddTableLocks(std::int32_t sessionSlots);
  void RemoveTableLocks(std::int32_t startPage);

 private:
  TVSXDiskPageManager& m_pageManager;
};

}  // namespace vsx
