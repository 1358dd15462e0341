// engine/storage/base/time_stamp.cpp
#include "engine/storage/base/time_stamp.h"

#include <cmath>

#include "engine/storage/base/byte_codec.h"
#include "platform/exception.h"
#include "platform/round_half_even.h"

namespace vsx {
namespace {

constexpr double kMsPerDay = platform::kMSecsPerDay;

double CheckedTrunc(platform::TDateTime value) {
  // Beyond this no day number fits in 32 bits.
  if (!std::isfinite(value) || std::fabs(value) > 2.0e9)
    throw platform::EConvertError("Invalid date-time value");
  return std::trunc(value);
}

// Milliseconds of the signed fraction, which may reach a whole day by rounding.
std::int32_t FractionMilliseconds(platform::TDateTime value, double whole) noexcept {
  return static_cast<std::int32_t>(platform::RoundHalfEven((value - whole) * kMsPerDay));
}

}  // namespace

void StoreTimeStamp(std::byte* at, const TVSXTimeStamp& stamp) noexcept {
  codec::StoreI32LE(at, stamp.Date);
  codec::StoreI32LE(at + 4, stamp.Time);
}

TVSXTimeStamp LoadTimeStamp(const std::byte* at) noexcept {
  return {codec::LoadI32LE(at), codec::LoadI32LE(at + 4)};
}

platform::TDateTime DayNumberToDateTime(std::int32_t day) noexcept {
  return static_cast<double>(day) - kDayNumberOfDateZero;
}

std::int32_t DateTimeToDayNumber(platform::TDateTime value) {
  return static_cast<std::int32_t>(CheckedTrunc(value) + kDayNumberOfDateZero);
}

platform::TDateTime MillisecondsToTime(std::int32_t milliseconds) noexcept {
  const double days = milliseconds / kMsPerDay;
  return days - std::trunc(days);
}

std::int32_t TimeToMilliseconds(platform::TDateTime value) {
  const std::int32_t ms = FractionMilliseconds(value, CheckedTrunc(value));
  // Half a millisecond before midnight is the next midnight.
  return (ms == platform::kMSecsPerDay || ms == -platform::kMSecsPerDay) ? 0 : ms;
}

platform::TDateTime VSXTimeStampToDateTime(const TVSXTimeStamp& stamp) noexcept {
  return DayNumberToDateTime(stamp.Date) + MillisecondsToTime(stamp.Time);
}

TVSXTimeStamp DateTimeToVSXTimeStamp(platform::TDateTime value) {
  const double whole = CheckedTrunc(value);
  auto day = static_cast<std::int64_t>(whole) + kDayNumberOfDateZero;
  std::int32_t ms = FractionMilliseconds(value, whole);
  if (ms == platform::kMSecsPerDay) {
    ++day;
    ms = 0;
  } else if (ms == -platform::kMSecsPerDay) {
    --day;
    ms = 0;
  }
  return {static_cast<std::int32_t>(day), ms};
}

}  // namespace vsx
