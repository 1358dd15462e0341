// engine/storage/file/try_repeatedly.h
// TryRepeatedly: the engine's wait for a byte-range lock. Up to count times,
// call attempt(); true at the first success; after every failed attempt, the
// last one included, sleep sleepMs milliseconds; false when all failed.
// Byte-range locks never block, so this is the only waiting the engine does
// for them. The sleep can be replaced (tests).
// Threads: runs in the caller's thread; holds nothing while sleeping.
#pragma once

#include <chrono>
#include <thread>

namespace vsx {

using TVSXSleepProc = void (*)(int milliseconds);

inline void SleepMilliseconds(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

template <class Attempt>
bool TryRepeatedly(int count, int sleepMs, Attempt&& attempt, TVSXSleepProc sleep = SleepMilliseconds) {
  for (int i = 0; i < count; ++i) {
    if (attempt()) return true;
    sleep(sleepMs);
  }
  return false;
}

}  // namespace vsx
