// tests/data/scoped_time_zone.h
// ScopedTimeZone: runs a test's body with the process's local time zone set
// to a named zone (through TZ, which Qt's local time follows), and puts the
// previous TZ back when it goes out of scope. Tests run one at a time in a
// process, so nothing else sees the change.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) m_saved = old;
    Set(zone);
  }
  ~ScopedTimeZone() { Set(m_saved ? m_saved->c_str() : nullptr); }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  static void Set(const char* zone) {
    if (zone) {
      setenv("TZ", zone, 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

  std::optional<std::string> m_saved;
};
