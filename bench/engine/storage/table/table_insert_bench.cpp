// 100k rows inserted through the engine's own session and cursor into a table
// ITEMS(ID INTEGER primary key, GRP INTEGER with an index of its own,
// NAME STRING(16)), in one transaction, against SQLite inserting the same
// rows into items(id INTEGER PRIMARY KEY, grp INTEGER, name TEXT) with an
// index on grp, in one transaction too.
//   DiskTableInsert    a new database file (4096-byte pages, committed
//                      without flushes) against an SQLite file (WAL,
//                      synchronous=OFF)
//   MemoryTableInsert  a table of the MEMORY database against an SQLite
//                      in-memory database
// Keys arrive shuffled (fixed seed). Every row change runs in its own
// operation savepoint, as any insert does. Both sides run in every
// iteration, the engine first; the counters give each side's mean time per
// iteration and the ratio engine / SQLite.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/engine/storage/sqlite_yardstick.h"
#include "engine/sql/values/variant.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/local_cursor.h"
#include "engine/storage/table/local_session.h"

namespace {

using bench::Seconds;

constexpr std::int32_t kRows = 100000;
constexpr std::int32_t kGroups = 97;
constexpr std::uint32_t kSeed = 20240611;

std::int32_t GroupOf(std::int32_t id) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(id) * 2654435761u) % kGroups);
}
std::string NameOf(std::int32_t id) {
  return "row" + std::to_string(id);
}

const std::vector<std::int32_t>& ShuffledIds() {
  static const std::vector<std::int32_t> ids = [] {
    std::vector<std::int32_t> all(kRows);
    for (std::int32_t i = 0; i < kRows; ++i) all[static_cast<std::size_t>(i)] = i + 1;
    std::shuffle(all.begin(), all.end(), std::mt19937(kSeed));
    return all;
  }();
  return ids;
}

void AddField(vsx::TVSXFieldDefs& fields, const char* name, vsx::TAdvancedType type, std::int32_t size = 0) {
  vsx::TVSXFieldDef& field = fields.AddCreated();
  field.SetName(name);
  field.SetDataType(type, size);
}

void AddIndex(vsx::TVSXIndexDefs& indexes, const char* name, const char* field, bool primary) {
  vsx::TVSXIndexDef& index = indexes.AddCreated();
  index.SetName(name);
  const std::string fields[] = {field};
  const std::string directions[] = {""};
  const std::string cases[] = {""};
  index.SetColumnsFromLists(fields, directions, cases);
  index.SetUnique(primary);
  index.SetPrimary(primary);
}

// A session of the named database (MEMORY, or a file to create first).
std::unique_ptr<vsx::TVSXLocalSession> Connect(const std::string& databaseName, const std::string& fileName) {
  auto session = std::make_unique<vsx::TVSXLocalSession>();
  session->DatabaseName = databaseName;
  session->DatabaseFileName = fileName;
  session->MaxConnections = 20;
  if (!fileName.empty()) session->CreateDatabase();
  session->SetConnected(true);
  return session;
}

// Creates ITEMS (named tableName) and inserts every row in one transaction.
void EngineInsert(vsx::TVSXLocalSession& session, const std::string& tableName) {
  vsx::TVSXLocalCursor cursor;
  cursor.Session = &session;
  cursor.TableName = tableName;
  {
    vsx::TVSXFieldDefs fields;
    AddField(fields, "ID", vsx::atInteger);
    AddField(fields, "GRP", vsx::atInteger);
    AddField(fields, "NAME", vsx::atString, 16);
    vsx::TVSXIndexDefs indexes;
    AddIndex(indexes, "PK_ID", "ID", true);
    AddIndex(indexes, "IX_GRP", "GRP", false);
    vsx::TVSXConstraintDefs constraints;
    cursor.CreateTable(fields, indexes, constraints);
  }
  vsx::TVSXFieldDefs f;
  vsx::TVSXIndexDefs i;
  vsx::TVSXConstraintDefs c;
  cursor.OpenTable(f, i, c);
  cursor.InitFieldDefs();
  std::byte* record = cursor.AllocRecordBuffer();
  cursor.CurrentRecord = record;
  session.StartTransaction();
  vsx::TVSXVariant id(vsx::btInteger), group(vsx::btInteger), name;
  for (std::int32_t key : ShuffledIds()) {
    cursor.InitRecord(record, true);
    id.SetAsInteger(key);
    cursor.SetFieldValue(id, 0, true);
    group.SetAsInteger(GroupOf(key));
    cursor.SetFieldValue(group, 1, true);
    name.SetAsString(NameOf(key));
    cursor.SetFieldValue(name, 2, true);
    cursor.Post(true);
    if (cursor.LastResult != vsx::kCursorResultOK) throw std::runtime_error("engine insert failed");
  }
  session.Commit(false);
  cursor.CloseTable();
  cursor.FreeRecordBuffer(record);
}

void SqliteInsert(bench::SqliteDatabase& sqlite) {
  sqlite.Exec("CREATE TABLE items(id INTEGER PRIMARY KEY, grp INTEGER, name TEXT)");
  sqlite.Exec("CREATE INDEX ix_grp ON items(grp)");
  sqlite3_stmt* insert = sqlite.Prepare("INSERT INTO items VALUES(?, ?, ?)");
  sqlite.Exec("BEGIN");
  for (std::int32_t key : ShuffledIds()) {
    const std::string name = NameOf(key);
    sqlite3_bind_int(insert, 1, key);
    sqlite3_bind_int(insert, 2, GroupOf(key));
    sqlite3_bind_text(insert, 3, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite.Run(insert);
  }
  sqlite.Exec("COMMIT");
  sqlite3_finalize(insert);
}

void Report(benchmark::State& state, double engine, double sqlite) {
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["engine_s"] = engine / iterations;
  state.counters["sqlite_s"] = sqlite / iterations;
  state.counters["ratio"] = sqlite > 0 ? engine / sqlite : 0;
  state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(kRows) * iterations,
                                                    benchmark::Counter::kIsRate);
}

void DiskTableInsert(benchmark::State& state) {
  double engine = 0;
  double sqlite = 0;
  for (auto _ : state) {
    bench::ScratchDir dir;
    {
      auto session = Connect("bench", dir.File("bench.vsx"));
      const auto start = std::chrono::steady_clock::now();
      EngineInsert(*session, "ITEMS");
      engine += Seconds(std::chrono::steady_clock::now() - start);
    }
    {
      bench::SqliteDatabase yardstick(dir.File("bench.sqlite"), false);
      const auto start = std::chrono::steady_clock::now();
      SqliteInsert(yardstick);
      sqlite += Seconds(std::chrono::steady_clock::now() - start);
    }
  }
  Report(state, engine, sqlite);
}
BENCHMARK(DiskTableInsert)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void MemoryTableInsert(benchmark::State& state) {
  double engine = 0;
  double sqlite = 0;
  int run = 0;
  for (auto _ : state) {
    {
      auto session = Connect("MEMORY", "");
      const std::string table = "ITEMS" + std::to_string(run++);
      const auto start = std::chrono::steady_clock::now();
      EngineInsert(*session, table);
      engine += Seconds(std::chrono::steady_clock::now() - start);
      vsx::TVSXLocalCursor drop;
      drop.Session = session.get();
      drop.TableName = table;
      drop.DeleteTable();
    }
    {
      bench::SqliteDatabase yardstick(":memory:", false);
      const auto start = std::chrono::steady_clock::now();
      SqliteInsert(yardstick);
      sqlite += Seconds(std::chrono::steady_clock::now() - start);
    }
  }
  Report(state, engine, sqlite);
}
BENCHMARK(MemoryTableInsert)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
