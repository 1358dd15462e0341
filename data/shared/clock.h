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
// ClockAfterMinutes: `minutes` from now, counted the same way, as a wall
//  time and whether it is the second pass of a repeated hour (15 minutes
//  after 02:50 on the night the clocks go back is the second 02:05, which
//  the date-time number alone would read as an hour earlier).
struct TWallMoment {
  double wall = 0;
  bool secondPass = false;
};
double WallAfterMinutes(double moment, long long minutes);
TWallMoment ClockAfterMinutes(long long minutes);

// Real instants, in milliseconds since 1970 UTC, for deciding what is due.
// WallInstant: when the local wall clock shows `moment`: in the repeated
//  hour its first pass (its second with `secondPass`), in the hour the clocks
//  skip the moment they jump past it; a zone-free reading counts the number
//  as UTC.
// ClockNowInstant: now (the instant a test set, or the wall time it set at
//  its first pass).
// ClockPassedWall: the latest wall-clock time already gone by: now, but
//  during the second pass of a repeated hour the hour's end, since every
//  wall time of that hour came at its first pass (a reminder of the day at
//  02:30 is past at the second 02:10, not due again).
long long WallInstant(double moment, bool secondPass = false);
long long ClockNowInstant();
double ClockPassedWall();

// Sets ClockNow() to a fixed moment for its lifetime; the previous clock comes
// back when it ends. Nests.
class TScopedClock {
 public:
  explicit TScopedClock(double fixedNow);
  ~TScopedClock();
  TScopedClock(const TScopedClock&) = delete;
  TScopedClock& operator=(const TScopedClock&) = delete;

  void Set(double fixedNow);
  // Now is this instant, its wall time read in the local zone (the second
  // pass of a repeated hour included).
  void SetInstant(long long msSinceEpoch);

 private:
  bool m_hadFixed;
  double m_previous;
  bool m_hadInstant;
  long long m_previousInstant;
};

}  // namespace zelvane
