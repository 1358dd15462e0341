// bench/engine/sql/components/component_yardstick.h
// The engine measured as the organiser uses it, beside SQLite doing the
// same work: statements with parameters prepared once on both sides (a
// TVSXQuery kept prepared; an sqlite3_stmt reset between runs), every
// value of every result row read (a result nobody reads would flatter the
// side that defers work), and the two results compared value by value
// before a case is timed.
//
// Values compare in one text form: numbers (integers, floats, dates as
// day numbers, logicals as 0 and 1) printed with 12 significant digits
// (the engine keeps date-times to the millisecond), text and BLOB bytes as
// they stand, NULL as "NULL". Rows compare in their order when the
// statement orders them, else as sorted lists.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/engine/storage/sqlite_yardstick.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/query.h"
#include "platform/data_access/field.h"
#include "platform/data_access/params.h"
#include "platform/field_type.h"

namespace vsx::bench {

// A named parameter of one run, bound on both sides by name. Dates go to
// SQLite as REAL day numbers.
struct Param {
  enum Kind : std::uint8_t { kInteger, kDate, kDateTime, kFloat, kText };
  const char* name;
  Kind kind;
  double value = 0;
  std::string text = {};
};

using Rows = std::vector<std::string>;

inline std::string NumberText(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.12g", value);
  return text;
}

// Reads every value of the dataset's rows from its current position on;
// with rows, also their text forms. The row count.
inline std::int64_t ReadDataSet(platform::TDataSet& dataSet, Rows* rows = nullptr) {
  platform::TFields& fields = dataSet.Fields();
  const int count = fields.Count();
  std::int64_t read = 0;
  for (; !dataSet.Eof(); dataSet.Next()) {
    std::string row;
    for (int i = 0; i < count; ++i) {
      platform::TField& field = *fields[i];
      const platform::TFieldType type = field.DataType();
      std::string cell;
      if (field.IsNull()) {
        cell = "NULL";
      } else if (platform::IsBlobFieldType(type) || type == platform::ftString || type == platform::ftWideString ||
                 type == platform::ftFixedChar) {
        if (platform::IsBlobFieldType(type)) {
          const std::vector<std::byte> bytes = field.GetAsBytes();
          benchmark::DoNotOptimize(bytes.data());
          if (rows) cell.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        } else {
          cell = field.GetAsString();
          benchmark::DoNotOptimize(cell.data());
        }
      } else if (type == platform::ftBoolean) {
        const bool value = field.GetAsBoolean();
        benchmark::DoNotOptimize(value);
        if (rows) cell = value ? "1" : "0";
      } else if (type == platform::ftLargeint) {
        const std::int64_t value = field.GetAsLargeint();
        benchmark::DoNotOptimize(value);
        if (rows) cell = NumberText(static_cast<double>(value));
      } else {
        const double value = field.GetAsFloat();
        benchmark::DoNotOptimize(value);
        if (rows) cell = NumberText(value);
      }
      if (rows) row += (i ? "|" : "") + cell;
    }
    if (rows) rows->push_back(std::move(row));
    ++read;
  }
  return read;
}

// Steps a prepared statement to its end reading every value; with rows,
// also their text forms; then resets it. The row count.
inline std::int64_t ReadStatement(sqlite3* db, sqlite3_stmt* statement, Rows* rows = nullptr) {
  const int columns = sqlite3_column_count(statement);
  std::int64_t read = 0;
  int result = SQLITE_ROW;
  while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
    std::string row;
    for (int c = 0; c < columns; ++c) {
      std::string cell;
      switch (sqlite3_column_type(statement, c)) {
        case SQLITE_INTEGER: {
          const std::int64_t value = sqlite3_column_int64(statement, c);
          benchmark::DoNotOptimize(value);
          if (rows) cell = NumberText(static_cast<double>(value));
          break;
        }
        case SQLITE_FLOAT: {
          const double value = sqlite3_column_double(statement, c);
          benchmark::DoNotOptimize(value);
          if (rows) cell = NumberText(value);
          break;
        }
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
          const void* bytes = sqlite3_column_blob(statement, c);
          const int size = sqlite3_column_bytes(statement, c);
          benchmark::DoNotOptimize(bytes);
          if (rows && bytes) cell.assign(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
          break;
        }
        default: cell = "NULL"; break;
      }
      if (rows) row += (c ? "|" : "") + cell;
    }
    if (rows) rows->push_back(std::move(row));
    ++read;
  }
  sqlite3_reset(statement);
  if (result != SQLITE_DONE) throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db));
  return read;
}

// Throws when the two results differ, naming the first difference.
inline void CompareRows(const std::string& sql, Rows engine, Rows sqlite) {
  std::string upper = sql;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper.find("ORDER BY") == std::string::npos) {
    std::sort(engine.begin(), engine.end());
    std::sort(sqlite.begin(), sqlite.end());
  }
  const std::size_t n = std::min(engine.size(), sqlite.size());
  for (std::size_t i = 0; i < n; ++i)
    if (engine[i] != sqlite[i])
      throw std::runtime_error("results differ at row " + std::to_string(i) + ": Vorsalix [" + engine[i].substr(0, 200) +
                               "], SQLite [" + sqlite[i].substr(0, 200) + "]");
  if (engine.size() != sqlite.size())
    throw std::runtime_error("row counts differ: Vorsalix " + std::to_string(engine.size()) + ", SQLite " +
                             std::to_string(sqlite.size()));
}

// One engine database component and one SQLite database, each keeping
// its statements prepared by their text. A memory probe opens one side
// only (the other nullptr); using the missing side throws.
class PreparedSides {
 public:
  PreparedSides(vsx::TVSXDatabase& engine, ::bench::SqliteDatabase& sqlite) : m_engine(&engine), m_sqlite(&sqlite) {}
  PreparedSides(vsx::TVSXDatabase* engine, ::bench::SqliteDatabase* sqlite) : m_engine(engine), m_sqlite(sqlite) {}
  ~PreparedSides() {
    for (auto& [text, statement] : m_statements) sqlite3_finalize(statement);
  }
  PreparedSides(const PreparedSides&) = delete;
  PreparedSides& operator=(const PreparedSides&) = delete;

  // The statement through a prepared TVSXQuery; every value read (and
  // kept in rows when given). A SELECT's row count, else the rows changed.
  // live: the result asked for as a live one (RequestLive), as the
  // organiser's own task and schedule queries ask.
  std::int64_t RunEngine(const std::string& sql, const std::vector<Param>& params, bool live = false,
                         Rows* rows = nullptr) {
    vsx::TVSXQuery& query = EngineQuery(sql, live);
    for (const Param& p : params) {
      platform::TParam* param = query.ParamByName(p.name);
      if (!param) throw std::runtime_error(std::string("Vorsalix: no parameter ") + p.name);
      switch (p.kind) {
        case Param::kInteger: param->SetAsInteger(static_cast<std::int32_t>(p.value)); break;
        case Param::kDate: param->SetAsDate(p.value); break;
        case Param::kDateTime: param->SetAsDateTime(p.value); break;
        case Param::kFloat: param->SetAsFloat(p.value); break;
        case Param::kText: param->SetAsString(p.text); break;
      }
    }
    if (!IsSelect(sql)) {
      query.ExecSQL();
      return query.RowsAffected();
    }
    query.Open();
    const std::int64_t read = ReadDataSet(query, rows);
    query.Close();
    return read;
  }

  std::int64_t RunSqlite(const std::string& sql, const std::vector<Param>& params, Rows* rows = nullptr) {
    sqlite3_stmt* statement = SqliteStatement(sql);
    for (const Param& p : params) {
      const int index = sqlite3_bind_parameter_index(statement, (std::string(":") + p.name).c_str());
      if (index == 0) throw std::runtime_error(std::string("sqlite: no parameter ") + p.name);
      switch (p.kind) {
        case Param::kInteger: sqlite3_bind_int64(statement, index, static_cast<std::int64_t>(p.value)); break;
        case Param::kText:
          sqlite3_bind_text(statement, index, p.text.data(), static_cast<int>(p.text.size()), SQLITE_TRANSIENT);
          break;
        default: sqlite3_bind_double(statement, index, p.value); break;
      }
    }
    if (sqlite3_column_count(statement) == 0) {
      ReadStatement(Sqlite().Handle(), statement);
      return sqlite3_changes(Sqlite().Handle());
    }
    return ReadStatement(Sqlite().Handle(), statement, rows);
  }

  // Runs the statement once on each side and throws when the results
  // differ; sqliteSql when SQLite needs other words for it.
  void Verify(const std::string& sql, const std::vector<Param>& params, const std::string& sqliteSql = "",
              bool live = false) {
    Rows engine, sqlite;
    RunEngine(sql, params, live, &engine);
    RunSqlite(sqliteSql.empty() ? sql : sqliteSql, params, &sqlite);
    CompareRows(sql, std::move(engine), std::move(sqlite));
  }

  vsx::TVSXDatabase& Engine() {
    if (!m_engine) throw std::logic_error("PreparedSides: the engine side is not open");
    return *m_engine;
  }
  ::bench::SqliteDatabase& Sqlite() {
    if (!m_sqlite) throw std::logic_error("PreparedSides: the SQLite side is not open");
    return *m_sqlite;
  }

 private:
  static bool IsSelect(const std::string& sql) {
    const std::size_t first = sql.find_first_not_of(" \t\r\n(");
    return first != std::string::npos && (sql.compare(first, 6, "SELECT") == 0 || sql.compare(first, 6, "select") == 0);
  }
  vsx::TVSXQuery& EngineQuery(const std::string& sql, bool live) {
    std::unique_ptr<vsx::TVSXQuery>& query = m_queries[(live ? "L" : "R") + sql];
    if (!query) {
      query = std::make_unique<vsx::TVSXQuery>(nullptr);
      query->SetDatabaseName(Engine().DatabaseName());
      query->SetRequestLive(live);
      query->SetSQLText(sql);
      query->Prepare();
    }
    return *query;
  }
  sqlite3_stmt* SqliteStatement(const std::string& sql) {
    sqlite3_stmt*& statement = m_statements[sql];
    if (!statement) statement = Sqlite().Prepare(sql.c_str());
    return statement;
  }

  vsx::TVSXDatabase* m_engine;
  ::bench::SqliteDatabase* m_sqlite;
  std::map<std::string, std::unique_ptr<vsx::TVSXQuery>> m_queries;
  std::map<std::string, sqlite3_stmt*> m_statements;
};

// A database component over an existing file, opened as the organiser
// opens its data file: shared, multi-user.
inline std::unique_ptr<vsx::TVSXDatabase> OpenAsOrganiser(const std::string& name, const std::string& fileName) {
  auto db = std::make_unique<vsx::TVSXDatabase>(nullptr);
  db->SetDatabaseName(name);
  db->SetDatabaseFileName(fileName);
  db->SetExclusive(false);
  db->SetMultiUser(true);
  db->SetHandleShared(true);
  db->SetMaxConnections(vsx::TVSXDatabase::kDefaultMaxConnections);
  db->SetSilentMode(true);
  db->Open();
  return db;
}

// A new database file with the organiser's page size, made through a
// component of its own and closed again.
inline void CreateAsOrganiser(const std::string& fileName) {
  vsx::TVSXDatabase creator(nullptr);
  creator.SetDatabaseName("creator");
  creator.SetDatabaseFileName(fileName);
  creator.PageSize = 4096;
  creator.PagesPerExtent = 8;
  creator.CreateDatabase();
  creator.Close();
}

}  // namespace vsx::bench
