// data/shared/clock.h
// The organiser's clock: now and today as class-library date-time numbers
// (days since 1899-12-30, the time of day as the fraction; see
// date_serial.h), read from the local wall clock.
//
// Tests set a fixed moment with TScopedClock, so that rules about "now"
// (new items start at the next whole hour, reminders in the past are
// cleared) can be checked at 09:15 or 23:30 on any day.
// Threads: user-interface thread only (the override is not guarded).
#pragma once

namespace zelvane {

double ClockNow();
// The whole day of ClockNow().
double ClockToday();

// Sets ClockNow() to a fixed moment for its lifetime; the previous clock comes
// back when it ends. Nests.
class TScopedClock {
 public:
  explicit TScopedClock(double fixedNow);
  ~TScopedClock();
  TScopedClock(const TScopedClock&) = delete;
  TScopedClock& operator=(const TScopedClock&) = delete;

  void Set(double fixedNow);

 private:
  bool m_hadFixed;
  double m_previous;
};

}  // namespace zelvane
