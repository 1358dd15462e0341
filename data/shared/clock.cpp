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
};

TClockOverride& Override() {
  static TClockOverride value;
  return value;
}

constexpr double kMinutesPerDay = 1440;

// The local time of a wall-clock date-time number, at its first pass in the
// repeated hour; invalid in the hour the clocks skip.
QDateTime LocalOf(double moment) {
  const QDateTime wall = SerialToDateTime(moment);
  if (!wall.isValid()) return {};
  QDateTime local(wall.date(), wall.time(), Qt::LocalTime);
  if (!local.isValid() || local.date() != wall.date() || local.time() != wall.time()) return {};
  const QDateTime hourBefore = local.addSecs(-3600);
  if (hourBefore.date() == wall.date() && hourBefore.time() == wall.time()) return hourBefore;
  return local;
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

double ClockAfterMinutes(long long minutes) {
  const double now = ClockNow();
  const double plain = now + static_cast<double>(minutes) / kMinutesPerDay;
  const QDateTime local = Override().fixed ? LocalOf(now) : QDateTime::currentDateTime();
  if (!local.isValid()) return plain;
  const long long wholeDays = minutes / 1440;
  const double later = DateTimeToSerial(local.addDays(wholeDays).addSecs((minutes - wholeDays * 1440) * 60));
  return minutes >= 0 && later < now ? plain : later;
}

double ClockNow() {
  const TClockOverride& o = Override();
  return o.fixed ? o.now : platform::Now();
}

double ClockToday() {
  return std::trunc(ClockNow());
}

TScopedClock::TScopedClock(double fixedNow) : m_hadFixed(Override().fixed), m_previous(Override().now) {
  Set(fixedNow);
}

TScopedClock::~TScopedClock() {
  Override().fixed = m_hadFixed;
  Override().now = m_previous;
}

void TScopedClock::Set(double fixedNow) {
  Override().fixed = true;
  Override().now = fixedNow;
}

}  // namespace zelvane
