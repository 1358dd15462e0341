/*
 * Computes start moments for dropped tasks.
 */
#include "data/schedule/schedule_drop.h"

#include <cmath>

namespace zelvane {

namespace {
constexpr double kSlack = 0.001;
}  // namespace

double NextDropMoment(double previousStart, double placedLength, double dayBegin, double dayEnd) {
  const double next = previousStart + placedLength;
  const double timeOfDay = next - std::floor(next);
  // From 10.5 with length 0.25 and dayEnd 0.75, next is 10.75; 0.75 + 0.25 passes the end, so the
  // result is 11 + dayBegin.
  if (timeOfDay + placedLength > dayEnd + kSlack || timeOfDay < dayBegin - kSlack)
    return std::floor(previousStart) + 1 + dayBegin;
  return next;
}

double CalendarDropMoment(double day, int workBeginHalfHours) {
  return std::floor(day) + workBeginHalfHours / 48.0;
}

}  // namespace zelvane
