// engine/storage/base/time_stamp.h
// The engine's stored date and time forms and their conversion to the
// platform's TDateTime (days since 1899-12-30 plus the fraction of a day).
//
//   DATE      signed 32-bit day number, day 1 = 0001-01-01 (proleptic
//             Gregorian), so TDateTime 0.0 is day 693594
//   TIME      signed 32-bit milliseconds since midnight
//   DATETIME  TVSXTimeStamp, 8 bytes little-endian:
//               offset 0  size 4  Date  (day number)
//               offset 4  size 4  Time  (milliseconds)
// A value before 1899-12-30 with a time part gets a negative Time (the
// fraction keeps its sign), so both directions stay inverse to each other.
// Times are rounded to whole milliseconds, ties to even
// (platform/round_half_even.h); a time that rounds to a full day carries into
// the Date (TimeToMilliseconds alone gives 0).
// Errors: a TDateTime that is not finite or whose day number does not fit in
// 32 bits raises platform::EConvertError.
// Threads: pure functions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/date_time.h"

namespace vsx {

struct TVSXTimeStamp {
  std::int32_t Date;
  std::int32_t Time;
  friend bool operator==(const TVSXTimeStamp&, const TVSXTimeStamp&) = default;
};

inline constexpr std::size_t kTimeStampSize = 8;
// At a value buffer the caller has bounded to kTimeStampSize bytes or more.
void StoreTimeStamp(std::byte* at, const TVSXTimeStamp& stamp) noexcept;
TVSXTimeStamp LoadTimeStamp(const std::byte* at) noexcept;

inline constexpr std::int32_t kDayNumberOfDateZero = platform::kDateDelta;

platform::TDateTime DayNumberToDateTime(std::int32_t day) noexcept;
std::int32_t DateTimeToDayNumber(platform::TDateTime value);
platform::TDateTime MillisecondsToTime(std::int32_t milliseconds) noexcept;
std::int32_t TimeToMilliseconds(platform::TDateTime value);
platform::TDateTime VSXTimeStampToDateTime(const TVSXTimeStamp& stamp) noexcept;
TVSXTimeStamp DateTimeToVSXTimeStamp(platform::TDateTime value);

}  // namespace vsx
