// A standard set of database work on Vorsalix and on SQLite, in one run,
// through the components the organiser uses (component_yardstick.h): a
// TVSXQuery prepared once with parameters over a database component opened
// shared and multi-user on a file of 4096-byte pages, beside SQLite (WAL,
// synchronous OFF, as the engine's Commit(False) does not wait on the disk)
// with its statements prepared once. Each case runs at 10 000, 100 000 and
// 1 000 000 rows (rows:N), times both sides in every iteration with the one
// that runs first alternating, compares a query's two results value by
// value before timing it, and reports the median ratio Vorsalix / SQLite,
// its spread (ratio_min, ratio_max) and each side's median CPU time.
// Mem/<case>/rows:N runs the same case once per side, each in a process
// of its own that opens only that side's copy of the world
// (bench/engine/storage/memory_probe.h), and reports each side's peak
// memory over what it held with its file open: vsx_mb, sqlite_mb,
// mem_ratio (both raised to 1 MB first), and vsx_cache2mb_mb, the engine
// with its page cache bounded to SQLite's default 2 MB, which tells the
// cache's share from the statement's own.
//
// The table S holds N rows: ID (autoinc, 1..N), K a random permutation of
// 0..N-1 (indexed) and KU the same values unindexed, G = K mod (N/100) + 1
// (indexed: groups of 100 rows) and GU the same unindexed, T = "t" and K in
// eight digits (indexed) and TU the same unindexed, V a float, PAD a text
// of 40 characters. D holds N/100 rows (ID 1..N/100, Name). A range covers
// N/100 rows of K.
// The world is loaded in one transaction per side (the engine's through a
// TVSXTable's Append and Post), then both files are kept in a cache folder
// (ZELVANE_BENCH_CACHE, else "zelvane-bench-worlds" in the temporary
// folder) under a name that holds every parameter of the world; a later run
// copies them instead of loading again (the 1 000 000-row world takes
// minutes to load). A cached pair that does not open is loaded afresh.
//   Insert{Ordered,Random}/{plain,indexed}  N rows into a new table (ID, K,
//        T, V; indexed: K and T indexed) in one transaction; K ascending or
//        random
//   Append/plain       the same rows through a TVSXTable's Append and Post
//   Between, GeLe, In, LikePrefix /{indexed,unindexed}   ten ranges of K
//        (LIKE: prefixes of T) as BETWEEN, >= AND <=, IN of ten values
//   TextEquals, KeyEquals /{indexed,unindexed}   point lookups by T, by K
//   PrimaryKey         point lookups by ID
//   CreateIndex/{integer,text}   an index on KU, on TU (dropped untimed)
//   Join/{range,full}  S with D on D.ID = S.G, for one range of K or all
//   GroupBy/{indexed,unindexed}  COUNT(*) per G, per GU
//   OrderBy            every row ordered by V
//   FullScan           every row
//   UpdateRange, DeleteRange     by a range of K in a transaction (the
//        delete takes a new range each iteration, and runs last)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "bench/engine/sql/components/component_yardstick.h"
#include "bench/engine/storage/memory_probe.h"
#include "bench/engine/storage/sqlite_yardstick.h"
#include "engine/sql/components/engine_startup.h"
#include "engine/sql/components/table.h"
#include "engine/storage/file/page_manager.h"
#include "engine/storage/temp/temp_memory_bound.h"

namespace {

using ::bench::Pairing;
using vsx::bench::Param;
using vsx::bench::PreparedSides;

struct Row {
  std::int64_t k;
  std::int64_t g;
  std::string t;
  double v;
  std::string pad;
};

std::string KeyText(std::int64_t k) {
  char text[16];
  std::snprintf(text, sizeof text, "t%08lld", static_cast<long long>(k));
  return text;
}

std::vector<Row> MakeRows(std::int32_t count, bool ordered, std::uint32_t seed) {
  std::vector<std::int64_t> keys(static_cast<std::size_t>(count));
  std::iota(keys.begin(), keys.end(), 0);
  std::mt19937 random(seed);
  if (!ordered) std::shuffle(keys.begin(), keys.end(), random);
  const std::int64_t groups = std::max(1, count / 100);
  std::vector<Row> rows;
  rows.reserve(keys.size());
  for (std::int64_t k : keys) {
    const double v = static_cast<double>((k * 7919) % 100003) / 8.0;
    rows.push_back({k, k % groups + 1, KeyText(k), v, "pad " + std::string(28, 'x') + KeyText(k % 997)});
  }
  return rows;
}

const char* const kSqliteInsertS =
    "INSERT INTO S (K, KU, G, GU, T, TU, V, PAD) VALUES (:K, :KU, :G, :GU, :T, :TU, :V, :PAD)";

std::vector<Param> RowParams(const Row& r) {
  return {{"K", Param::kInteger, double(r.k)},     {"KU", Param::kInteger, double(r.k)},
          {"G", Param::kInteger, double(r.g)},     {"GU", Param::kInteger, double(r.g)},
          {"T", Param::kText, 0, r.t},             {"TU", Param::kText, 0, r.t},
          {"V", Param::kFloat, r.v},               {"PAD", Param::kText, 0, r.pad}};
}

// ZELVANE_BENCH_CACHE_BYTES bounds the engine's page cache,
// ZELVANE_BENCH_TEMP_BYTES what one temporary result keeps in memory at most
// and ZELVANE_BENCH_TEMP_KEPT_BYTES what its rows take as they come (the
// price in time of other bounds); unset, the engine's defaults.
void ApplyEngineBounds() {
  if (const char* bytes = std::getenv("ZELVANE_BENCH_CACHE_BYTES"); bytes && *bytes)
    vsx::TVSXPageManager::SetCacheBytesLimit(std::atoll(bytes));
  if (const char* bytes = std::getenv("ZELVANE_BENCH_TEMP_BYTES"); bytes && *bytes)
    vsx::SetTemporaryMemoryLimit(std::atoll(bytes));
  if (const char* bytes = std::getenv("ZELVANE_BENCH_TEMP_KEPT_BYTES"); bytes && *bytes)
    vsx::SetTemporaryRowsKeptLimit(std::atoll(bytes));
}

// The tables S and D of one size on both sides, built once per process.
class StandardWorld {
 public:
  static StandardWorld& Get(std::int32_t rows) {
    static std::map<std::int32_t, StandardWorld*> worlds;
    StandardWorld*& world = worlds[rows];
    if (!world) {
      world = new StandardWorld(rows);
      static bool cleanup = [] {
        std::atexit([] {
          for (auto& [n, w] : worlds) w->m_dir.Remove();
        });
        return true;
      }();
      (void)cleanup;
    }
    return *world;
  }

  // Where a world of this size is kept between runs; made when missing.
  struct CachedFiles {
    std::filesystem::path engine, sqlite, done;
  };
  static CachedFiles Cached(std::int32_t rows) {
    namespace fs = std::filesystem;
    const char* configured = std::getenv("ZELVANE_BENCH_CACHE");
    const fs::path cache = configured && *configured ? fs::path(configured) : fs::temp_directory_path() / "zelvane-bench-worlds";
    const std::string key = "standard-v" + std::to_string(kWorldVersion) + "-rows" + std::to_string(rows) + "-seed7-page4096";
    return {cache / (key + ".vsx"), cache / (key + ".sqlite"), cache / (key + ".done")};
  }
  static CachedFiles EnsureCached(std::int32_t rows) {
    CachedFiles files = Cached(rows);
    std::error_code ignored;
    if (!std::filesystem::exists(files.done, ignored)) Get(rows);
    if (!std::filesystem::exists(files.done, ignored)) throw std::runtime_error("the world could not be kept in the cache");
    return files;
  }

  PreparedSides& Sides() { return *m_sides; }
  std::int32_t Rows() const noexcept { return m_rows; }
  const std::vector<Row>& Data() const noexcept { return m_data; }
  ::bench::ScratchDir& Dir() noexcept { return m_dir; }

 private:
  // Bump when the world's tables, rows or load change: cached worlds of
  // another version are never used.
  static constexpr int kWorldVersion = 2;

  explicit StandardWorld(std::int32_t rows) : m_rows(rows) {
    vsx::EngineStartup();
    ApplyEngineBounds();
    m_data = MakeRows(rows, false, 7);
    namespace fs = std::filesystem;
    const CachedFiles cached = Cached(rows);
    const fs::path& cachedEngine = cached.engine;
    const fs::path& cachedSqlite = cached.sqlite;
    const fs::path& done = cached.done;
    const fs::path cache = done.parent_path();
    const std::string key = done.stem().string();
    const std::string engineFile = m_dir.File("standard.vsx");
    const std::string sqliteFile = m_dir.File("standard.sqlite");
    std::error_code ignored;
    if (fs::exists(done, ignored)) {
      try {
        fs::copy_file(cachedEngine, engineFile, fs::copy_options::overwrite_existing);
        fs::copy_file(cachedSqlite, sqliteFile, fs::copy_options::overwrite_existing);
        OpenSides(engineFile, sqliteFile);
        if (m_sides->RunEngine("SELECT ID FROM S WHERE ID = :ID", {{"ID", Param::kInteger, double(rows)}}) == 1 &&
            m_sides->RunSqlite("SELECT ID FROM S WHERE ID = :ID", {{"ID", Param::kInteger, double(rows)}}) == 1)
          return;
      } catch (const std::exception&) {
      }
      CloseSides();
      fs::remove(done, ignored);
    }
    fs::remove(engineFile, ignored);
    fs::remove(sqliteFile, ignored);
    Load(engineFile, sqliteFile);
    // Closed, so the copies are whole files; then kept for the next run.
    CloseSides();
    fs::create_directories(cache, ignored);
    if (fs::copy_file(engineFile, cachedEngine, fs::copy_options::overwrite_existing, ignored) &&
        fs::copy_file(sqliteFile, cachedSqlite, fs::copy_options::overwrite_existing, ignored))
      std::ofstream(done) << key << "\n";
    OpenSides(engineFile, sqliteFile);
  }

  void OpenSides(const std::string& engineFile, const std::string& sqliteFile) {
    m_engine = vsx::bench::OpenAsOrganiser("standard" + std::to_string(m_rows), engineFile);
    m_sqlite = std::make_unique<::bench::SqliteDatabase>(sqliteFile, false);
    m_sqlite->Exec("PRAGMA case_sensitive_like=ON");
    m_sides = std::make_unique<PreparedSides>(*m_engine, *m_sqlite);
  }
  void CloseSides() noexcept {
    m_sides.reset();
    m_sqlite.reset();
    try {
      if (m_engine) m_engine->Close();
    } catch (...) {
    }
    m_engine.reset();
  }

  void Load(const std::string& engineFile, const std::string& sqliteFile) {
    vsx::bench::CreateAsOrganiser(engineFile);
    OpenSides(engineFile, sqliteFile);
    PreparedSides& sides = *m_sides;
    sides.RunEngine(
        "CREATE TABLE S (ID AUTOINC, K INTEGER, KU INTEGER, G INTEGER, GU INTEGER, T VARCHAR(16), TU VARCHAR(16), "
        "V FLOAT, PAD VARCHAR(48), PRIMARY KEY PK (ID), INDEX ByK (K), INDEX ByG (G), INDEX ByT (T))",
        {});
    sides.RunEngine("CREATE TABLE D (ID AUTOINC, Name VARCHAR(30), PRIMARY KEY PK (ID))", {});
    m_sqlite->Exec(
        "CREATE TABLE S (ID INTEGER PRIMARY KEY, K INTEGER, KU INTEGER, G INTEGER, GU INTEGER, T TEXT, TU TEXT, "
        "V REAL, PAD TEXT)");
    m_sqlite->Exec("CREATE INDEX ByK ON S(K)");
    m_sqlite->Exec("CREATE INDEX ByG ON S(G)");
    m_sqlite->Exec("CREATE INDEX ByT ON S(T)");
    m_sqlite->Exec("CREATE TABLE D (ID INTEGER PRIMARY KEY, Name TEXT)");
    m_engine->StartTransaction();
    {
      // The fastest way in through the components: no statement per row.
      vsx::TVSXTable table(nullptr);
      table.SetDatabaseName(m_engine->DatabaseName());
      table.SetTableName("S");
      table.Open();
      platform::TField* fields[8];
      const char* const names[8] = {"K", "KU", "G", "GU", "T", "TU", "V", "PAD"};
      for (int i = 0; i < 8; ++i) fields[i] = table.FieldByName(names[i]);
      for (const Row& r : m_data) {
        table.Append();
        fields[0]->SetAsInteger(static_cast<std::int32_t>(r.k));
        fields[1]->SetAsInteger(static_cast<std::int32_t>(r.k));
        fields[2]->SetAsInteger(static_cast<std::int32_t>(r.g));
        fields[3]->SetAsInteger(static_cast<std::int32_t>(r.g));
        fields[4]->SetAsString(r.t);
        fields[5]->SetAsString(r.t);
        fields[6]->SetAsFloat(r.v);
        fields[7]->SetAsString(r.pad);
        table.Post();
      }
      table.Close();
    }
    m_sqlite->Exec("BEGIN");
    for (const Row& r : m_data) sides.RunSqlite(kSqliteInsertS, RowParams(r));
    for (std::int32_t g = 1; g <= std::max(1, m_rows / 100); ++g) {
      const std::vector<Param> params = {{"Name", Param::kText, 0, "Group " + std::to_string(g)}};
      sides.RunEngine("INSERT INTO D (Name) VALUES (:Name)", params);
      sides.RunSqlite("INSERT INTO D (Name) VALUES (:Name)", params);
    }
    m_engine->Commit(false);
    m_sqlite->Exec("COMMIT");
    m_sqlite->Exec("ANALYZE");
  }

  std::int32_t m_rows;
  ::bench::ScratchDir m_dir;
  std::vector<Row> m_data;
  std::unique_ptr<vsx::TVSXDatabase> m_engine;
  std::unique_ptr<::bench::SqliteDatabase> m_sqlite;
  std::unique_ptr<PreparedSides> m_sides;
};

// One query case: the statement (sqliteSql when SQLite needs other words),
// the parameters of its r-th run, runs per iteration.
struct QueryCase {
  std::string sql;
  std::function<std::vector<Param>(std::int32_t rows, std::int32_t r)> params;
  std::int32_t runs = 1;
  std::string sqliteSql = {};
};

// The low end of the r-th range of N/100 keys.
std::int64_t RangeLow(std::int32_t rows, std::int32_t r) {
  return (static_cast<std::int64_t>(r) * 7919 * 101) % std::max(1, rows - rows / 100);
}
std::vector<Param> Range(std::int32_t rows, std::int32_t r) {
  const std::int64_t low = RangeLow(rows, r);
  return {{"Lo", Param::kInteger, double(low)}, {"Hi", Param::kInteger, double(low + rows / 100 - 1)}};
}
std::int64_t PointKey(std::int32_t rows, std::int32_t r) {
  return (static_cast<std::int64_t>(r) * 104729) % rows;
}

// One iteration of a query case on one side: its runs with the parameters
// from base on; changes in a transaction committed without a flush.
std::int64_t RunQuerySide(PreparedSides& sides, const QueryCase& c, bool engine, std::int32_t rows, std::int32_t base) {
  const bool select = c.sql.rfind("SELECT", 0) == 0;
  const std::string& sql = engine || c.sqliteSql.empty() ? c.sql : c.sqliteSql;
  std::int64_t n = 0;
  if (engine) {
    if (!select) sides.Engine().StartTransaction();
    for (std::int32_t r = 0; r < c.runs; ++r) n += sides.RunEngine(sql, c.params(rows, base + r));
    if (!select) sides.Engine().Commit(false);
  } else {
    if (!select) sides.Sqlite().Exec("BEGIN");
    for (std::int32_t r = 0; r < c.runs; ++r) n += sides.RunSqlite(sql, c.params(rows, base + r));
    if (!select) sides.Sqlite().Exec("COMMIT");
  }
  return n;
}

void RunQueryCase(benchmark::State& state, const QueryCase& c) {
  const auto rows = static_cast<std::int32_t>(state.range(0));
  StandardWorld& world = StandardWorld::Get(rows);
  PreparedSides& sides = world.Sides();
  const std::string& other = c.sqliteSql.empty() ? c.sql : c.sqliteSql;
  Pairing pairing(state);
  const bool select = c.sql.rfind("SELECT", 0) == 0;
  if (select) {
    try {
      sides.Verify(c.sql, c.params(rows, 0), other);
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      return;
    }
  }
  std::int32_t iteration = 0;
  for (auto _ : state) {
    // Each iteration of a change takes new parameter values.
    const std::int32_t base = select ? 0 : iteration * c.runs;
    ++iteration;
    if (!pairing.Iteration([&] { return RunQuerySide(sides, c, true, rows, base); },
                           [&] { return RunQuerySide(sides, c, false, rows, base); }))
      break;
  }
}

// --- peak memory, each side in a process of its own -------------------------

// A case's one run on one side, as a memory probe runs it: setup before the
// starting point (may be empty), then the run measured.
struct SideRun {
  std::function<void(PreparedSides&, bool engine, std::int32_t rows)> setup;
  std::function<void(PreparedSides&, bool engine, std::int32_t rows)> run;
};

// The SQLite default page cache (cache_size -2000), given to the engine in
// the probe that tells its cache's share.
constexpr std::int64_t kSqliteDefaultCacheBytes = 2000 * 1024;

// In the child: a copy of the cached world's file for the probed side,
// opened alone; the run's peak written for the parent.
void ProbeChild(const std::string& side, std::int32_t rows, const SideRun& c) {
  const bool engine = side != "sqlite";
  const StandardWorld::CachedFiles cached = StandardWorld::Cached(rows);
  ::bench::ScratchDir dir;
  const std::string file = dir.File(engine ? "standard.vsx" : "standard.sqlite");
  std::filesystem::copy_file(engine ? cached.engine : cached.sqlite, file);
  std::unique_ptr<vsx::TVSXDatabase> engineDb;
  std::unique_ptr<::bench::SqliteDatabase> sqliteDb;
  if (engine) {
    vsx::EngineStartup();
    ApplyEngineBounds();
    if (side == "engine-cache2mb") vsx::TVSXPageManager::SetCacheBytesLimit(kSqliteDefaultCacheBytes);
    engineDb = vsx::bench::OpenAsOrganiser("probe", file);
  } else {
    sqliteDb = std::make_unique<::bench::SqliteDatabase>(file, false);
    sqliteDb->Exec("PRAGMA case_sensitive_like=ON");
  }
  {
    PreparedSides sides(engineDb.get(), sqliteDb.get());
    if (c.setup) c.setup(sides, engine, rows);
    const ::bench::MemoryProbe probe;
    c.run(sides, engine, rows);
    probe.Finish();
  }
  if (engineDb) engineDb->Close();
}

void RunMemoryCase(benchmark::State& state, const std::string& name, const SideRun& c) {
  const auto rows = static_cast<std::int32_t>(state.range(0));
  if (const char* side = ::bench::MemoryProbeSide()) {
    try {
      ProbeChild(side, rows, c);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      state.SkipWithError(e.what());
    }
    for (auto _ : state) {
    }
    return;
  }
  const std::string filter = "^Mem/" + name + "/rows:" + std::to_string(rows) + "/";
  double engineMb = 0, smallCacheMb = 0, sqliteMb = 0;
  try {
    StandardWorld::EnsureCached(rows);
    for (auto _ : state) {
      engineMb = ::bench::ProbeMemoryMb(filter, "engine");
      smallCacheMb = ::bench::ProbeMemoryMb(filter, "engine-cache2mb");
      sqliteMb = ::bench::ProbeMemoryMb(filter, "sqlite");
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  state.counters["vsx_mb"] = engineMb;
  state.counters["vsx_cache2mb_mb"] = smallCacheMb;
  state.counters["sqlite_mb"] = sqliteMb;
  state.counters["mem_ratio"] = ::bench::MemoryRatio(engineMb, sqliteMb);
}

void MemoryBenchmark(const std::string& name, SideRun c) {
  benchmark::RegisterBenchmark(("Mem/" + name).c_str(),
                               [name, c](benchmark::State& state) { RunMemoryCase(state, name, c); })
      ->ArgName("rows")
      ->Arg(10000)
      ->Arg(100000)
      ->Arg(1000000)
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->ArgName("rows")->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);
}

// A query case registered at every size, timed and probed for memory.
void QueryBenchmark(const std::string& name, QueryCase c, std::int32_t iterations = 5) {
  benchmark::RegisterBenchmark(("Std/" + name).c_str(), [c](benchmark::State& state) { RunQueryCase(state, c); })
      ->Apply(Sizes)
      ->Iterations(iterations);
  MemoryBenchmark(name, {nullptr, [c](PreparedSides& sides, bool engine, std::int32_t rows) {
                           RunQuerySide(sides, c, engine, rows, 0);
                         }});
}

std::vector<Param> NoParams(std::int32_t, std::int32_t) { return {}; }

std::string InList() {
  std::string list;
  for (int i = 0; i < 10; ++i) list += (i ? ", :P" : ":P") + std::to_string(i);
  return list;
}
std::vector<Param> InParams(std::int32_t rows, std::int32_t r) {
  std::vector<Param> params;
  static const char* const names[] = {"P0", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9"};
  for (int i = 0; i < 10; ++i) params.push_back({names[i], Param::kInteger, double(PointKey(rows, r * 10 + i))});
  return params;
}
// A prefix of T that N/100 keys share.
std::vector<Param> LikeParams(std::int32_t rows, std::int32_t r) {
  int freeDigits = 0;
  for (std::int32_t n = rows / 100; n > 1; n /= 10) ++freeDigits;
  const std::string key = KeyText(RangeLow(rows, r));
  return {{"P", Param::kText, 0, key.substr(0, key.size() - static_cast<std::size_t>(freeDigits)) + "%"}};
}

// --- inserts into a new table ----------------------------------------------

void CreateInsertTable(PreparedSides& sides, bool engine, bool indexed) {
  if (engine) {
    const std::string indexes = indexed ? ", INDEX ByK (K), INDEX ByT (T)" : "";
    sides.RunEngine("CREATE TABLE SI (ID AUTOINC, K INTEGER, T VARCHAR(16), V FLOAT, PRIMARY KEY PK (ID)" + indexes + ")", {});
    return;
  }
  sides.Sqlite().Exec("CREATE TABLE SI (ID INTEGER PRIMARY KEY, K INTEGER, T TEXT, V REAL)");
  if (indexed) {
    sides.Sqlite().Exec("CREATE INDEX SIK ON SI(K)");
    sides.Sqlite().Exec("CREATE INDEX SIT ON SI(T)");
  }
}

// The rows into SI in one transaction on one side: through a prepared
// INSERT, or (throughTable, the engine) a TVSXTable's Append and Post.
std::int64_t InsertSide(PreparedSides& sides, bool engine, const std::vector<Row>& data, bool throughTable) {
  const std::string insert = "INSERT INTO SI (K, T, V) VALUES (:K, :T, :V)";
  if (!engine) {
    sides.Sqlite().Exec("BEGIN");
    for (const Row& r : data)
      sides.RunSqlite(insert, {{"K", Param::kInteger, double(r.k)}, {"T", Param::kText, 0, r.t}, {"V", Param::kFloat, r.v}});
    sides.Sqlite().Exec("COMMIT");
    return static_cast<std::int64_t>(data.size());
  }
  sides.Engine().StartTransaction();
  if (throughTable) {
    vsx::TVSXTable table(nullptr);
    table.SetDatabaseName(sides.Engine().DatabaseName());
    table.SetTableName("SI");
    table.Open();
    platform::TField* k = table.FieldByName("K");
    platform::TField* t = table.FieldByName("T");
    platform::TField* v = table.FieldByName("V");
    for (const Row& r : data) {
      table.Append();
      k->SetAsInteger(static_cast<std::int32_t>(r.k));
      t->SetAsString(r.t);
      v->SetAsFloat(r.v);
      table.Post();
    }
    table.Close();
  } else {
    for (const Row& r : data)
      sides.RunEngine(insert, {{"K", Param::kInteger, double(r.k)}, {"T", Param::kText, 0, r.t}, {"V", Param::kFloat, r.v}});
  }
  sides.Engine().Commit(false);
  return static_cast<std::int64_t>(data.size());
}

void RunInsert(benchmark::State& state, bool ordered, bool indexed, bool throughTable) {
  const auto rows = static_cast<std::int32_t>(state.range(0));
  StandardWorld& world = StandardWorld::Get(rows);
  PreparedSides& shared = world.Sides();
  const std::vector<Row> data = MakeRows(rows, ordered, 11);
  Pairing pairing(state);
  for (auto _ : state) {
    CreateInsertTable(shared, true, indexed);
    CreateInsertTable(shared, false, indexed);
    bool ok = false;
    {
      // Statements on SI are prepared for this iteration's table.
      PreparedSides sides(shared.Engine(), shared.Sqlite());
      ok = pairing.Iteration([&] { return InsertSide(sides, true, data, throughTable); },
                             [&] { return InsertSide(sides, false, data, throughTable); });
    }
    shared.RunEngine("DROP TABLE SI", {});
    shared.Sqlite().Exec("DROP TABLE SI");
    if (!ok) break;
  }
}

void InsertMemoryBenchmark(const std::string& name, bool ordered, bool indexed, bool throughTable) {
  auto data = std::make_shared<std::vector<Row>>();
  MemoryBenchmark(name, {[=](PreparedSides& sides, bool engine, std::int32_t rows) {
                           *data = MakeRows(rows, ordered, 11);
                           CreateInsertTable(sides, engine, indexed);
                         },
                         [=](PreparedSides& sides, bool engine, std::int32_t) {
                           InsertSide(sides, engine, *data, throughTable);
                         }});
}

void CreateIndexSide(PreparedSides& sides, bool engine, const std::string& create) {
  if (engine)
    sides.RunEngine(create, {});
  else
    sides.Sqlite().Exec(create.c_str());
}

void RunCreateIndex(benchmark::State& state, const std::string& create) {
  const auto rows = static_cast<std::int32_t>(state.range(0));
  PreparedSides& sides = StandardWorld::Get(rows).Sides();
  Pairing pairing(state);
  for (auto _ : state) {
    const bool ok = pairing.Iteration([&] { return CreateIndexSide(sides, true, create), std::int64_t(0); },
                                      [&] { return CreateIndexSide(sides, false, create), std::int64_t(0); });
    sides.RunEngine("DROP INDEX S.IX", {});
    sides.Sqlite().Exec("DROP INDEX IX");
    if (!ok) break;
  }
}

const int kRegistered = [] {
  auto insert = [](const std::string& name, bool ordered, bool indexed, bool table) {
    benchmark::RegisterBenchmark(("Std/" + name).c_str(), [=](benchmark::State& s) { RunInsert(s, ordered, indexed, table); })
        ->Apply(Sizes)
        ->Iterations(3);
    InsertMemoryBenchmark(name, ordered, indexed, table);
  };
  insert("InsertOrdered/plain", true, false, false);
  insert("InsertOrdered/indexed", true, true, false);
  insert("InsertRandom/plain", false, false, false);
  insert("InsertRandom/indexed", false, true, false);
  insert("Append/plain", false, false, true);

  for (const char* column : {"K", "KU"}) {
    const std::string kind = column[1] ? "/unindexed" : "/indexed";
    const std::string c = column;
    QueryBenchmark("Between" + kind, {"SELECT * FROM S WHERE " + c + " BETWEEN :Lo AND :Hi", Range, 10});
    QueryBenchmark("GeLe" + kind, {"SELECT * FROM S WHERE " + c + " >= :Lo AND " + c + " <= :Hi", Range, 10});
    QueryBenchmark("In" + kind, {"SELECT * FROM S WHERE " + c + " IN (" + InList() + ")", InParams, 10});
    QueryBenchmark("KeyEquals" + kind,
                   {"SELECT * FROM S WHERE " + c + " = :K",
                    [](std::int32_t rows, std::int32_t r) {
                      return std::vector<Param>{{"K", Param::kInteger, double(PointKey(rows, r))}};
                    },
                    column[1] ? 5 : 1000});
  }
  for (const char* column : {"T", "TU"}) {
    const std::string kind = column[1] ? "/unindexed" : "/indexed";
    const std::string c = column;
    QueryBenchmark("LikePrefix" + kind, {"SELECT * FROM S WHERE " + c + " LIKE :P", LikeParams, 10});
    QueryBenchmark("TextEquals" + kind,
                   {"SELECT * FROM S WHERE " + c + " = :T",
                    [](std::int32_t rows, std::int32_t r) {
                      return std::vector<Param>{{"T", Param::kText, 0, KeyText(PointKey(rows, r))}};
                    },
                    column[1] ? 5 : 1000});
  }
  QueryBenchmark("PrimaryKey", {"SELECT * FROM S WHERE ID = :ID",
                                [](std::int32_t rows, std::int32_t r) {
                                  return std::vector<Param>{{"ID", Param::kInteger, double(1 + PointKey(rows, r))}};
                                },
                                1000});
  for (const char* column : {"KU", "TU"}) {
    const std::string name = column[0] == 'K' ? "CreateIndex/integer" : "CreateIndex/text";
    const std::string create = std::string("CREATE INDEX IX ON S (") + column + ")";
    benchmark::RegisterBenchmark(("Std/" + name).c_str(), [=](benchmark::State& s) { RunCreateIndex(s, create); })
        ->Apply(Sizes)
        ->Iterations(3);
    MemoryBenchmark(name, {nullptr, [=](PreparedSides& sides, bool engine, std::int32_t) {
                             CreateIndexSide(sides, engine, create);
                           }});
  }
  QueryBenchmark("Join/range", {"SELECT S.ID, S.V, D.Name FROM S INNER JOIN D ON D.ID = S.G WHERE S.K BETWEEN :Lo AND :Hi",
                                Range, 10});
  QueryBenchmark("Join/full", {"SELECT S.ID, D.Name FROM S INNER JOIN D ON D.ID = S.G", NoParams, 1});
  QueryBenchmark("GroupBy/indexed", {"SELECT G, COUNT(*) FROM S GROUP BY G", NoParams, 1});
  QueryBenchmark("GroupBy/unindexed", {"SELECT GU, COUNT(*) FROM S GROUP BY GU", NoParams, 1});
  QueryBenchmark("OrderBy", {"SELECT * FROM S ORDER BY V, ID", NoParams, 1});
  QueryBenchmark("FullScan", {"SELECT * FROM S", NoParams, 1});
  QueryBenchmark("UpdateRange", {"UPDATE S SET V = V + 1 WHERE K BETWEEN :Lo AND :Hi", Range, 1}, 5);
  QueryBenchmark("DeleteRange", {"DELETE FROM S WHERE K BETWEEN :Lo AND :Hi", Range, 1}, 5);
  return 0;
}();

}  // namespace
