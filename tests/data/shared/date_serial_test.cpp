#include "data/shared/date_serial.h"

#include <gtest/gtest.h>

namespace zelvane {
namespace {

TEST(DateSerialTest, DayNumbers) {
  EXPECT_EQ(DateTimeToSerial(QDateTime(QDate(2024, 3, 15), QTime(12, 0))), 45366.5);
  EXPECT_EQ(SerialToDateTime(45366.5), QDateTime(QDate(2024, 3, 15), QTime(12, 0)));
  EXPECT_EQ(SerialToDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
  EXPECT_EQ(DateTimeToSerial(SerialToDateTime(-1.25)), -1.25);
  EXPECT_FALSE(SerialToDateTime(1e300).isValid());
}

}  // namespace
}  // namespace zelvane
