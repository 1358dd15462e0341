// platform/date_time.h
// TDateTime: the class library's date-time value, whole days since
// 1899-12-30 plus the fraction of the day, and its encoding routines.
//
// Dates run over the proleptic Gregorian calendar, years 1-9999. A negative
// value's integer part counts days before 1899-12-30 and its fraction, taken
// without sign, is the time of day (the class library's rule: -1.25 is
// 1899-12-29 06:00).
// Errors: the Encode routines raise EConvertError ("Invalid argument to date
// encode" / "Invalid argument to time encode") for a date or time that does
// not exist; the Try forms return false instead.
// Threads: pure functions.
#pragma once

#include <cstdint>

namespace platform {

using TDateTime = double;

// Days from 0001-01-01 (day 1) to 1899-12-30.
inline constexpr int kDateDelta = 693594;
inline constexpr std::int32_t kMSecsPerDay = 86400000;

bool IsLeapYear(int year) noexcept;
int DaysInMonth(int year, int month) noexcept;  // 0 for a month outside 1-12

bool TryEncodeDate(int year, int month, int day, TDateTime& value) noexcept;
TDateTime EncodeDate(int year, int month, int day);
bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& value) noexcept;
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);

// A date plus a time of day, by the class library's rule for dates before
// 1899-12-30 (the time is subtracted, so its fraction still reads forward).
TDateTime ComposeDateTime(TDateTime date, TDateTime time) noexcept;

struct DateParts {
  int year, month, day;
};
struct TimeParts {
  int hour, minute, second, millisecond;
};

// Day 1 = 0001-01-01. False when the day lies outside years 1-9999.
bool TryDayCountToDate(std::int64_t dayCount, DateParts& parts) noexcept;
std::int64_t DateToDayCount(int year, int month, int day) noexcept;

// Date and time of a value together: a time that rounds up to midnight moves
// the date on by a day. Raises EConvertError outside years 1-9999.
void DecodeDateTime(TDateTime value, DateParts& date, TimeParts& time);
DateParts DecodeDate(TDateTime value);
TimeParts DecodeTime(TDateTime value);

// 1 = Sunday ... 7 = Saturday, as in the class library.
int DayOfWeek(TDateTime value);

// The current local date and time, to the millisecond (the class library's
// Now).
TDateTime Now();

}  // namespace platform
