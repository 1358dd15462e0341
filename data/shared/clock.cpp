#include "data/shared/clock.h"

#include <QDateTime>
#include <cmath>

#include "data/shared/date_serial.h"
#include "platform/date_time.h"

namespace zelvane {

namespace {

struct TClockOverride {
  bool fixed = false;
  double now = 0;
  bool hasInstant = false;  // `instant` is the real now, not derived from `now`
  long long instant = 0;
};

TClockOverride& Override() {
  static TClockOverride value;
  return value;
}

constexpr double kMinutesPerDay = 1440;
constexpr long long kMsPerHour = 3600LL * 1000;

bool SameWall(const QDateTime& a, const QDateTime& b) { return a.date() == b.date() && a.time() == b.time(); }

// The local time of a wall-clock date-time number, at its first pass in the
// repeated hour (its second with `secondPass`); invalid in the hour the
// clocks skip.
QDateTime LocalOf(double moment, bool secondPass = false) {
  const QDateTime wall = SerialToDateTime(moment);
  if (!wall.isValid()) return {};
  QDateTime local(wall.date(), wall.time(), Qt::LocalTime);
  if (!local.isValid() || !SameWall(local, wall)) return {};
  const QDateTime hourBefore = local.addSecs(-3600);
  const QDateTime hourAfter = local.addSecs(3600);
  if (secondPass) return SameWall(hourAfter, wall) ? hourAfter : local;
  return SameWall(hourBefore, wall) ? hourBefore : local;
}

QDateTime LocalAt(long long instant) { return QDateTime::fromMSecsSinceEpoch(instant).toLocalTime(); }

// The instant's wall time came an hour earlier too: it is the second pass.
bool InSecondPass(long long instant) { return SameWall(LocalAt(instant - kMsPerHour), LocalAt(instant)); }

// The first instant in (low, high] at which `reached` holds, for a
// condition that holds from some instant on (low: not yet, high: already).
template <typename Reached>
long long FirstInstantWhere(long long low, long long high, const Reached& reached) {
  while (high - low > 1) {
    const long long middle = low + (high - low) / 2;
    if (reached(middle)) {
      high = middle;
    } else {
      low = middle;
    }
  }
  return high;
}

bool ZoneFree() { return LocalAt(0).offsetFromUtc() == 0 && LocalAt(15552000000LL).offsetFromUtc() == 0; }

long long PlainInstant(double moment) {
  return std::llround((moment - DateTimeToSerial(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC))) * 86400000.0);
}

}  // namespace

double WallAfterMinutes(double moment, long long minutes) {
  const long long wholeDays = minutes / 1440;
  const long long rest = minutes - wholeDays * 1440;
  const double day = moment + static_cast<double>(wholeDays);
  if (rest == 0) return day;
  const QDateTime local = LocalOf(day);
  if (!local.isValid()) return day + static_cast<double>(rest) / kMinutesPerDay;
  return DateTimeToSerial(local.addSecs(rest * 60));
}

TWallMoment ClockAfterMinutes(long long minutes) {
  const double now = ClockNow();
  const long long wholeDays = minutes / 1440;
  const long long rest = minutes - wholeDays * 1440;
  // Whole days keep the time of day: they count from now's wall time.
  const QDateTime start = LocalAt(ClockNowInstant());
  const QDateTime days = wholeDays == 0 ? start : LocalOf(DateTimeToSerial(start) + static_cast<double>(wholeDays));
  if (!days.isValid()) return {now + static_cast<double>(minutes) / kMinutesPerDay, false};
  const long long instant = days.toMSecsSinceEpoch() + rest * 60000;
  return {DateTimeToSerial(LocalAt(instant)), InSecondPass(instant)};
}

long long WallInstant(double moment, bool secondPass) {
  const QDateTime local = LocalOf(moment, secondPass);
  if (local.isValid()) return local.toMSecsSinceEpoch();
  if (ZoneFree()) return PlainInstant(moment);
  // In the hour the clocks skip: the first instant whose wall time is as late
  // (the jump). Three hours before, the wall clock still runs as usual.
  const QDateTime before = LocalOf(moment - 3.0 / 24);
  if (!before.isValid()) return PlainInstant(moment);
  const long long low = before.toMSecsSinceEpoch();
  return FirstInstantWhere(low, low + 3 * kMsPerHour,
                           [moment](long long instant) { return DateTimeToSerial(LocalAt(instant)) >= moment; });
}

long long ClockNowInstant() {
  const TClockOverride& o = Override();
  if (!o.fixed) return QDateTime::currentMSecsSinceEpoch();
  return o.hasInstant ? o.instant : WallInstant(o.now);
}

double ClockPassedWall() {
  const long long instant = ClockNowInstant();
  const double now = ClockNow();
  if (!InSecondPass(instant)) return now;
  // The clocks went back at the first instant of the current offset within
  // the last hour; the first pass ran up to that wall time plus the step.
  const int offset = LocalAt(instant).offsetFromUtc();
  // An hour ago the earlier offset still held.
  const long long changed = FirstInstantWhere(instant - kMsPerHour, instant, [offset](long long at) {
    return LocalAt(at).offsetFromUtc() == offset;
  });
  const int step = LocalAt(changed - 1).offsetFromUtc() - offset;
  return DateTimeToSerial(LocalAt(changed)) + static_cast<double>(step) / 86400.0;
}

double ClockNow() {
  const TClockOverride& o = Override();
  return o.fixed ? o.now : platform::Now();
}

double ClockToday() {
  return std::trunc(ClockNow());
}

TScopedClock::TScopedClock(double fixedNow)
    : m_hadFixed(Override().fixed),
      m_previous(Override().now),
      m_hadInstant(Override().hasInstant),
      m_previousInstant(Override().instant) {
  Set(fixedNow);
}

TScopedClock::~TScopedClock() {
  Override().fixed = m_hadFixed;
  Override().now = m_previous;
  Override().hasInstant = m_hadInstant;
  Override().instant = m_previousInstant;
}

void TScopedClock::Set(double fixedNow) {
  Override().fixed = true;
  Override().now = fixedNow;
  Override().hasInstant = false;
}

void TScopedClock::SetInstant(long long msSinceEpoch) {
  Override().fixed = true;
  Override().now = DateTimeToSerial(LocalAt(msSinceEpoch));
  Override().hasInstant = true;
  Override().instant = msSinceEpoch;
}

}  // namespace zelvane
