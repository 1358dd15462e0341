// tests/engine/storage/disk/disk_database_support.h
// Helpers of the disk database tests: settings for a file, creating it, a
// session that connects to a disk database data, and pages written and read
// through a session's own page versions (disk_file_support.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/storage/disk/disk_database_data.h"
#include "tests/engine/storage/file/disk_file_support.h"
#include "tests/engine/storage/table/contract_cursor.h"

namespace vsx::disk_database_support {

// Lock waits in these tests fail at once instead of sleeping.
inline void NoSleep(int) {}

inline TVSXDiskDatabaseSettings Settings(const std::string& fileName, std::int32_t maxConnections = 500,
                                         std::int32_t pageSize = 4096, std::int32_t pagesPerExtent = 8) {
  TVSXDiskDatabaseSettings settings;
  settings.FileName = fileName;
  settings.MaxConnections = maxConnections;
  settings.PageSize = pageSize;
  settings.PagesPerExtent = pagesPerExtent;
  return settings;
}

inline void CreateDatabase(const TVSXDiskDatabaseSettings& settings) {
  TVSXDiskDatabaseData database(settings);
  database.CreateDatabase();
}

// A session with the connection settings of the local session.
class Session : public contract::ContractSession {
 public:
  explicit Session(TVSXDatabaseData& database, bool multiUser = false, bool exclusive = false)
      : ContractSession(database) {
    MultiUser = multiUser;
    Exclusive = exclusive;
  }
};

// One database data with its sessions, as the process-wide list would share
// it.
struct OpenDatabase {
  explicit OpenDatabase(const TVSXDiskDatabaseSettings& settings)
      : database(std::make_unique<TVSXDiskDatabaseData>(settings)) {
    database->SetSleepProc(NoSleep);
  }
  TVSXDiskPageManager& Pages() const { return *database->DiskPageManager(); }
  std::unique_ptr<TVSXDiskDatabaseData> database;
};

// A new page of the session filled with value, left uncommitted.
inline std::int32_t AddPage(TVSXDiskPageManager& pages, std::int32_t sessionID, std::uint8_t value) {
  TVSXPage& page = pages.AddPage(sessionID, static_cast<std::int16_t>(TVSXPageType::TableRecord));
  disk_file_support::Fill(page, value);
  const std::int32_t pageNo = page.PageNo();
  pages.ReleasePage(page);
  return pageNo;
}

// Fills an existing page in the session's own version, uncommitted; the
// first data byte as the session sees it (refreshed from the file where the
// page manager refreshes).
using disk_file_support::Rewrite;
using disk_file_support::ValueAt;

}  // namespace vsx::disk_database_support
