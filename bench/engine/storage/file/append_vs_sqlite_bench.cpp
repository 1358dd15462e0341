// The write path a table layer uses to insert rows: N new pages, each holding
// one row of kRowSize bytes, taken from the database file and stored by one
// commit, against SQLite inserting N rows of kRowSize bytes in one transaction
// in WAL mode (4096-byte pages, so each row fills about one page there too).
// Both run in every iteration, the engine first; the counters give each side's
// mean time per commit and the ratio engine / SQLite.
//   flush:1  the engine's two flushes per commit  /  synchronous=FULL
//   flush:0  no flushes                           /  synchronous=OFF
// The files grow through the whole run, as a table being filled does.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/engine/storage/sqlite_yardstick.h"
#include "engine/storage/file/disk_page_manager.h"

namespace {

constexpr std::uint16_t kPageSize = 4096;
constexpr std::size_t kRowSize = 4000;

using bench::ScratchDir;
using bench::Seconds;

class SqliteTable {
 public:
  SqliteTable(const std::string& name, bool full) : m_db(name, full) {
    m_db.Exec("CREATE TABLE rows(id INTEGER PRIMARY KEY, data BLOB)");
    m_insert = m_db.Prepare("INSERT INTO rows(data) VALUES(?)");
  }
  ~SqliteTable() { sqlite3_finalize(m_insert); }

  void Append(int rows, const std::vector<unsigned char>& row) {
    m_db.Exec("BEGIN");
    for (int i = 0; i < rows; ++i) {
      sqlite3_bind_blob(m_insert, 1, row.data(), static_cast<int>(row.size()), SQLITE_STATIC);
      m_db.Run(m_insert);
    }
    m_db.Exec("COMMIT");
  }

 private:
  bench::SqliteDatabase m_db;
  sqlite3_stmt* m_insert = nullptr;
};

void EngineAppend(vsx::TVSXDiskPageManager& pm, int pages, const std::vector<unsigned char>& row) {
  for (int i = 0; i < pages; ++i) {
    vsx::TVSXPage& page = pm.AddPage(0, 10);
    std::memcpy(page.ChangeData(), row.data(), row.size());
    pm.ReleasePage(page);
  }
  pm.ApplyChanges(0);
}

// range(0) = N rows (pages) per commit, range(1) = 1 with flushes / FULL.
void BM_AppendRowsEngineVsSqlite(benchmark::State& state) {
  const auto rows = static_cast<int>(state.range(0));
  const bool flush = state.range(1) != 0;
  ScratchDir dir;
  vsx::TVSXDiskPageManager pm;
  pm.SetFlushOnCommit(flush);
  pm.CreateFile(dir.File("bench.vsx"), {}, 8, kPageSize);
  SqliteTable sqlite(dir.File("bench.sqlite"), flush);
  std::vector<unsigned char> row(kRowSize);
  for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<unsigned char>(i * 31 + 7);

  double engine = 0;
  double yardstick = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    EngineAppend(pm, rows, row);
    const auto t1 = std::chrono::steady_clock::now();
    sqlite.Append(rows, row);
    const auto t2 = std::chrono::steady_clock::now();
    engine += Seconds(t1 - t0);
    yardstick += Seconds(t2 - t1);
    state.SetIterationTime(Seconds(t1 - t0));
  }
  pm.Close();
  const double n = static_cast<double>(state.iterations());
  state.counters["engine_ms"] = 1000 * engine / n;
  state.counters["sqlite_ms"] = 1000 * yardstick / n;
  state.counters["ratio"] = yardstick > 0 ? engine / yardstick : 0;
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * rows);
}
BENCHMARK(BM_AppendRowsEngineVsSqlite)
    ->ArgsProduct({{1, 10, 100}, {1, 0}})
    ->ArgNames({"rows", "flush"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
