// platform/date_time.cpp
#include "platform/date_time.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "platform/exception.h"
#include "platform/round_half_even.h"

namespace platform {

bool IsLeapYear(int year) noexcept {
  return (year % 4 == 0) && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) noexcept {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

std::int64_t DateToDayCount(int year, int month, int day) noexcept {
  std::int64_t days = day;
  for (int m = 1; m < month; ++m) days += DaysInMonth(year, m);
  const std::int64_t y = year - 1;
  return days + y * 365 + y / 4 - y / 100 + y / 400;
}

bool TryDayCountToDate(std::int64_t dayCount, DateParts& parts) noexcept {
  // 3652059 is 9999-12-31.
  if (dayCount < 1 || dayCount > 3652059) return false;
  std::int64_t d = dayCount - 1;
  const std::int64_t q400 = d / 146097;
  d %= 146097;
  std::int64_t q100 = d / 36524;
  if (q100 == 4) q100 = 3;
  d -= q100 * 36524;
  const std::int64_t q4 = d / 1461;
  d %= 1461;
  std::int64_t q1 = d / 365;
  if (q1 == 4) q1 = 3;
  d -= q1 * 365;
  const int year = static_cast<int>(q400 * 400 + q100 * 100 + q4 * 4 + q1 + 1);
  int month = 1;
  while (d >= DaysInMonth(year, month)) d -= DaysInMonth(year, month++);
  parts = {year, month, static_cast<int>(d) + 1};
  return true;
}

bool TryEncodeDate(int year, int month, int day, TDateTime& value) noexcept {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
    return false;
  value = static_cast<TDateTime>(DateToDayCount(year, month, day) - kDateDelta);
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime value;
  if (!TryEncodeDate(year, month, day, value)) throw EConvertError("Invalid argument to date encode");
  return value;
}

bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& value) noexcept {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
      millisecond > 999)
    return false;
  value = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + millisecond) / kMSecsPerDay;
  return true;
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
  TDateTime value;
  if (!TryEncodeTime(hour, minute, second, millisecond, value))
    throw EConvertError("Invalid argument to time encode");
  return value;
}

TDateTime ComposeDateTime(TDateTime date, TDateTime time) noexcept {
  return date < 0 ? date - time : date + time;
}

void DecodeDateTime(TDateTime value, DateParts& date, TimeParts& time) {
  if (!std::isfinite(value) || std::fabs(value) > 3.0e6) throw EConvertError("Invalid date-time value");
  const double whole = std::trunc(value);
  auto ms = static_cast<std::int64_t>(RoundHalfEven(std::fabs(value - whole) * kMSecsPerDay));
  std::int64_t dayCount = static_cast<std::int64_t>(whole) + kDateDelta;
  if (ms >= kMSecsPerDay) {
    ms -= kMSecsPerDay;
    dayCount += 1;
  }
  if (!TryDayCountToDate(dayCount, date)) throw EConvertError("Invalid date-time value");
  time = {static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60),
          static_cast<int>(ms % 1000)};
}

DateParts DecodeDate(TDateTime value) {
  DateParts d;
  TimeParts t;
  DecodeDateTime(value, d, t);
  return d;
}

TimeParts DecodeTime(TDateTime value) {
  DateParts d;
  TimeParts t;
  DecodeDateTime(value, d, t);
  return t;
}

int DayOfWeek(TDateTime value) {
  const DateParts d = DecodeDate(value);
  // Day 1 (0001-01-01) was a Monday.
  const std::int64_t count = DateToDayCount(d.year, d.month, d.day);
  return static_cast<int>(count % 7) + 1;
}

TDateTime Now() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millisecond = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  TDateTime date = 0, time = 0;
  if (!TryEncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, date)) return 0;
  // A leap second reads as the last second of its minute.
  TryEncodeTime(local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec, millisecond < 0 ? 0 : millisecond,
                time);
  return ComposeDateTime(date, time);
}

}  // namespace platform
