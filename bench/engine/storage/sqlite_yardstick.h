// bench/engine/storage/sqlite_yardstick.h
// What the storage benchmarks that measure against SQLite share: a scratch
// folder removed afterwards, and an SQLite database with 4096-byte pages in
// WAL mode whose statements raise on failure.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace bench {

class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "VSXbenchXXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
  }
  ~ScratchDir() { Remove(); }
  // Removes the folder and its files now; a world kept for the whole
  // process calls it at exit, since it is never destroyed.
  void Remove() noexcept {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::string File(const char* name) const { return (m_path / name).string(); }

 private:
  std::filesystem::path m_path;
};

// synchronous FULL with flushes, OFF without.
class SqliteDatabase {
 public:
  SqliteDatabase(const std::string& name, bool flush) {
    if (sqlite3_open(name.c_str(), &m_db) != SQLITE_OK) throw std::runtime_error("sqlite3_open failed");
    Exec("PRAGMA page_size=4096");
    Exec("PRAGMA journal_mode=WAL");
    Exec(flush ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=OFF");
  }
  ~SqliteDatabase() { sqlite3_close(m_db); }
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  void Exec(const char* sql) {
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(m_db));
  }
  // A prepared statement the caller finalizes.
  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(m_db));
    return statement;
  }
  // Runs a statement to its end and resets it.
  void Run(sqlite3_stmt* statement) {
    if (sqlite3_step(statement) != SQLITE_DONE) throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(m_db));
    sqlite3_reset(statement);
  }
  // Steps a prepared statement to its end reading every column of every
  // row (a result nobody reads would flatter the side that defers work),
  // then finalizes it; the row count.
  std::int64_t ReadAll(sqlite3_stmt* statement) {
    const int columns = sqlite3_column_count(statement);
    std::int64_t rows = 0;
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
      for (int c = 0; c < columns; ++c) {
        switch (sqlite3_column_type(statement, c)) {
          case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(statement, c)); break;
          case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(statement, c)); break;
          case SQLITE_TEXT: benchmark::DoNotOptimize(sqlite3_column_text(statement, c)); break;
          case SQLITE_BLOB:
            benchmark::DoNotOptimize(sqlite3_column_blob(statement, c));
            benchmark::DoNotOptimize(sqlite3_column_bytes(statement, c));
            break;
          default: break;
        }
      }
      ++rows;
    }
    sqlite3_finalize(statement);
    if (result != SQLITE_DONE) throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(m_db));
    return rows;
  }
  sqlite3* Handle() const noexcept { return m_db; }

 private:
  sqlite3* m_db = nullptr;
};

inline double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

}  // namespace bench
