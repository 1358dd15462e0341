// platform/cached_reading.h
// TCachedReading: a figure that is costly to read (a file of the system, a
// system call) kept for a short while, so callers that ask many times a second
// pay for one reading per interval.
//
// Contract
//  * Get() answers the last reading while it is younger than MaxAge, else reads
//    again (the reader is called with the lock held, so at most one thread
//    reads at a time and the others wait for its answer).
//  * Invalidate() makes the next Get() read again.
//  * The clock is a parameter so tests can move time; it defaults to the
//    steady clock.
// Threads: safe; a mutex guards the reading and its time.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace platform {

template <typename T>
class TCachedReading {
 public:
  using Clock = std::chrono::steady_clock;
  using Reader = std::function<T()>;
  using Now = std::function<Clock::time_point()>;

  TCachedReading(Reader reader, Clock::duration maxAge, Now now = &Clock::now)
      : m_reader(std::move(reader)), m_maxAge(maxAge), m_now(std::move(now)) {}

  T Get() {
    const std::lock_guard lock(m_mutex);
    const Clock::time_point now = m_now();
    if (!m_value || now - m_readAt >= m_maxAge || now < m_readAt) {
      m_value = m_reader();
      m_readAt = now;
    }
    return *m_value;
  }

  void Invalidate() {
    const std::lock_guard lock(m_mutex);
    m_value.reset();
  }

 private:
  std::mutex m_mutex;
  Reader m_reader;
  Clock::duration m_maxAge;
  Now m_now;
  std::optional<T> m_value;
  Clock::time_point m_readAt{};
};

}  // namespace platform
