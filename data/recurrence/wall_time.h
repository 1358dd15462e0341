// data/recurrence/wall_time.h
// Wall-clock date-times as one integer: milliseconds from the start of Julian
// day 0, on the proleptic Gregorian calendar, with no time zone and no daylight
// saving. The recurrence expansion works on these so that adding days, hours
// or months never meets a clock change, and comparisons are plain integers.
//
// Contract
//  * FromQDateTime reads a QDateTime's own date and time of day, whatever its
//    time spec, and also when Qt calls it invalid only because that local
//    time falls in the hour the clocks skip; a QDateTime without a valid date
//    and time gives kNoTime.
//  * ToQDateTime builds a Qt::UTC QDateTime with the same date and time of
//    day. Qt::UTC stands here for "no zone": such a value never shifts with,
//    and is never made invalid by, the process's time zone and its summer
//    time. kNoTime and values outside kMinTime..kMaxTime give an invalid
//    QDateTime.
//  * kMinTime..kMaxTime span the years 1 to 9999, the range the rule text can
//    write; the expansion treats anything outside as the end of the series.
// Threads: pure functions.
#pragma once

#include <QDate>
#include <QDateTime>
#include <cstdint>
#include <limits>

namespace zelvane::wall {

using Ms = std::int64_t;

inline constexpr Ms kMsPerSecond = 1000;
inline constexpr Ms kMsPerHour = 3600 * kMsPerSecond;
inline constexpr Ms kMsPerDay = 24 * kMsPerHour;
inline constexpr Ms kNoTime = std::numeric_limits<Ms>::min();

// Julian days of 0001-01-01 and 9999-12-31.
inline constexpr Ms kMinJulianDay = 1721426;
inline constexpr Ms kMaxJulianDay = 5373484;
inline constexpr Ms kMinTime = kMinJulianDay * kMsPerDay;
inline constexpr Ms kMaxTime = (kMaxJulianDay + 1) * kMsPerDay - 1;

inline bool InRange(Ms t) {
  return t >= kMinTime && t <= kMaxTime;
}

inline Ms DayStart(Ms t) {
  return t - ((t % kMsPerDay) + kMsPerDay) % kMsPerDay;
}
inline Ms TimeOfDay(Ms t) {
  return t - DayStart(t);
}
inline QDate DateOf(Ms t) {
  return QDate::fromJulianDay(DayStart(t) / kMsPerDay);
}
inline Ms FromDate(const QDate& d) {
  return static_cast<Ms>(d.toJulianDay()) * kMsPerDay;
}

// 1 Sunday .. 7 Saturday.
inline int WeekdayOf(Ms t) {
  return DateOf(t).dayOfWeek() % 7 + 1;
}

inline Ms FromQDateTime(const QDateTime& value) {
  if (!value.date().isValid() || !value.time().isValid()) return kNoTime;
  return FromDate(value.date()) + value.time().msecsSinceStartOfDay();
}

inline bool HasTime(const QDateTime& value) {
  return FromQDateTime(value) != kNoTime;
}

inline QDateTime ToQDateTime(Ms t) {
  if (t == kNoTime || !InRange(t)) return {};
  return QDateTime(DateOf(t), QTime::fromMSecsSinceStartOfDay(static_cast<int>(TimeOfDay(t))), Qt::UTC);
}

// Adds calendar months, keeping the time of day and clamping the day to the
// target month's length; kNoTime when the result leaves the supported years.
inline Ms AddMonths(Ms t, std::int64_t months) {
  if (months > 120000 || months < -120000) return kNoTime;
  const QDate moved = DateOf(t).addMonths(static_cast<int>(months));
  if (!moved.isValid()) return kNoTime;
  const Ms result = FromDate(moved) + TimeOfDay(t);
  return InRange(result) ? result : kNoTime;
}

}  // namespace zelvane::wall
