#include "data/shared/clock.h"

#include <cmath>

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

}  // namespace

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
