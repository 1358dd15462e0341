// What a lock request's age means to the instances that find it.
#include "data/dm/lock_request.h"

#include <gtest/gtest.h>

#include "data/dm/lock_timings.h"

namespace zelvane {
namespace {

constexpr double kSecond = 1.0 / 86400;

struct TAgeCase {
  const char* Reason;
  double SecondsAgo;  // negative: ahead of this clock
  TLockRequestAge Age;
  // Its requester still holds its mark on the file: live whatever the age.
  TLockRequestAge AgeWithRequesterPresent;
};

TEST(LockRequestTest, AgesOfARequest) {
  const TLockTimings timings;  // a requester waits 10 s, 5 s margin, 2 minutes' life
  const double now = 45000.5;
  const TAgeCase cases[] = {
      {"", 1, TLockRequestAge::None, TLockRequestAge::None},
      {"Backup", 0, TLockRequestAge::Live, TLockRequestAge::Live},
      {"Backup", 14.9, TLockRequestAge::Live, TLockRequestAge::Live},
      {"Backup", 15, TLockRequestAge::Abandoned, TLockRequestAge::Live},
      {"Backup", 119, TLockRequestAge::Abandoned, TLockRequestAge::Live},
      {"Backup", 120, TLockRequestAge::Stale, TLockRequestAge::Live},   // a repair of a large file
      {"Backup", 180, TLockRequestAge::Stale, TLockRequestAge::Live},
      {"Backup", -60, TLockRequestAge::Live, TLockRequestAge::Live},    // another machine's clock a minute ahead
      {"Backup", -121, TLockRequestAge::Stale, TLockRequestAge::Live},  // a time no request could have
  };
  for (const TAgeCase& c : cases) {
    TLockRequest request;
    request.Supported = true;
    request.Reason = QString::fromLatin1(c.Reason);
    request.Time = now - c.SecondsAgo * kSecond;
    EXPECT_EQ(ClassifyLockRequest(request, now, timings), c.Age) << c.Reason << " " << c.SecondsAgo;
    EXPECT_EQ(ClassifyLockRequest(request, now, timings, true), c.AgeWithRequesterPresent)
        << c.Reason << " " << c.SecondsAgo << " with its requester present";
  }
}

}  // namespace
}  // namespace zelvane
