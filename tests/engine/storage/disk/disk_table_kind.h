// tests/engine/storage/disk/disk_table_kind.h
// A database file with one connected session, as the disk table tests and
// the table-kind contract (table_kind_contract.h) take a table kind: a new
// file in a temporary folder, lock waits that never sleep, commits without
// flush barriers (these tests check content, not durability), and a row
// operation made to fail half-way through the disk table's row-step hook.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/disk/disk_database_data.h"
#include "engine/storage/disk/disk_table_data.h"
#include "tests/engine/storage/disk/disk_database_support.h"
#include "tests/engine/storage/table/contract_cursor.h"
#include "tests/platform/child_process.h"

namespace vsx::disktable {

// The hook fails the next row operation once, then lets every one pass.
inline bool& FailNextRowStep() {
  static bool fail = false;
  return fail;
}

inline void InstallFailingRowStep() {
  TVSXDiskTableData::SetRowStepHook([] {
    if (!FailNextRowStep()) return;
    FailNextRowStep() = false;
    throw EVSXException(10469, "write failed");
  });
}

struct DiskDatabase {
  explicit DiskDatabase(const std::string& fileName, bool multiUser = false, std::int32_t pageSize = 4096,
                        bool create = true)
      : settings(disk_database_support::Settings(fileName, 8, pageSize)) {
    if (create) disk_database_support::CreateDatabase(settings);
    Open(multiUser);
  }
  ~DiskDatabase() { Close(); }

  void Open(bool multiUser) {
    database = std::make_unique<TVSXDiskDatabaseData>(settings);
    database->SetSleepProc(disk_database_support::NoSleep);
    session = std::make_unique<disk_database_support::Session>(*database, multiUser);
    session->SetConnected(true);
    database->DiskPageManager()->SetFlushOnCommit(false);
  }
  void Close() {
    session.reset();
    database.reset();
  }
  // Another session of the same database data (of this process).
  std::unique_ptr<disk_database_support::Session> NewSession() {
    auto other = std::make_unique<disk_database_support::Session>(*database, session->MultiUser);
    other->SetConnected(true);
    return other;
  }
  std::unique_ptr<contract::ContractCursor> NewCursor(std::string_view tableName) {
    return std::make_unique<contract::ContractCursor>(*session, tableName);
  }
  TVSXDiskTableData* Table(std::string_view tableName) {
    contract::ContractCursor probe(*session, tableName);
    return static_cast<TVSXDiskTableData*>(database->FindTableData(probe));
  }

  TVSXDiskDatabaseSettings settings;
  std::unique_ptr<TVSXDiskDatabaseData> database;
  std::unique_ptr<disk_database_support::Session> session;
};

template <bool MultiUser>
class DiskTableKind {
 public:
  static constexpr bool kTransactionsUndoRows = true;

  DiskTableKind() : m_file(m_dir.File("kind.vsx"), MultiUser) { InstallFailingRowStep(); }
  ~DiskTableKind() {
    FailNextRowStep() = false;
    TVSXDiskTableData::SetRowStepHook(nullptr);
  }

  TVSXDatabaseData& Database() { return *m_file.database; }
  disk_database_support::Session& Session() { return *m_file.session; }
  std::unique_ptr<TVSXCursor> NewCursor(std::string_view tableName) { return m_file.NewCursor(tableName); }
  void FailInsideNextRowOperation() { FailNextRowStep() = true; }

 private:
  testing_support::TempDir m_dir;
  DiskDatabase m_file;
};

}  // namespace vsx::disktable
