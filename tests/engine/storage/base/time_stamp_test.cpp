#include "engine/storage/base/time_stamp.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>

#include "platform/exception.h"

namespace vsx {
namespace {

TEST(TimeStampTest, DayNumbersCountFromYearOne) {
  EXPECT_EQ(DateTimeToDayNumber(0.0), 693594);
  EXPECT_EQ(DateTimeToDayNumber(platform::EncodeDate(1, 1, 1)), 1);
  EXPECT_EQ(DayNumberToDateTime(693594), 0.0);
  EXPECT_EQ(DateTimeToVSXTimeStamp(36526.5), (TVSXTimeStamp{730120, 43200000}));
  EXPECT_EQ(VSXTimeStampToDateTime({730120, 43200000}), 36526.5);
}

TEST(TimeStampTest, ValuesBeforeDateZeroKeepASignedTime) {
  EXPECT_EQ(DateTimeToVSXTimeStamp(-1.25), (TVSXTimeStamp{693593, -21600000}));
  EXPECT_EQ(VSXTimeStampToDateTime({693593, -21600000}), -1.25);
  EXPECT_EQ(TimeToMilliseconds(-1.25), -21600000);
}

TEST(TimeStampTest, ConversionsAreInverseOnWholeMilliseconds) {
  std::mt19937 rng(1108);
  for (int i = 0; i < 2000; ++i) {
    const TVSXTimeStamp stamp{static_cast<std::int32_t>(1 + rng() % 3652059),
                              static_cast<std::int32_t>(rng() % 86400000)};
    // Times of days before 1899-12-30 are stored negative.
    const TVSXTimeStamp expected{stamp.Date, stamp.Date < 693594 ? -stamp.Time : stamp.Time};
    const platform::TDateTime value = VSXTimeStampToDateTime(expected);
    ASSERT_EQ(DateTimeToVSXTimeStamp(value), expected) << "seed 1108, case " << i;
  }
}

// Within half a millisecond of midnight the time is the next day's 00:00:00.000.
TEST(TimeStampTest, RoundingToMidnightCarriesIntoTheNextDay) {
  const double justBefore = 36526.0 + (86400000.0 - 0.4) / 86400000.0;
  EXPECT_EQ(DateTimeToVSXTimeStamp(justBefore), (TVSXTimeStamp{730121, 0}));
  EXPECT_EQ(TimeToMilliseconds(justBefore), 0);
  const double negativeJustBefore = -1.0 - (86400000.0 - 0.4) / 86400000.0;
  EXPECT_EQ(DateTimeToVSXTimeStamp(negativeJustBefore), (TVSXTimeStamp{693592, 0}));
  EXPECT_EQ(TimeToMilliseconds(36526.0 + 86399999.4 / 86400000.0), 86399999);
}

TEST(TimeStampTest, StoredFormIsDateThenTimeLittleEndian) {
  std::array<std::byte, kTimeStampSize> bytes{};
  StoreTimeStamp(bytes.data(), {730120, -2});
  const std::array<std::byte, 8> expected = {std::byte{0x08}, std::byte{0x24}, std::byte{0x0B},
                                             std::byte{0x00}, std::byte{0xFE}, std::byte{0xFF},
                                             std::byte{0xFF}, std::byte{0xFF}};
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(LoadTimeStamp(bytes.data()), (TVSXTimeStamp{730120, -2}));
}

TEST(TimeStampTest, ValuesWithoutADayNumberAreConversionErrors) {
  for (double bad :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300}) {
    EXPECT_THROW(DateTimeToVSXTimeStamp(bad), platform::EConvertError) << bad;
    EXPECT_THROW(DateTimeToDayNumber(bad), platform::EConvertError) << bad;
  }
}

}  // namespace
}  // namespace vsx
