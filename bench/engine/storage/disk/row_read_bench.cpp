// Reading every row of a 100k-row table of a database file through the disk
// record manager, one row at a time, as the cursors above it do. 4096-byte
// pages hold 38 rows of 100 bytes, so the table spans about 2600 pages: more
// than the page cache keeps, as with the organiser's larger tables.
//   RowRead/order:physical  each row by its position, in page order
//   RowRead/order:shuffled  each row by its position, in a random order (the
//                           pattern of a read in the order of an index whose
//                           key has nothing to do with the rows' places)
//   RowRead/order:recno     each row by its record number, 1 to N, as a
//                           cursor that moves by record number does
// items_per_second gives rows per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "bench/engine/storage/sqlite_yardstick.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/disk/disk_record_manager.h"
#include "engine/storage/file/disk_page_manager.h"
#include "engine/storage/table/field_defs.h"

namespace {

constexpr std::int32_t kSession = 0;
constexpr std::int32_t kEngineSession = -2;
constexpr int kRows = 100000;

// One table of 100-byte rows (A INTEGER, B BYTES(92)), filled and committed.
class RowTable {
 public:
  RowTable() {
    pm.CreateFile(dir.File("rows.vsx"), vsx::TVSXPassword{}, 8, 4096);
    pm.SetFlushOnCommit(false);
    vsx::TVSXFieldDef& number = fields.AddCreated();
    number.SetName("A");
    number.SetDataType(vsx::atInteger, 0);
    vsx::TVSXFieldDef& bytes = fields.AddCreated();
    bytes.SetName("B");
    bytes.SetDataType(vsx::atBytes, 92);
    fields.CalcOffsets();
    records = std::make_unique<vsx::TVSXDiskRecordManager>(pm, fields, 1);
    records->InitRecordManager(fields.GetMemoryRecordSize(), fields.GetStoredRecordSize(), fields.GetCount());
    records->CreatePageIndex();
    pm.ApplyChanges(kEngineSession);
    std::vector<std::byte> row(static_cast<std::size_t>(fields.GetMemoryRecordSize()));
    for (int i = 0; i < kRows; ++i) {
      std::fill(row.begin(), row.end(), std::byte{static_cast<std::uint8_t>(i)});
      row[0] = std::byte{0};  // no NULL flags
      vsx::TVSXRecordID id;
      records->InsertRecord(kSession, row.data(), id);
      ids.push_back(id);
    }
    pm.ApplyChanges(kSession);
  }
  ~RowTable() {
    records.reset();
    pm.Close();
  }

  bench::ScratchDir dir;
  vsx::TVSXDiskPageManager pm;
  vsx::TVSXFieldDefs fields;
  std::unique_ptr<vsx::TVSXDiskRecordManager> records;
  std::vector<vsx::TVSXRecordID> ids;
};

// Made once for every case, and destroyed at exit so its file goes too.
RowTable& Table() {
  static RowTable table;
  return table;
}

// range(0): 0 physical, 1 shuffled, 2 by record number.
void BM_RowRead(benchmark::State& state) {
  RowTable& table = Table();
  const auto order = state.range(0);
  std::vector<vsx::TVSXRecordID> ids = table.ids;
  if (order == 1) std::shuffle(ids.begin(), ids.end(), std::mt19937(3));
  std::vector<std::byte> row(static_cast<std::size_t>(table.fields.GetMemoryRecordSize()));
  for (auto _ : state) {
    std::int64_t read = 0;
    for (std::size_t n = 0; n < ids.size(); ++n) {
      vsx::TVSXNavigationInfo info{vsx::grmCurrent, -1, ids[n], row.data(), false, false};
      if (order == 2) table.records->LocateRecNo(kSession, info.RecordID, static_cast<std::int64_t>(n) + 1);
      table.records->GetRecord(kSession, info);
      read += info.Result == vsx::grrRecordRead ? 1 : 0;
    }
    if (read != kRows) state.SkipWithError("a row was not read");
    benchmark::DoNotOptimize(read);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RowRead)->Name("RowRead")->ArgName("order")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
