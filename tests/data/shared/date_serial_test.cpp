#include "data/shared/date_serial.h"

#include <gtest/gtest.h>

#include "tests/data/scoped_time_zone.h"

namespace zelvane {
namespace {

TEST(DateSerialTest, DayNumbers) {
  EXPECT_EQ(DateTimeToSerial(QDateTime(QDate(2024, 3, 15), QTime(12, 0))), 45366.5);
  EXPECT_EQ(SerialToDateTime(45366.5), QDateTime(QDate(2024, 3, 15), QTime(12, 0), Qt::UTC));
  EXPECT_EQ(SerialToDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0), Qt::UTC));
  EXPECT_EQ(DateTimeToSerial(SerialToDateTime(-1.25)), -1.25);
  EXPECT_FALSE(SerialToDateTime(1e300).isValid());
}

// The day number has no zone: 02:30 on the day the clocks go forward, and
// either 02:30 of the night they go back, are kept as they are.
TEST(DateSerialTest, SummerTimeChangesDoNotTouchTheNumber) {
  const ScopedTimeZone zone("Europe/Berlin");
  const QDateTime skipped(QDate(2024, 3, 31), QTime(2, 30));  // local: Qt calls it invalid
  const double serial = DateTimeToSerial(skipped);
  EXPECT_EQ(serial, 45382.0 + 2.5 / 24);
  const QDateTime back = SerialToDateTime(serial);
  EXPECT_TRUE(back.isValid());
  EXPECT_EQ(back.time(), QTime(2, 30));
  EXPECT_EQ(DateTimeToSerial(SerialToDateTime(45592.0 + 2.5 / 24)), 45592.0 + 2.5 / 24);  // 2024-10-27
}

}  // namespace
}  // namespace zelvane
