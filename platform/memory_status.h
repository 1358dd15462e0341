// platform/memory_status.h
// Free physical memory, as the engine sizes its caches and temporary storage by
// it: MemAvailable of /proc/meminfo, capped by what the process's cgroup may
// still use (memory.max less memory.current, cgroup v2). A reading is kept for
// kAvailableMemoryMaxAge, as callers ask many times a second. Tests pin the
// answer with SetAvailablePhysicalMemoryOverride.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace platform {

inline constexpr std::chrono::milliseconds kAvailableMemoryMaxAge{1000};

// Bytes of physical memory available, as read at most kAvailableMemoryMaxAge
// ago. Never fails: when nothing can be read it answers 256 MiB, a modest
// figure that keeps callers working. Thread-safe.
std::uint64_t AvailablePhysicalMemory();

// Replaces the answer of AvailablePhysicalMemory for the whole process; nullopt
// restores the real reading. Meant for tests.
void SetAvailablePhysicalMemoryOverride(std::optional<std::uint64_t> bytes);

}  // namespace platform
