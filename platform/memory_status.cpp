#include "platform/memory_status.h"

#include "platform/cached_reading.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

namespace platform {
namespace {

constexpr std::uint64_t kFallbackBytes = 256ull << 20;
constexpr std::uint64_t kNoOverride = ~0ull;
std::atomic<std::uint64_t> g_override{kNoOverride};

std::optional<std::uint64_t> ReadMemAvailable() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  std::uint64_t kib = 0;
  std::string unit;
  while (in >> key >> kib) {
    std::getline(in, unit);
    if (key == "MemAvailable:") return kib * 1024;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> ReadNumberFile(const std::string& path) {
  std::ifstream in(path);
  std::string text;
  if (!(in >> text) || text == "max") return std::nullopt;
  try {
    return std::stoull(text);
  } catch (...) {
    return std::nullopt;
  }
}

// The room left under the cgroup v2 limit of this process, when it has one.
std::optional<std::uint64_t> ReadCgroupRoom() {
  std::ifstream in("/proc/self/cgroup");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("0::", 0) != 0) continue;
    const std::string dir = "/sys/fs/cgroup" + line.substr(3);
    const auto limit = ReadNumberFile(dir + "/memory.max");
    if (!limit) return std::nullopt;
    const auto used = ReadNumberFile(dir + "/memory.current").value_or(0);
    return used >= *limit ? 0 : *limit - used;
  }
  return std::nullopt;
}

std::uint64_t ReadAvailablePhysicalMemory() {
  std::uint64_t available = ReadMemAvailable().value_or(kFallbackBytes);
  if (const auto room = ReadCgroupRoom(); room && *room < available) available = *room;
  return available;
}

// Page managers are made per statement and each asks: reading the files every
// time costs more than a small statement itself, and the figure only sizes
// caches, so a reading a moment old serves as well. Never destroyed, as static
// destructors of other units may still size caches.
TCachedReading<std::uint64_t>& CachedAvailablePhysicalMemory() {
  static auto* reading = new TCachedReading<std::uint64_t>(&ReadAvailablePhysicalMemory, kAvailableMemoryMaxAge);
  return *reading;
}

}  // namespace

std::uint64_t AvailablePhysicalMemory() {
  const std::uint64_t pinned = g_override.load(std::memory_order_relaxed);
  if (pinned != kNoOverride) return pinned;
  return CachedAvailablePhysicalMemory().Get();
}

void SetAvailablePhysicalMemoryOverride(std::optional<std::uint64_t> bytes) {
  g_override.store(bytes.value_or(kNoOverride), std::memory_order_relaxed);
  // Back to the real figure: a fresh reading, not one from before the pin.
  if (!bytes) CachedAvailablePhysicalMemory().Invalidate();
}

}  // namespace platform
