/*
 * Checks the texts shown for dates and times, and the first and last days of weeks and months.
 * Each call gets its reference date as an argument, so results do not depend on the day the tests
 * run. Formats and settings are process-wide state: the caption fixture installs English formats
 * and puts the system ones back, and the settings test installs its own store and removes it.
 */
#include "data/shared/date_captions.h"

#include <gtest/gtest.h>

#include <ostream>

#include "data/settings/program_settings.h"
#include "data/shared/user_formats.h"
#include "tests/data/shared/english_formats.h"

namespace zelvane {
namespace {

class DateCaptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUserFormats(test::EnglishFormats());
  }
  void TearDown() override { SetUserFormats(SystemUserFormats()); }
  const QDate today{2024, 3, 13};
};

TEST_F(DateCaptionTest, Captions) {
  EXPECT_EQ(FormatDateCaption(today.addDays(1), true, false, today), "Tomorrow");
  // The relative word wins even when the short form is asked for as well.
  EXPECT_EQ(FormatDateCaption(today, true, true, today), "Today");
  EXPECT_EQ(FormatDateCaption(today.addDays(-1), true, false, today), "Yesterday");
  EXPECT_EQ(FormatDateCaption(today.addDays(1), false, true, today), "Thu 14/03");
  // Two days ahead has no word of its own, so the caption falls back to the weekday and full date.
  EXPECT_EQ(FormatDateCaption(today.addDays(2), true, false, today), "Friday, 15/03/2024");
  EXPECT_EQ(FormatTimeText(QTime(9, 5)), "09:05");
}

// The year goes together with the separator next to it, whether it stands last or first, so no "/"
// or "-" is left dangling at either end.
TEST(CompactDateFormatTest, DropsYearAndOuterSeparators) {
  EXPECT_EQ(CompactDateFormat("dd/MM/yyyy"), "dd/MM");
  EXPECT_EQ(CompactDateFormat("yyyy-MM-dd"), "MM-dd");
  EXPECT_EQ(CompactDateFormat("d.M.yy"), "d.M");
}

// In startingDay 0 is Sunday, 1 Monday and 6 Saturday. Values outside 0..6 wrap by sevens, so 8
// and -6 both mean Monday.
struct WeekCase {
  int startingDay;
  QDate date;
  QDate first;
};

// GoogleTest finds this through the namespace of WeekCase, so it must stay beside the struct;
// without it a failing case is printed as raw bytes.
void PrintTo(const WeekCase& c, std::ostream* os) {
  *os << c.startingDay << " " << c.date.toString(Qt::ISODate).toStdString();
}

class WeekBoundsTest : public ::testing::TestWithParam<WeekCase> {};

TEST_P(WeekBoundsTest, FirstAndLast) {
  QDate first, last;
  GetWeekBoundsFrom(GetParam().startingDay, first, last, GetParam().date);
  EXPECT_EQ(first, GetParam().first);
  EXPECT_EQ(last, GetParam().first.addDays(6));
}

// 2024-03-17 is a Sunday.
INSTANTIATE_TEST_SUITE_P(Days, WeekBoundsTest,
                         ::testing::Values(WeekCase{1, QDate(2024, 3, 17), QDate(2024, 3, 11)},
                                           WeekCase{0, QDate(2024, 3, 17), QDate(2024, 3, 17)},
                                           WeekCase{0, QDate(2024, 3, 16), QDate(2024, 3, 10)},
                                           WeekCase{6, QDate(2024, 3, 15), QDate(2024, 3, 9)},
                                           WeekCase{6, QDate(2024, 3, 16), QDate(2024, 3, 16)},
                                           WeekCase{8, QDate(2024, 3, 17), QDate(2024, 3, 11)},
                                           WeekCase{-6, QDate(2024, 3, 17), QDate(2024, 3, 11)}));

TEST(WeekBoundsSettingTest, ReadsStartingDayOfWeekUnlessMondayStart) {
  TRegistryCenter store;
  SetSettings(&store);
  store.Values().SetValue("StartingDayOfWeek", 1);
  QDate first, last;
  GetWeekBounds(false, first, last, QDate(2024, 3, 17));
  EXPECT_EQ(first, QDate(2024, 3, 11));
  EXPECT_EQ(last, QDate(2024, 3, 17));
  // The new value takes effect without another SetSettings call, so the setting is read from the
  // store on each call.
  store.Values().SetValue("StartingDayOfWeek", 0);
  GetWeekBounds(false, first, last, QDate(2024, 3, 17));
  EXPECT_EQ(first, QDate(2024, 3, 17));
  // The Monday flag overrides the stored Sunday start.
  GetWeekBounds(true, first, last, QDate(2024, 3, 17));
  EXPECT_EQ(first, QDate(2024, 3, 11));
  // The store is a local object, so it has to be detached before it goes out of scope.
  SetSettings(nullptr);
}

TEST(MonthBoundsTest, FirstAndLastDay) {
  QDate first, last;
  GetMonthBounds(first, last, QDate(2024, 2, 10));
  EXPECT_EQ(first, QDate(2024, 2, 1));
  EXPECT_EQ(last, QDate(2024, 2, 29));
  EXPECT_EQ(YesNoText(true), "Yes");
  EXPECT_EQ(YesNoText(false), "No");
}

}  // namespace
}  // namespace zelvane
