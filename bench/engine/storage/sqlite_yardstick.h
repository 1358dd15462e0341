// bench/engine/storage/sqlite_yardstick.h
// What the benchmarks that measure against SQLite share: a scratch folder
// removed afterwards, an SQLite database with 4096-byte pages in WAL mode
// whose statements raise on failure, the process's resident memory, and
// Pairing: both sides timed in every iteration, the side that runs first
// alternating, each case reporting the median ratio and its spread.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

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

// The CPU time the process has used, in seconds: unlike the wall clock, it
// does not count the time other programs held the processors.
inline double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// The process's resident memory in kB: the peak since the last
// ResetPeakMemory ("VmHWM") or now ("VmRSS"); 0 where /proc lacks it.
inline std::int64_t ResidentKb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(key) + ":";
  while (std::getline(status, line))
    if (line.rfind(prefix, 0) == 0) return std::stoll(line.substr(prefix.size()));
  return 0;
}
// Sets the peak to the memory resident now (Linux: "5" to clear_refs).
inline void ResetPeakMemory() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

// Both sides of a case timed in every iteration. The side that runs first
// alternates, so that neither always finds the caches the other warmed.
// Manual time is the engine's. At the end the counters give each side's
// median wall milliseconds, the median of the per-iteration ratios engine /
// SQLite (above 1: the engine is slower) and their spread (ratio_min,
// ratio_max), the median ratio of the CPU time each side used (cpu_ratio:
// steadier on a loaded machine, blind to waits on the disk) and each side's
// median CPU milliseconds (vsx_cpu_ms, sqlite_cpu_ms: how a case's cost
// grows with its size) and the row count. Peak memory is not measured here:
// inside one process of both sides, the other side's and earlier cases'
// pages hide most of a run's needs; memory_probe.h measures it per side in
// a process of its own.
class Pairing {
 public:
  explicit Pairing(benchmark::State& state) : m_state(state) {}
  ~Pairing() {
    if (m_ratios.empty() || m_state.error_occurred()) return;
    m_state.counters["vsx_ms"] = 1000 * Median(m_engineTimes);
    m_state.counters["sqlite_ms"] = 1000 * Median(m_sqliteTimes);
    m_state.counters["ratio"] = Median(m_ratios);
    m_state.counters["ratio_min"] = *std::min_element(m_ratios.begin(), m_ratios.end());
    m_state.counters["ratio_max"] = *std::max_element(m_ratios.begin(), m_ratios.end());
    m_state.counters["cpu_ratio"] = Median(m_cpuRatios);
    m_state.counters["vsx_cpu_ms"] = 1000 * Median(m_engineCpu);
    m_state.counters["sqlite_cpu_ms"] = 1000 * Median(m_sqliteCpu);
    if (m_rows >= 0) m_state.counters["rows"] = static_cast<double>(m_rows);
  }
  Pairing(const Pairing&) = delete;
  Pairing& operator=(const Pairing&) = delete;

  // Times both runs (each returns its row count, -1 for "not counted");
  // false, with the benchmark skipped and the message, when the engine
  // raised or the two disagree on the row count.
  bool Iteration(const std::function<std::int64_t()>& engine, const std::function<std::int64_t()>& sqlite) {
    std::int64_t engineRows = 0, sqliteRows = 0;
    double engineTime = 0, sqliteTime = 0, engineCpu = 0, sqliteCpu = 0;
    auto timed = [](const std::function<std::int64_t()>& run, std::int64_t& rows, double& wall, double& cpu) {
      const auto t0 = std::chrono::steady_clock::now();
      const double c0 = CpuSeconds();
      rows = run();
      cpu = CpuSeconds() - c0;
      wall = Seconds(std::chrono::steady_clock::now() - t0);
    };
    auto runEngine = [&] { timed(engine, engineRows, engineTime, engineCpu); };
    auto runSqlite = [&] { timed(sqlite, sqliteRows, sqliteTime, sqliteCpu); };
    const bool engineFirst = m_ratios.size() % 2 == 0;
    try {
      if (engineFirst) runEngine();
      runSqlite();
      if (!engineFirst) runEngine();
    } catch (const std::exception& e) {
      m_state.SkipWithError(e.what());
      return false;
    }
    m_state.SetIterationTime(engineTime);
    m_engineTimes.push_back(engineTime);
    m_sqliteTimes.push_back(sqliteTime);
    m_ratios.push_back(sqliteTime > 0 ? engineTime / sqliteTime : 0);
    m_cpuRatios.push_back(sqliteCpu > 0 ? engineCpu / sqliteCpu : 0);
    m_engineCpu.push_back(engineCpu);
    m_sqliteCpu.push_back(sqliteCpu);
    m_rows = engineRows;
    if (engineRows != sqliteRows) {
      m_state.SkipWithError(("row counts differ: Vorsalix " + std::to_string(engineRows) + ", SQLite " +
                             std::to_string(sqliteRows)).c_str());
      return false;
    }
    return true;
  }

 private:
  static double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  }

  benchmark::State& m_state;
  std::vector<double> m_engineTimes, m_sqliteTimes, m_ratios, m_cpuRatios, m_engineCpu, m_sqliteCpu;
  std::int64_t m_rows = 0;
};

}  // namespace bench
