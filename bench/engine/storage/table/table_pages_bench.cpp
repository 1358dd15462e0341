// Rows and BLOB values of one table in a database file, through the disk
// record and BLOB managers: inserting 100k rows of 100 bytes (a commit every
// 10000), a full scan in physical order, reads of random rows by position;
// storing (with its commit) and loading values of 4 KB, 64 KB and 1 MB.
// 4096-byte pages, commits without flushes, the page cache at its usual
// 1000 pages. Items per second are rows or values; bytes per second are
// value bytes. The SQL layer cannot run the same work yet, so SQLite's
// figures are not beside these.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/storage/base/sql_types.h"
#include "engine/storage/file/disk_page_manager.h"
#include "engine/storage/table/disk_blob_manager.h"
#include "engine/storage/table/disk_record_manager.h"
#include "engine/storage/table/field_defs.h"

namespace {

// Changes are made and committed per session number: rows and values go in and are applied under
// this one, while the page indexes built by the TableFile constructor are applied under
// kEngineSession.
constexpr std::int32_t kSession = 0;
constexpr std::int32_t kEngineSession = -2;
constexpr int kCommitEvery = 10000;
constexpr int kRows = 100000;

// A table (B BYTES(98), D BLOB) in a new file, removed afterwards.
class TableFile {
 public:
  TableFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zlvtableXXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_dir = pattern;
    pm.CreateFile((m_dir / "bench.vsx").string(), vsx::TVSXPassword{}, 8, 4096);
    pm.SetFlushOnCommit(false);
    vsx::TVSXFieldDef& bytes = fields.AddCreated();
    bytes.SetName("B");
    bytes.SetDataType(vsx::atBytes, 98);
    vsx::TVSXFieldDef& blob = fields.AddCreated();
    blob.SetName("D");
    blob.SetDataType(vsx::atBlob, 0);
    // Both fields are defined before the offsets are computed, and the record sizes handed to
    // InitRecordManager are read after that.
    fields.CalcOffsets();
    records = std::make_unique<vsx::TVSXDiskRecordManager>(pm, fields, 1);
    records->InitRecordManager(fields.GetMemoryRecordSize(), fields.GetStoredRecordSize(), fields.GetCount());
    records->CreatePageIndex();
    blobs = std::make_unique<vsx::TVSXDiskBlobManager>(pm, fields, *records);
    blobs->CreatePageIndex();
    pm.ApplyChanges(kEngineSession);
  }
  ~TableFile() {
    // Teardown reverses construction: the BLOB manager was given the record manager, and both were
    // given pm, so pm closes after them. The folder goes last, and the error_code overload keeps a
    // failed removal from throwing out of the destructor.
    blobs.reset();
    records.reset();
    pm.Close();
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
  }

  std::vector<std::byte> Row(std::uint8_t fill) const {
    std::vector<std::byte> row(static_cast<std::size_t>(fields.GetMemoryRecordSize()), std::byte{fill});
    // 2 is binary 10: the bit of field 1, D, is set and the bit of field 0, B, is clear.
    row[0] = std::byte{2};  // the BLOB field NULL
    // The fill byte also covered D's part of the record, so its reference and cache handle are
    // reset here; a fill of 255 would otherwise leave them full of 0xFF bytes.
    vsx::SetBlobRef(fields.GetFieldDef(1), row.data(), {});
    vsx::SetBlobCacheHandle(fields.GetFieldDef(1), row.data(), 0);
    return row;
  }
  std::vector<vsx::TVSXRecordID> InsertRows(int count) {
    std::vector<vsx::TVSXRecordID> ids;
    for (int i = 0; i < count; ++i) {
      vsx::TVSXRecordID id;
      records->InsertRecord(kSession, Row(static_cast<std::uint8_t>(i)).data(), id);
      ids.push_back(id);
      if ((i + 1) % kCommitEvery == 0) pm.ApplyChanges(kSession);
    }
    // Commits the remainder: for 25000 rows the loop commits at 10000 and 20000, and this call
    // takes the last 5000. For kRows the tenth commit in the loop has already covered the last
    // row.
    pm.ApplyChanges(kSession);
    return ids;
  }

  vsx::TVSXDiskPageManager pm;
  vsx::TVSXFieldDefs fields;
  std::unique_ptr<vsx::TVSXDiskRecordManager> records;
  std::unique_ptr<vsx::TVSXDiskBlobManager> blobs;

 private:
  std::filesystem::path m_dir;
};

// Each iteration fills a new file, so no insert meets rows of an earlier iteration. The table is
// held by pointer so that its removal, like its creation, happens while the clock is paused.
void BM_RowInsert(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto table = std::make_unique<TableFile>();
    state.ResumeTiming();
    benchmark::DoNotOptimize(table->InsertRows(kRows));
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RowInsert)->Unit(benchmark::kMillisecond);

void BM_RowScan(benchmark::State& state) {
  TableFile table;
  table.InsertRows(kRows);
  std::vector<std::byte> row(static_cast<std::size_t>(table.fields.GetMemoryRecordSize()));
  for (auto _ : state) {
    // Built anew for each iteration so that the scan starts over, then passed to every GetRecord
    // call, which continues from the position kept in it. The loop ends at the first result other
    // than grrRecordRead, so a failed read would end it just as the end of the table does.
    vsx::TVSXNavigationInfo info{vsx::grmNext, -1, {}, row.data(), true, false};
    int count = 0;
    for (table.records->GetRecord(kSession, info); info.Result == vsx::grrRecordRead;
         table.records->GetRecord(kSession, info))
      ++count;
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RowScan)->Unit(benchmark::kMillisecond);

// The rows take about 10 MB (100000 of 100 bytes) while 1000 cached pages hold about 4 MB, so many
// random positions fall outside the cache. The fixed seed gives the same sequence of positions in
// every run.
void BM_RowRandomRead(benchmark::State& state) {
  TableFile table;
  const std::vector<vsx::TVSXRecordID> ids = table.InsertRows(kRows);
  std::vector<std::byte> row(static_cast<std::size_t>(table.fields.GetMemoryRecordSize()));
  std::mt19937 random(1);
  for (auto _ : state) {
    vsx::TVSXNavigationInfo info{vsx::grmCurrent, -1, ids[random() % ids.size()], row.data(), false, false};
    table.records->GetRecord(kSession, info);
    benchmark::DoNotOptimize(info.Result);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RowRandomRead);

void BM_BlobStoreAndLoad(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  const bool load = state.range(1) != 0;
  TableFile table;
  std::vector<std::byte> value(size);
  std::mt19937 random(2);
  for (std::byte& b : value) b = std::byte{static_cast<std::uint8_t>(random())};
  vsx::TVSXBlobCacheEntry entry(1);
  entry.SetBytes(value.data(), static_cast<std::int64_t>(size));
  entry.LogicalSize = static_cast<std::int64_t>(size);
  vsx::TVSXBlobRef stored;
  table.blobs->StoreBlob(kSession, entry, stored);
  table.pm.ApplyChanges(kSession);
  for (auto _ : state) {
    if (load) {
      // A new entry per iteration makes LoadBlob fetch the bytes again. Even the 1 MB value spans
      // only about 256 pages, so its pages can stay in the page cache between loads.
      vsx::TVSXBlobCacheEntry read(1);
      table.blobs->LoadBlob(kSession, read, stored);
      benchmark::DoNotOptimize(read.Data());
    } else {
      // Deleting the value again keeps the file from growing with the iteration count. The delete
      // and its commit are inside the measured time.
      vsx::TVSXBlobRef ref;
      table.blobs->StoreBlob(kSession, entry, ref);
      table.pm.ApplyChanges(kSession);
      table.blobs->DeleteBlob(kSession, ref);
      table.pm.ApplyChanges(kSession);
    }
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}
BENCHMARK(BM_BlobStoreAndLoad)
    ->ArgNames({"bytes", "load"})
    ->ArgsProduct({{4000, 65536, 1 << 20}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
