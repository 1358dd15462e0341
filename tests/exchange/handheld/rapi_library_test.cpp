/*
 * Checks the conversions between day serials and the handheld's two time forms, whole minutes
 * since 1601 and file times, with the word swap and the two volume fillers beside them.
 */
#include "exchange/handheld/rapi_library.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include "data/shared/date_serial.h"

namespace zelvane {
namespace {

double At(int y, int mo, int d, int h, int mi, int s) {
  return DateTimeToSerial(QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC));
}

TEST(CEMinutes, CountsWholeMinutesSince1601AndDropsSeconds) {
  // One day and 90 minutes into 1601 make 1440 + 90 = 1530; the 59 seconds are cut off, not
  // rounded up.
  EXPECT_EQ(DateTimeToCEMinutes(At(1601, 1, 2, 1, 30, 59)), 1530);
  EXPECT_EQ(DateTimeToCEMinutes(At(1601, 1, 1, 0, 0, 0)), 0);
  EXPECT_EQ(SerialToDateTime(CEMinutesToDateTime(1530)), QDateTime(QDate(1601, 1, 2), QTime(1, 30), Qt::UTC));
}

TEST(CEMinutes, RoundTripsDatesOfThisCentury) {
  for (const double when : {At(2026, 3, 29, 2, 30, 0), At(2000, 2, 29, 23, 59, 0), At(1999, 12, 31, 0, 1, 0)}) {
    EXPECT_DOUBLE_EQ(CEMinutesToDateTime(DateTimeToCEMinutes(when)), when);
  }
}

TEST(CEMinutes, SwapWordsExchangesTheHalves) {
  EXPECT_EQ(SwapWords(0x00010002u), 0x00020001u);
  EXPECT_EQ(SwapWords(0xFFFF0000u), 0x0000FFFFu);
}

TEST(CEMinutes, VolumesAreAllOnesOrAllZeros) {
  CEGUID volume{};
  SetInvalidVolume(volume);
  for (std::uint32_t word : volume.Data) EXPECT_EQ(word, 0xFFFFFFFFu);
  SetSystemVolume(volume);
  for (std::uint32_t word : volume.Data) EXPECT_EQ(word, 0u);
}

TEST(CEFileTime, KeepsMillisecondsThroughLocalTime) {
  const double when = DateTimeToSerial(QDateTime(QDate(2026, 7, 1), QTime(14, 5, 6, 789)));
  EXPECT_NEAR(FileTimeToDateTime(DateTimeToFileTime(when)), when, 1e-9);
  // Serial 0 is a day in 1899, which a plain conversion would turn into a large number, so zero
  // has to be carried over as zero both ways.
  EXPECT_EQ(DateTimeToFileTime(0), 0u);
  EXPECT_EQ(FileTimeToDateTime(0), 0);
}

}  // namespace
}  // namespace zelvane
