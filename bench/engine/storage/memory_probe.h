// bench/engine/storage/memory_probe.h
// Peak memory as a user would compare two programs: the benchmark starts
// itself again (/proc/self/exe) once per side, and that child opens only
// its side's file, runs the case once and reports how far its resident
// memory rose above what it held once the file was open (VmHWM minus
// VmRSS, Linux /proc/self/status). A process of its own per side keeps one
// side's caches and heap out of the other's figure, and keeps pages an
// earlier case filled from hiding a later case's needs, which a growth
// measured inside one long-running process of both sides cannot.
//
// Before it takes its starting point the child reads one byte of every page
// of its executable mappings, so that code paged in by the run is not
// counted as the run's memory (the engine's code is linked in, SQLite's a
// shared library: the two would page in different amounts).
//
// Protocol: the parent runs the same binary with --benchmark_filter set to
// the one case and ZELVANE_MEMORY_PROBE set to the side; the child writes
// the peak growth in kB to the file ZELVANE_MEMORY_OUT names. Children
// inherit the environment, so a world cache folder reaches them too.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/engine/storage/sqlite_yardstick.h"

extern char** environ;

namespace bench {

// The side this process probes ("engine", "sqlite"...), or nullptr in the
// parent.
inline const char* MemoryProbeSide() noexcept {
  const char* side = std::getenv("ZELVANE_MEMORY_PROBE");
  return side && *side ? side : nullptr;
}

// Reads one byte of every page of the process's executable mappings.
inline void PrefaultCode() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  const long page = ::sysconf(_SC_PAGESIZE);
  while (std::getline(maps, line)) {
    std::istringstream fields(line);
    std::string range, perms;
    fields >> range >> perms;
    if (perms.size() < 3 || perms[2] != 'x' || line.find("[vsyscall]") != std::string::npos) continue;
    const std::size_t dash = range.find('-');
    const std::uintptr_t from = std::stoull(range.substr(0, dash), nullptr, 16);
    const std::uintptr_t to = std::stoull(range.substr(dash + 1), nullptr, 16);
    for (std::uintptr_t p = from; p < to; p += static_cast<std::uintptr_t>(page))
      benchmark::DoNotOptimize(*reinterpret_cast<const volatile char*>(p));
  }
}

// In the child: the starting point is taken when made (after the side's
// file is open and the case set up), Finish writes the peak growth.
class MemoryProbe {
 public:
  MemoryProbe() {
    PrefaultCode();
    ResetPeakMemory();
    m_baselineKb = ResidentKb("VmRSS");
  }
  void Finish() const {
    const std::int64_t grown = std::max<std::int64_t>(0, ResidentKb("VmHWM") - m_baselineKb);
    const char* out = std::getenv("ZELVANE_MEMORY_OUT");
    if (!out) throw std::runtime_error("memory probe: ZELVANE_MEMORY_OUT is not set");
    std::ofstream(out) << grown << "\n";
  }

 private:
  std::int64_t m_baselineKb = 0;
};

// In the parent: runs this benchmark binary for the case that `filter`
// selects with the side probed; that side's peak growth in MB. Throws with
// the child's last error lines when it reports nothing.
inline double ProbeMemoryMb(const std::string& filter, const std::string& side) {
  ScratchDir dir;
  const std::string out = dir.File("peak_kb");
  const std::string errors = dir.File("stderr");
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("ZELVANE_MEMORY_", 0) != 0) env.push_back(entry);
  }
  env.push_back("ZELVANE_MEMORY_PROBE=" + side);
  env.push_back("ZELVANE_MEMORY_OUT=" + out);
  std::vector<std::string> args = {"engine_bench", "--benchmark_filter=" + filter};
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("memory probe: cannot start the child");
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  std::ifstream result(out);
  std::int64_t kb = -1;
  if (result >> kb && kb >= 0) return static_cast<double>(kb) / 1024.0;
  std::ifstream err(errors);
  std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  if (text.size() > 400) text = text.substr(text.size() - 400);
  throw std::runtime_error("memory probe (" + side + ") reported nothing: " + text);
}

// engineMb / sqliteMb with both raised to floorMb first, so that a side
// near zero gives no ratio near infinity.
inline double MemoryRatio(double engineMb, double sqliteMb, double floorMb = 1.0) {
  return std::max(engineMb, floorMb) / std::max(sqliteMb, floorMb);
}

}  // namespace bench
