#include "data/dm/item_times.h"

#include <cmath>

namespace zelvane {

namespace {
constexpr double kMinutesPerDay = 1440;
}  // namespace

TItemTimes CalcItemTimes(bool wholeDay, double beginDate, double time, int durationMinutes, bool wholeDayEnd) {
  TItemTimes times;
  times.Begin = wholeDay ? beginDate : beginDate + time;
  times.End = times.Begin + durationMinutes / kMinutesPerDay;
  // The day part of a date-time number is its whole part only for days after
  // 1899-12-30; the organiser's items all lie after it.
  if (wholeDay && wholeDayEnd) times.End = std::floor(times.End) + 1 - 1 / kMinutesPerDay;
  return times;
}

}  // namespace zelvane
