// tests/engine/storage/disk/disk_table_fixtures.h
// What the tests of the disk record and BLOB managers share: field lists
// made from a short table of specs, record managers set up over a page
// manager (their index committed under the engine's session, as a table's
// creation does), walks in both directions, and a database file in a
// temporary folder whose free-space maps the tests check pages against.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/storage/base/sql_types.h"
#include "engine/storage/disk/disk_record_manager.h"
#include "engine/storage/file/disk_page_manager.h"
#include "engine/storage/table/field_defs.h"
#include "tests/platform/child_process.h"

namespace vsx::disktest {

using Bytes = std::vector<std::byte>;

inline constexpr std::int32_t kSession = 1;
inline constexpr std::int32_t kEngineSession = -2;
inline constexpr std::int32_t kTableID = 4711;

struct FieldSpec {
  const char* name;
  std::uint8_t type;
  std::int32_t size = 0;
};

inline void MakeFields(TVSXFieldDefs& fields, std::initializer_list<FieldSpec> specs) {
  for (const FieldSpec& spec : specs) {
    TVSXFieldDef& field = fields.AddCreated();
    field.SetName(spec.name);
    field.SetDataType(spec.type, spec.size);
  }
  fields.CalcOffsets();
}

// A record manager with its sizes from the field list and an empty index.
inline std::unique_ptr<TVSXDiskRecordManager> NewRecordManager(TVSXPageManager& pm, const TVSXFieldDefs& fields,
                                                               std::int32_t tableID = kTableID) {
  auto records = std::make_unique<TVSXDiskRecordManager>(pm, fields, tableID);
  records->InitRecordManager(fields.GetMemoryRecordSize(), fields.GetStoredRecordSize(), fields.GetCount());
  records->CreatePageIndex();
  pm.ApplyChanges(kEngineSession);
  return records;
}

struct WalkedRow {
  TVSXRecordID id;
  Bytes row;
};

// Every row in physical order (or backwards), with the result that ended it.
inline std::pair<std::vector<WalkedRow>, std::uint8_t> Walk(TVSXBaseRecordManager& records, std::int32_t rowSize,
                                                            bool forward, std::int32_t session = kSession) {
  std::vector<WalkedRow> rows;
  Bytes row(static_cast<std::size_t>(rowSize));
  TVSXNavigationInfo info{forward ? grmNext : grmPrior, -1, {}, row.data(), forward, !forward};
  for (;;) {
    records.GetRecord(session, info);
    if (info.Result != grrRecordRead) return {rows, info.Result};
    rows.push_back({info.RecordID, row});
    info.GetRecordMode = forward ? grmNext : grmPrior;
  }
}

// A database file of 4096-byte pages (4056 data bytes), created and opened.
class DiskFile {
 public:
  explicit DiskFile(std::uint16_t pageSize = 4096) {
    name = dir.File("table.vsx");
    pm.CreateFile(name, TVSXPassword{}, TVSXDiskPageManager::kDefaultPagesPerExtent, pageSize);
    // These tests check page bookkeeping, not durability: no flush barriers.
    pm.SetFlushOnCommit(false);
  }

  // The pages the file's content holds: marked used in the free-space maps
  // and not merely held ahead of need in the page manager's reserve.
  std::set<std::int32_t> UsedPages() {
    std::set<std::int32_t> used;
    for (std::int32_t page = 0; page < pm.FreeSpace()->PageCount(); ++page)
      if (IsUsed(page)) used.insert(page);
    return used;
  }
  bool IsUsed(std::int32_t page) {
    return page < pm.FreeSpace()->PageCount() && pm.FreeSpace()->IsPageUsed(page) && !pm.Reserve().IsReserved(page);
  }

  testing_support::TempDir dir;
  std::string name;
  TVSXDiskPageManager pm;
};

}  // namespace vsx::disktest
