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

// Lead times on the local wall clock. Whole days count by the calendar (a
// reminder a day ahead keeps its time of day); the rest is real time, so an
// hour the clocks skip or repeat in between counts as it passes (an hour
// after 01:30 on the night the clocks go forward is 03:30, not 02:30).
// A moment in the repeated hour is read as its first pass; one in the hour
// the clocks skip, and a zone-free reading (no local zone known), fall back
// to plain arithmetic on the date-time number.
//
// WallAfterMinutes: the wall-clock time `minutes` after `moment` (before it
//  when negative).
// ClockAfterMinutes: `minutes` from now, counted the same way. Where that crosses the
//  repeated hour backwards (its wall time would lie before now's, which the
//  date-time number cannot tell from the past) it is the plain sum instead.
double WallAfterMinutes(double moment, long long minutes);
double ClockAfterMinutes(long long minutes);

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
