// The schedule report: which items fall on which day, their order, their
// times, and the day headings.
#include "ui/dialogs/print/schedule_report.h"

#include <gtest/gtest.h>

#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/dialogs/print/print_test_support.h"

namespace zelvane {
namespace {

using itemtest::At;
using itemtest::Day;

// Flattens a day to its descriptions in stored order, so a single comparison checks both which
// items are present and how they are sorted.
QStringList Descriptions(const TScheduleDay& day) {
  QStringList names;
  for (const TAppointment* item : day.Items) names << item->Description;
  return names;
}

// The range covers three days, but 6 March has no items and gets no entry, so two days come back.
// Items are added out of time order to make the sorting visible.
TEST(ScheduleReport, ADaysItemsRunByTimeWithWholeDayItemsFirst) {
  TAppointmentList list;
  test::AddScheduled(list, 1, QStringLiteral("afternoon"), At(2024, 3, 5, 14), 60);
  // Its 10:00 start lies between the other two items, so sorting on the stored time alone would
  // put it second; the flag set below is what moves it to the front.
  TAppointment* allDay = test::AddScheduled(list, 2, QStringLiteral("all day"), At(2024, 3, 5, 10), 60);
  allDay->WholeDay = true;
  test::AddScheduled(list, 3, QStringLiteral("morning"), At(2024, 3, 5, 9), 60);
  test::AddScheduled(list, 4, QStringLiteral("other day"), At(2024, 3, 7, 9), 60);
  // The task begins on 5 March as well, yet the expected list omits it: a begin date alone does
  // not put a task in the schedule.
  test::AddTask(list, 5, QStringLiteral("a task"))->BeginDate = Day(2024, 3, 5);
  const auto days = CollectScheduleDays(list, QDate(2024, 3, 5), QDate(2024, 3, 7));
  ASSERT_EQ(days.size(), 2u) << "only days with items";
  EXPECT_EQ(days[0].Day, QDate(2024, 3, 5));
  EXPECT_EQ(Descriptions(days[0]),
            (QStringList{QStringLiteral("all day"), QStringLiteral("morning"), QStringLiteral("afternoon")}));
  EXPECT_EQ(days[1].Day, QDate(2024, 3, 7));
  // A reversed range yields nothing; the ends are not swapped.
  EXPECT_TRUE(CollectScheduleDays(list, QDate(2024, 3, 7), QDate(2024, 3, 5)).empty()) << "To before From";
}

// The late item runs from 23:00 on 5 March to 01:00 on 6 March and is expected under the 5th
// alone. An item is never repeated on a day it merely runs into.
TEST(ScheduleReport, AnItemBelongsToTheDayItStartsOn) {
  TAppointmentList list;
  test::AddScheduled(list, 1, QStringLiteral("at midnight"), At(2024, 3, 6, 0), 30);
  TAppointment* wholeDay = test::AddScheduled(list, 2, QStringLiteral("whole next day"), Day(2024, 3, 6), 1440);
  wholeDay->WholeDay = true;
  test::AddScheduled(list, 3, QStringLiteral("late"), At(2024, 3, 5, 23), 120);
  // A recurring item must follow the same rule. Its next occurrence after 5 March is 12 March,
  // outside the range, so it too appears once.
  TAppointment* weeklyLate = test::AddScheduled(list, 4, QStringLiteral("weekly late"), At(2024, 3, 5, 23), 120);
  weeklyLate->SetRecurringString(QStringLiteral("RRULE:FREQ=WEEKLY"));
  const auto days = CollectScheduleDays(list, QDate(2024, 3, 5), QDate(2024, 3, 6));
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(Descriptions(days[0]), (QStringList{QStringLiteral("late"), QStringLiteral("weekly late")}));
  // Both start at 00:00: equal times keep the list's order.
  EXPECT_EQ(Descriptions(days[1]), (QStringList{QStringLiteral("at midnight"), QStringLiteral("whole next day")}));
}

// For 3 to 8 March, the daily item adds one to each day, "three times" covers 4, 5 and 6 March,
// and "twice" covers 4 and 5 March. That gives 1, 3, 3, 2, 1, 1.
TEST(ScheduleReport, ARecurringItemIsListedOnEveryDayItOccurs) {
  TAppointmentList list;
  TAppointment* daily = test::AddScheduled(list, 1, QStringLiteral("daily"), At(2024, 1, 1, 8), 30);
  daily->SetRecurringString(QStringLiteral("RRULE:FREQ=DAILY"));
  TAppointment* limited = test::AddScheduled(list, 2, QStringLiteral("three times"), At(2024, 3, 4, 12), 30);
  limited->SetRecurringString(QStringLiteral("RRULE:FREQ=DAILY;COUNT=3"));
  TAppointment* twice = test::AddScheduled(list, 3, QStringLiteral("twice"), At(2024, 3, 4, 12), 30);
  twice->SetRecurringString(QStringLiteral("RRULE:FREQ=DAILY;COUNT=2"));
  const auto days = CollectScheduleDays(list, QDate(2024, 3, 3), QDate(2024, 3, 8));
  ASSERT_EQ(days.size(), 6u);
  std::vector<int> counts;
  for (const TScheduleDay& day : days) counts.push_back(static_cast<int>(day.Items.size()));
  EXPECT_EQ(counts, (std::vector<int>{1, 3, 3, 2, 1, 1}));
  EXPECT_EQ(Descriptions(days[1]).count(QStringLiteral("daily")), 1);
}

// 23:00 plus 120 minutes has to wrap to 01:00; it must not read 25:00.
TEST(ScheduleReport, TimesShowTheirTimeOfDayPastMidnightToo) {
  test::TScopedFormats formats;
  TAppointmentList list;
  const TAppointment* late = test::AddScheduled(list, 1, QStringLiteral("late"), At(2024, 3, 5, 23), 120);
  EXPECT_EQ(ItemStartText(*late), QStringLiteral("23:00"));
  EXPECT_EQ(ItemEndText(*late), QStringLiteral("01:00"));
}

// The filter empties 5 March but keeps both items of 6 March. The heading of the 5th still prints
// because something in the range passes; the last part shows the opposite case, where nothing
// passes.
TEST(ScheduleReport, DayHeadingsPrintEvenWhenNoneOfTheirItemsPassesTheFilter) {
  test::TScopedFormats formats;
  TAppointmentList list;
  test::AddScheduled(list, 1, QStringLiteral("hidden"), At(2024, 3, 5, 9), 60);
  test::AddScheduled(list, 2, QStringLiteral("shown"), At(2024, 3, 6, 9), 60);
  TAppointment* allDay = test::AddScheduled(list, 3, QStringLiteral("holiday"), Day(2024, 3, 6), 1440);
  allDay->WholeDay = true;
  TPrintSources sources;
  sources.Appointments = &list;
  sources.ItemPassesFilter = [](TAppointment& item) { return item.Description != QStringLiteral("hidden"); };
  TScheduleChoices choices;
  choices.Filtered = true;
  choices.From = QDate(2024, 3, 5);
  choices.To = QDate(2024, 3, 6);
  TScheduleReport report(sources, choices);
  EXPECT_EQ(report.Title(), QStringLiteral("Schedule for Tuesday, 05/03/2024 - Wednesday, 06/03/2024"));
  test::TFakeTarget target;
  test::WriteToFake(report, target);
  const QStringList texts = test::TextsFrom(target, 0);
  // QStringList::contains compares entire entries, so a heading is looked up by its first word
  // with the comma; text reaches the fake target word by word.
  EXPECT_TRUE(texts.contains(QStringLiteral("Tuesday,")));
  EXPECT_TRUE(texts.contains(QStringLiteral("Wednesday,")));
  EXPECT_FALSE(texts.contains(QStringLiteral("hidden")));
  // Times and "Whole day" from M + 5 mm; every description at one left edge.
  const test::TDrawn* whole = target.Find(QStringLiteral("Whole"));
  const test::TDrawn* start = target.Find(QStringLiteral("09:00"));
  const test::TDrawn* shown = target.Find(QStringLiteral("shown"));
  const test::TDrawn* holiday = target.Find(QStringLiteral("holiday"));
  ASSERT_TRUE(whole && start && shown && holiday);
  // 5 mm at 96 dpi is 18.9 dots, rounded to 19, added to the left edge at 76.
  EXPECT_EQ(whole->X, 76 + 19);
  EXPECT_EQ(start->X, 76 + 19);
  EXPECT_EQ(shown->X, holiday->X);
  EXPECT_LT(holiday->Y, shown->Y) << "whole-day items first";

  // Only filtered-out items: nothing to print, and no job.
  choices.To = QDate(2024, 3, 5);
  // Ending the range on 5 March leaves just the hidden item. Unlike above, its heading alone is no
  // reason to print, so the target must not even be started.
  TScheduleReport empty(sources, choices);
  test::TRecordingHost host;
  test::TFakeTarget none;
  EXPECT_EQ(WriteReport(empty, none, host), TReportResult::NothingToPrint);
  EXPECT_FALSE(none.Began);
}

}  // namespace
}  // namespace zelvane
