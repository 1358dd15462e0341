// Rows and BLOB values of one table in a database file, through the disk
// record and BLOB managers, against SQLite doing the same to a table
// rows(id INTEGER PRIMARY KEY, b BLOB, d BLOB) (WAL, synchronous=OFF; the
// engine commits without flushes). 4096-byte pages on both sides, the
// engine's page cache at its usual 1000 pages.
//   RowInsert      100k rows of 100 bytes, a commit every 10000
//   RowScan        every row in physical (rowid) order, read whole
//   RowRandomRead  one row by its position (its rowid)
//   Blob           a value of `bytes` stored and deleted again (a commit
//                  after each), or (load:1) read back whole
// Both sides run in every iteration, the engine first; the counters give
// each side's mean time per iteration and the ratio engine / SQLite.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/engine/storage/sqlite_yardstick.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/disk/disk_blob_manager.h"
#include "engine/storage/disk/disk_record_manager.h"
#include "engine/storage/file/disk_page_manager.h"
#include "engine/storage/table/field_defs.h"

namespace {

using bench::Seconds;

constexpr std::int32_t kSession = 0;
constexpr std::int32_t kEngineSession = -2;
constexpr int kCommitEvery = 10000;
constexpr int kRows = 100000;
constexpr std::size_t kRowBytes = 98;

// The engine's table (B BYTES(98), D BLOB) and SQLite's, in one scratch folder.
class Tables {
 public:
  Tables() : sqlite(dir.File("bench.sqlite"), false) {
    pm.CreateFile(dir.File("bench.vsx"), vsx::TVSXPassword{}, 8, 4096);
    pm.SetFlushOnCommit(false);
    vsx::TVSXFieldDef& bytes = fields.AddCreated();
    bytes.SetName("B");
    bytes.SetDataType(vsx::atBytes, static_cast<std::int32_t>(kRowBytes));
    vsx::TVSXFieldDef& blob = fields.AddCreated();
    blob.SetName("D");
    blob.SetDataType(vsx::atBlob, 0);
    fields.CalcOffsets();
    records = std::make_unique<vsx::TVSXDiskRecordManager>(pm, fields, 1);
    records->InitRecordManager(fields.GetMemoryRecordSize(), fields.GetStoredRecordSize(), fields.GetCount());
    records->CreatePageIndex();
    blobs = std::make_unique<vsx::TVSXDiskBlobManager>(pm, fields, *records);
    blobs->CreatePageIndex();
    pm.ApplyChanges(kEngineSession);
    sqlite.Exec("CREATE TABLE rows(id INTEGER PRIMARY KEY, b BLOB, d BLOB)");
  }
  ~Tables() {
    blobs.reset();
    records.reset();
    pm.Close();
  }

  std::vector<std::byte> Row(std::uint8_t fill) const {
    std::vector<std::byte> row(static_cast<std::size_t>(fields.GetMemoryRecordSize()), std::byte{fill});
    row[0] = std::byte{2};  // the BLOB field NULL
    vsx::SetBlobRef(fields.GetFieldDef(1), row.data(), {});
    vsx::SetBlobCacheHandle(fields.GetFieldDef(1), row.data(), 0);
    return row;
  }
  std::vector<vsx::TVSXRecordID> EngineInsertRows() {
    std::vector<vsx::TVSXRecordID> ids;
    for (int i = 0; i < kRows; ++i) {
      vsx::TVSXRecordID id;
      records->InsertRecord(kSession, Row(static_cast<std::uint8_t>(i)).data(), id);
      ids.push_back(id);
      if ((i + 1) % kCommitEvery == 0) pm.ApplyChanges(kSession);
    }
    pm.ApplyChanges(kSession);
    return ids;
  }
  void SqliteInsertRows() {
    const std::vector<unsigned char> row(kRowBytes + 1, 7);
    sqlite3_stmt* insert = sqlite.Prepare("INSERT INTO rows(b) VALUES(?)");
    sqlite.Exec("BEGIN");
    for (int i = 0; i < kRows; ++i) {
      sqlite3_bind_blob(insert, 1, row.data(), static_cast<int>(row.size()), SQLITE_STATIC);
      sqlite.Run(insert);
      if ((i + 1) % kCommitEvery == 0) {
        sqlite.Exec("COMMIT");
        sqlite.Exec("BEGIN");
      }
    }
    sqlite.Exec("COMMIT");
    sqlite3_finalize(insert);
  }

  bench::ScratchDir dir;
  vsx::TVSXDiskPageManager pm;
  bench::SqliteDatabase sqlite;
  vsx::TVSXFieldDefs fields;
  std::unique_ptr<vsx::TVSXDiskRecordManager> records;
  std::unique_ptr<vsx::TVSXDiskBlobManager> blobs;
};

// Adds the engine's and SQLite's seconds of one iteration.
struct Timing {
  double engine = 0;
  double yardstick = 0;

  template <class Engine, class Yardstick>
  void Run(benchmark::State& state, Engine&& engineWork, Yardstick&& sqliteWork) {
    const auto t0 = std::chrono::steady_clock::now();
    engineWork();
    const auto t1 = std::chrono::steady_clock::now();
    sqliteWork();
    const auto t2 = std::chrono::steady_clock::now();
    engine += Seconds(t1 - t0);
    yardstick += Seconds(t2 - t1);
    state.SetIterationTime(Seconds(t1 - t0));
  }
  void Report(benchmark::State& state, double unit, const char* engineName, const char* sqliteName) const {
    const double n = static_cast<double>(state.iterations());
    state.counters[engineName] = unit * engine / n;
    state.counters[sqliteName] = unit * yardstick / n;
    state.counters["ratio"] = yardstick > 0 ? engine / yardstick : 0;
  }
};

void BM_RowInsert(benchmark::State& state) {
  Timing timing;
  for (auto _ : state) {
    state.PauseTiming();
    auto tables = std::make_unique<Tables>();
    state.ResumeTiming();
    timing.Run(state, [&] { benchmark::DoNotOptimize(tables->EngineInsertRows()); },
               [&] { tables->SqliteInsertRows(); });
    state.PauseTiming();
    tables.reset();
    state.ResumeTiming();
  }
  timing.Report(state, 1000, "engine_ms", "sqlite_ms");
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RowInsert)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RowScan(benchmark::State& state) {
  Tables tables;
  tables.EngineInsertRows();
  tables.SqliteInsertRows();
  std::vector<std::byte> row(static_cast<std::size_t>(tables.fields.GetMemoryRecordSize()));
  sqlite3_stmt* scan = tables.sqlite.Prepare("SELECT b, d FROM rows ORDER BY id");
  Timing timing;
  for (auto _ : state) {
    timing.Run(
        state,
        [&] {
          vsx::TVSXNavigationInfo info{vsx::grmNext, -1, {}, row.data(), true, false};
          int count = 0;
          for (tables.records->GetRecord(kSession, info); info.Result == vsx::grrRecordRead;
               tables.records->GetRecord(kSession, info))
            ++count;
          benchmark::DoNotOptimize(count);
        },
        [&] {
          int count = 0;
          while (sqlite3_step(scan) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_blob(scan, 0));
            ++count;
          }
          sqlite3_reset(scan);
          benchmark::DoNotOptimize(count);
        });
  }
  sqlite3_finalize(scan);
  timing.Report(state, 1000, "engine_ms", "sqlite_ms");
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RowScan)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RowRandomRead(benchmark::State& state) {
  Tables tables;
  const std::vector<vsx::TVSXRecordID> ids = tables.EngineInsertRows();
  tables.SqliteInsertRows();
  std::vector<std::byte> row(static_cast<std::size_t>(tables.fields.GetMemoryRecordSize()));
  sqlite3_stmt* read = tables.sqlite.Prepare("SELECT b, d FROM rows WHERE id = ?");
  std::mt19937 random(1);
  Timing timing;
  for (auto _ : state) {
    const std::size_t n = random() % ids.size();
    timing.Run(
        state,
        [&] {
          vsx::TVSXNavigationInfo info{vsx::grmCurrent, -1, ids[n], row.data(), false, false};
          tables.records->GetRecord(kSession, info);
          benchmark::DoNotOptimize(info.Result);
        },
        [&] {
          sqlite3_bind_int64(read, 1, static_cast<sqlite3_int64>(n + 1));
          benchmark::DoNotOptimize(sqlite3_step(read));
          benchmark::DoNotOptimize(sqlite3_column_blob(read, 0));
          sqlite3_reset(read);
        });
  }
  sqlite3_finalize(read);
  timing.Report(state, 1e6, "engine_us", "sqlite_us");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RowRandomRead)->UseManualTime();

// range(0) = value bytes, range(1) = 1 to load, 0 to store and delete.
void BM_Blob(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  const bool load = state.range(1) != 0;
  Tables tables;
  std::vector<std::byte> value(size);
  std::mt19937 random(2);
  for (std::byte& b : value) b = std::byte{static_cast<std::uint8_t>(random())};
  vsx::TVSXBlobCacheEntry entry(1);
  entry.SetBytes(value.data(), static_cast<std::int64_t>(size));
  entry.LogicalSize = static_cast<std::int64_t>(size);
  vsx::TVSXBlobRef stored;
  tables.blobs->StoreBlob(kSession, entry, stored);
  tables.pm.ApplyChanges(kSession);
  sqlite3_stmt* insert = tables.sqlite.Prepare("INSERT INTO rows(id, d) VALUES(?, ?)");
  sqlite3_stmt* remove = tables.sqlite.Prepare("DELETE FROM rows WHERE id = ?");
  sqlite3_stmt* select = tables.sqlite.Prepare("SELECT d FROM rows WHERE id = 1");
  sqlite3_bind_int64(insert, 1, 1);
  sqlite3_bind_blob(insert, 2, value.data(), static_cast<int>(size), SQLITE_STATIC);
  tables.sqlite.Run(insert);
  sqlite3_bind_int64(insert, 1, 2);
  sqlite3_bind_int64(remove, 1, 2);
  Timing timing;
  for (auto _ : state) {
    if (load) {
      timing.Run(
          state,
          [&] {
            vsx::TVSXBlobCacheEntry read(1);
            tables.blobs->LoadBlob(kSession, read, stored);
            benchmark::DoNotOptimize(read.Data());
          },
          [&] {
            benchmark::DoNotOptimize(sqlite3_step(select));
            benchmark::DoNotOptimize(sqlite3_column_blob(select, 0));
            sqlite3_reset(select);
          });
    } else {
      timing.Run(
          state,
          [&] {
            vsx::TVSXBlobRef ref;
            tables.blobs->StoreBlob(kSession, entry, ref);
            tables.pm.ApplyChanges(kSession);
            tables.blobs->DeleteBlob(kSession, ref);
            tables.pm.ApplyChanges(kSession);
          },
          [&] {
            tables.sqlite.Run(insert);
            tables.sqlite.Run(remove);
          });
    }
  }
  for (sqlite3_stmt* statement : {insert, remove, select}) sqlite3_finalize(statement);
  timing.Report(state, 1e6, "engine_us", "sqlite_us");
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}
BENCHMARK(BM_Blob)
    ->ArgNames({"bytes", "load"})
    ->ArgsProduct({{4000, 65536, 1 << 20}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
