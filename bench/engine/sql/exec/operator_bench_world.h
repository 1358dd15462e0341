// What the operator benchmarks share: the same tables in the engine (user
// tables in MEMORY, results in TEMP) and in an in-memory SQLite database,
// built once from fixed seeds; operator trees built by hand over them; and
// one measured run of each side that reads every output column of every row
// (a result nobody reads would flatter the side that defers work).
//
// Tables (NULL in about 1 % of T's K):
//   T   100 000 rows  ID (0..N-1), K (0..9 999), NAME (20 chars), AMOUNT (0..999.99)
//   TI  T's rows, with an index on NAME in both engines
//   U    10 000 rows  K (even numbers 0..19 998), W: half of T's rows find a partner
//   A, B  1 000 rows  K, V (0..99 999): nested loops stay at a million pairs
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <random>

#include "bench/engine/storage/sqlite_yardstick.h"
#include "engine/sql/exec/operator_base.h"
#include "engine/sql/exec/table_leaf.h"
#include "engine/sql/parse/expression.h"
#include "engine/sql/parse/expression_factory.h"
#include "engine/sql/parse/lexer.h"
#include "engine/sql/values/variant.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/built_in_databases.h"
#include "engine/storage/table/local_cursor.h"
#include "engine/storage/table/local_session.h"
#include "engine/storage/temp/temp_database_data.h"

namespace vsx::bench {

inline constexpr int kRows = 100000;

struct BenchColumn {
  const char* name;
  std::uint8_t type;
  std::int32_t size;
};

// A cell of the generated rows; monostate: NULL.
using BenchCell = std::variant<std::monostate, std::int64_t, double, std::string>;

class OperatorBenchWorld {
 public:
  // Built on first use and kept for the process: the engine's storage is
  // not shut down under benchmarks that may still run.
  static OperatorBenchWorld& Get();

  // A leaf read through the world's MEMORY session, or through session.
  std::unique_ptr<TVSXAOTable> Leaf(const std::string& table, const std::string& alias = "",
                                    TVSXLocalSession* session = nullptr);
  // A new session of MEMORY: the temporary indexes the world's session made
  // on the tables (a session finds and reuses its own) do not serve it.
  static std::unique_ptr<TVSXLocalSession> NewMemorySession();
  ::bench::SqliteDatabase& Sqlite() { return *m_sqlite; }
  // TEMP's memory bound for new result tables; none: the default.
  void SetTempMemoryBound(std::optional<std::int64_t> bytes);

 private:
  OperatorBenchWorld();
  void CreateTable(const std::string& name, const std::vector<BenchColumn>& columns,
                   const std::vector<std::vector<BenchCell>>& rows, const char* indexedField = nullptr);

  std::unique_ptr<TVSXLocalSession> m_memory;
  std::unique_ptr<TVSXLocalSession> m_temp;
  std::unique_ptr<::bench::SqliteDatabase> m_sqlite;
};

// Conditions parsed from text for one operator tree; declared before the
// tree, so that the expressions go before the lexers they borrow.
class BenchConditions {
 public:
  std::unique_ptr<TVSXExpression> Condition(const std::string& text);

 private:
  std::vector<std::unique_ptr<TVSXLexer>> m_lexers;
};

// Every output value of an executed operator read once; the row count.
std::int64_t ReadAll(TVSXAOBase& op);
// The statement run to its end with every column read; the row count.
std::int64_t ReadAll(::bench::SqliteDatabase& db, const char* sql);

// One iteration: the engine's run (build, execute, read), then SQLite's
// query. Manual time is the engine's; the counters give both sides' mean
// milliseconds and their ratio, and the benchmark fails when the row counts
// differ.
class EngineVsSqlite {
 public:
  explicit EngineVsSqlite(benchmark::State& state) : m_state(state) {}
  ~EngineVsSqlite();

  template <typename EngineRun>
  void Iteration(EngineRun&& engineRun, const char* sql) {
    const auto t0 = std::chrono::steady_clock::now();
    const std::int64_t engineRows = engineRun();
    const auto t1 = std::chrono::steady_clock::now();
    const std::int64_t sqliteRows = ReadAll(OperatorBenchWorld::Get().Sqlite(), sql);
    const auto t2 = std::chrono::steady_clock::now();
    Record(engineRows, sqliteRows, ::bench::Seconds(t1 - t0), ::bench::Seconds(t2 - t1));
  }

 private:
  void Record(std::int64_t engineRows, std::int64_t sqliteRows, double engine, double sqlite);

  benchmark::State& m_state;
  double m_engine = 0;
  double m_sqlite = 0;
  std::int64_t m_rows = 0;
  bool m_failed = false;
};

// Definitions. The benchmark folders compile only *_bench.cpp files, so
// the helpers live in this header.

inline OperatorBenchWorld& OperatorBenchWorld::Get() {
  static OperatorBenchWorld* world = new OperatorBenchWorld;
  return *world;
}

namespace detail {

inline std::unique_ptr<TVSXLocalSession> Connect(const char* name) {
  auto session = std::make_unique<TVSXLocalSession>();
  session->DatabaseName = name;
  session->SetConnected(true);
  return session;
}

// The cell as an engine value, bound as an SQLite parameter.
inline void SetEngineValue(TVSXVariant& value, const BenchCell& cell) {
  if (const auto* i = std::get_if<std::int64_t>(&cell)) {
    value.SetAsInteger(static_cast<std::int32_t>(*i));
  } else if (const auto* d = std::get_if<double>(&cell)) {
    value.SetAsDouble(*d);
  } else {
    value.SetAsString(std::get<std::string>(cell));
  }
}

inline void BindSqlite(sqlite3_stmt* statement, int parameter, const BenchCell& cell) {
  if (const auto* i = std::get_if<std::int64_t>(&cell)) {
    sqlite3_bind_int64(statement, parameter, *i);
  } else if (const auto* d = std::get_if<double>(&cell)) {
    sqlite3_bind_double(statement, parameter, *d);
  } else if (const auto* text = std::get_if<std::string>(&cell)) {
    sqlite3_bind_text(statement, parameter, text->c_str(), -1, SQLITE_TRANSIENT);
  } else {
    sqlite3_bind_null(statement, parameter);
  }
}

inline std::string SqlType(std::uint8_t type) {
  return type == atString ? "TEXT" : type == atFloat ? "REAL" : "INTEGER";
}

}  // namespace detail

inline OperatorBenchWorld::OperatorBenchWorld() {
  InstallExpressionLayer();
  m_memory = detail::Connect("MEMORY");
  m_temp = detail::Connect("TEMP");
  m_sqlite = std::make_unique<::bench::SqliteDatabase>(":memory:", false);

  std::mt19937 random(29);
  const std::vector<BenchColumn> tColumns = {
      {"ID", atInteger, 0}, {"K", atInteger, 0}, {"NAME", atString, 20}, {"AMOUNT", atFloat, 0}};
  std::vector<std::vector<BenchCell>> t;
  for (int i = 0; i < kRows; ++i) {
    const auto key = static_cast<std::int64_t>(random() % 10100);
    char name[24];
    std::snprintf(name, sizeof name, "N%07u", static_cast<unsigned>(random() % 10000000));
    t.push_back({BenchCell{std::int64_t{i}}, key >= 10000 ? BenchCell{} : BenchCell{key}, BenchCell{std::string(name)},
                 BenchCell{static_cast<double>(random() % 100000) / 100}});
  }
  CreateTable("T", tColumns, t);
  CreateTable("TI", tColumns, t, "NAME");

  std::vector<std::vector<BenchCell>> u;
  for (int i = 0; i < 10000; ++i) {
    // Built whole: prefixing a literal trips the compiler's false overlap
    // warning.
    char w[16];
    std::snprintf(w, sizeof w, "W%d", i);
    u.push_back({BenchCell{std::int64_t{2 * i}}, BenchCell{std::string(w)}});
  }
  CreateTable("U", {{"K", atInteger, 0}, {"W", atString, 20}}, u);

  for (const char* name : {"A", "B"}) {
    std::vector<std::vector<BenchCell>> rows;
    for (int i = 0; i < 1000; ++i) rows.push_back({BenchCell{std::int64_t{i}}, BenchCell{std::int64_t(random() % 100000)}});
    CreateTable(name, {{"K", atInteger, 0}, {"V", atInteger, 0}}, rows);
  }
}

inline void OperatorBenchWorld::CreateTable(const std::string& name, const std::vector<BenchColumn>& columns,
                                            const std::vector<std::vector<BenchCell>>& rows,
                                            const char* indexedField) {
  TVSXLocalCursor cursor;
  cursor.Session = m_memory.get();
  cursor.TableName = name;
  TVSXFieldDefs fields;
  std::string sqlColumns;
  for (const BenchColumn& c : columns) {
    TVSXFieldDef& field = fields.AddCreated();
    field.SetName(c.name);
    field.SetDataType(c.type, c.size);
    sqlColumns += (sqlColumns.empty() ? "" : ", ") + std::string(c.name) + " " + detail::SqlType(c.type);
  }
  TVSXIndexDefs indexes;
  if (indexedField) {
    TVSXIndexDef& def = indexes.AddCreated();
    def.SetName(name + "_" + indexedField);
    const std::string column[] = {indexedField}, ascending[] = {"ASC"}, withCase[] = {"CASE"};
    def.SetColumnsFromLists(column, ascending, withCase);
  }
  TVSXConstraintDefs constraints;
  cursor.CreateTable(fields, indexes, constraints);
  cursor.OpenTable(fields, indexes, constraints);
  cursor.InitFieldDefs();
  std::byte* record = cursor.AllocRecordBuffer();
  cursor.CurrentRecord = record;

  m_sqlite->Exec(("CREATE TABLE " + name + "(" + sqlColumns + ")").c_str());
  if (indexedField)
    m_sqlite->Exec(("CREATE INDEX " + name + "_" + indexedField + " ON " + name + "(" + indexedField + ")").c_str());
  std::string placeholders;
  for (std::size_t i = 0; i < columns.size(); ++i) placeholders += i ? ",?" : "?";
  sqlite3_stmt* insert = m_sqlite->Prepare(("INSERT INTO " + name + " VALUES(" + placeholders + ")").c_str());
  m_sqlite->Exec("BEGIN");
  for (const std::vector<BenchCell>& row : rows) {
    cursor.InitRecord(record, false);
    for (std::size_t i = 0; i < row.size(); ++i) {
      detail::BindSqlite(insert, static_cast<int>(i) + 1, row[i]);
      if (std::holds_alternative<std::monostate>(row[i])) continue;
      // A fresh value: one that holds a type converts what is set into it.
      TVSXVariant value;
      detail::SetEngineValue(value, row[i]);
      cursor.SetFieldValue(value, static_cast<std::int32_t>(i), true, record);
    }
    cursor.Post(true);
    if (cursor.LastResult != kCursorResultOK) throw std::runtime_error("cannot fill table " + name);
    m_sqlite->Run(insert);
  }
  m_sqlite->Exec("COMMIT");
  sqlite3_finalize(insert);
  cursor.CurrentRecord = nullptr;
  cursor.FreeRecordBuffer(record);
  cursor.CloseTable();
}

inline std::unique_ptr<TVSXAOTable> OperatorBenchWorld::Leaf(const std::string& table, const std::string& alias,
                                                             TVSXLocalSession* session) {
  auto cursor = std::make_unique<TVSXLocalCursor>();
  cursor->Session = session ? session : m_memory.get();
  cursor->TableName = table;
  return std::make_unique<TVSXAOTable>(table, alias, std::move(cursor), m_temp.get());
}

inline std::unique_ptr<TVSXLocalSession> OperatorBenchWorld::NewMemorySession() {
  return detail::Connect("MEMORY");
}

inline void OperatorBenchWorld::SetTempMemoryBound(std::optional<std::int64_t> bytes) {
  dynamic_cast<TVSXTemporaryDatabaseData&>(*BuiltInDatabase(kTempDatabaseName)).SetMemoryBound(bytes);
}

inline std::unique_ptr<TVSXExpression> BenchConditions::Condition(const std::string& text) {
  auto lexer = std::make_unique<TVSXLexer>(text, nullptr);
  lexer->NextCommand();
  auto expression = std::make_unique<TVSXExpression>();
  expression->ParseCondition(nullptr, *lexer);
  m_lexers.push_back(std::move(lexer));
  return expression;
}

inline std::int64_t ReadAll(TVSXAOBase& op) {
  const std::vector<std::int32_t> columns = op.OutputColumns();
  TVSXVariant value;
  std::int64_t rows = 0;
  for (op.First(); !op.Eof(); op.Next()) {
    for (std::int32_t n : columns) {
      op.GetFieldValue(value, n, true);
      benchmark::DoNotOptimize(value);
    }
    ++rows;
  }
  return rows;
}

inline std::int64_t ReadAll(::bench::SqliteDatabase& db, const char* sql) {
  return db.ReadAll(db.Prepare(sql));
}

inline void EngineVsSqlite::Record(std::int64_t engineRows, std::int64_t sqliteRows, double engine, double sqlite) {
  m_state.SetIterationTime(engine);
  m_engine += engine;
  m_sqlite += sqlite;
  m_rows = engineRows;
  if (engineRows != sqliteRows && !m_failed) {
    m_failed = true;
    m_state.SkipWithError(("row counts differ: engine " + std::to_string(engineRows) + ", SQLite " +
                           std::to_string(sqliteRows)).c_str());
  }
}

inline EngineVsSqlite::~EngineVsSqlite() {
  const double n = static_cast<double>(m_state.iterations());
  if (n == 0) return;
  m_state.counters["engine_ms"] = 1000 * m_engine / n;
  m_state.counters["sqlite_ms"] = 1000 * m_sqlite / n;
  m_state.counters["ratio"] = m_sqlite > 0 ? m_engine / m_sqlite : 0;
  m_state.counters["rows"] = static_cast<double>(m_rows);
}

}  // namespace vsx::bench
