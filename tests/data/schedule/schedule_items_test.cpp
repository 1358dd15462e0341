// What the schedule views show of items and occurrences, and which ones a
// period gathers.
#include <gtest/gtest.h>

#include "data/schedule/schedule_items.h"
#include "tests/data/items/item_fixtures.h"

namespace zelvane::itemtest {
namespace {

// Times are fractions of a day, so 9 * kHour added to a day number is 09:00.
constexpr double kHour = 1.0 / 24;

TEST(ScheduleItemsTest, MappingTable) {
  TAppointmentList list;
  // This task has ID 1 and is what the second item gets linked to; its different notes show whose
  // text is used.
  TAppointment* task = AddItem(list, 1, true);
  task->Notes = QStringList{QStringLiteral("task notes")};
  TAppointment* item = AddItem(list, 2, false);
  item->Description = QStringLiteral("<b>Meeting</b>");
  item->Notes = QStringList{QStringLiteral("own <img src=x> notes")};
  item->Color = 0x0000FF;

  struct Case {
    const char* name;
    bool wholeDay;
    int completed;
    double dateCompleted;
    bool occurrence;
    double start;
    TScheduleView view;
    int status;
    bool linked;
    int expectedCompletion;
    bool inHeader;
    std::vector<int> images;
  };
  const double day10 = Day(2026, 3, 10);
  // Images begin with 3, or 4 when the completion shown is 100; an occurrence adds 0. In a series,
  // completion holds up to the day of DateCompleted, compared by day: completed at 12:00 on the
  // 10th, the occurrence at 20:00 that day is still done, while the one at 01:00 on the 11th shows
  // 0. Whole-day items go to the header in the one-day and custom views, but not in the week view.
  const Case cases[] = {
      {"timed", false, 0, 0, false, day10 + 9 * kHour, TScheduleView::OneDay, kStatusActive, false, 0, false, {3}},
      {"whole day in one day", true, 0, 0, false, day10, TScheduleView::OneDay, kStatusActive, false, 0, true, {3}},
      {"whole day in custom", true, 0, 0, false, day10, TScheduleView::CustomDays, kStatusActive, false, 0, true, {3}},
      {"whole day in week", true, 0, 0, false, day10, TScheduleView::Week, kStatusActive, false, 0, false, {3}},
      {"half done", false, 50, 0, false, day10, TScheduleView::Week, kStatusActive, false, 50, false, {3}},
      {"done single", false, 100, day10, false, day10 + 2, TScheduleView::Week, kStatusActive, false, 100, false, {4}},
      {"series done, before", false, 100, day10, true, day10 - 1 + 9 * kHour, TScheduleView::Week, kStatusActive,
       false, 100, false, {4, 0}},
      {"series done, on the day", false, 100, day10 + 0.5, true, day10 + 20 * kHour, TScheduleView::Week,
       kStatusActive, false, 100, false, {4, 0}},
      {"series done, after", false, 100, day10, true, day10 + 1 + 1 * kHour, TScheduleView::Week, kStatusActive,
       false, 0, false, {3, 0}},
      {"inactive", false, 0, 0, false, day10, TScheduleView::Month, kStatusInactive, false, 0, false, {3, 5}},
      {"delegated, linked", false, 0, 0, false, day10, TScheduleView::Month, kStatusDelegated, true, 0, false,
       {3, 2, 6}},
      {"deferred", false, 0, 0, false, day10, TScheduleView::Month, kStatusDeferred, false, 0, false, {3, 8}},
  };
  // One item serves all cases. Each case sets the same five fields again, so nothing is left over
  // from the case before; a new column has to be set here too.
  for (const Case& c : cases) {
    item->WholeDay = c.wholeDay;
    item->Completed = c.completed;
    item->DateCompleted = c.dateCompleted;
    item->Status = c.status;
    item->SetID_Linked(c.linked ? 1 : 0);
    const TScheduleItem shown = MapScheduleItem(*item, c.start, c.start + kHour, c.occurrence, c.view);
    EXPECT_EQ(shown.ID, 2) << c.name;
    EXPECT_EQ(shown.Caption, QStringLiteral("<b>Meeting</b>")) << c.name;
    EXPECT_EQ(shown.Completion, c.expectedCompletion) << c.name;
    EXPECT_EQ(shown.StrikeOut, c.expectedCompletion == 100) << c.name;
    EXPECT_EQ(shown.InHeader, c.inHeader) << c.name;
    EXPECT_EQ(shown.Images, c.images) << c.name;
    // The two colours are equal for whole-day items and differ for timed ones, whatever the view.
    EXPECT_EQ(shown.GradientColor == shown.Color, c.wholeDay) << c.name;
    // The month view carries no text. Elsewhere it is compared trimmed, so white space around the
    // notes does not matter.
    if (c.view == TScheduleView::Month) EXPECT_TRUE(shown.Text.isEmpty()) << c.name;
    else EXPECT_EQ(shown.Text.trimmed(), QStringLiteral("own <img src=x> notes")) << c.name;
  }
  item->SetID_Linked(1);
  // Once linked, the item shows the notes of the task in place of its own. The loop does not cover
  // this, since its linked case uses the month view, which has no text.
  EXPECT_EQ(MapScheduleItem(*item, day10, day10, false, TScheduleView::Week).Text.trimmed(), QStringLiteral("task notes"));
  item->SetID_Linked(0);
  // The last case left the item deferred, which would add its image to the list expected below.
  item->Status = kStatusActive;
  item->RemindInfo.Remind = true;
  item->NrAttachments = 2;
  // The order is fixed: the completion image, then 0 for the occurrence, then 1 and 7 for the
  // reminder and the attachments.
  EXPECT_EQ(MapScheduleItem(*item, day10, day10, true, TScheduleView::Week).Images, (std::vector<int>{3, 0, 1, 7}));
}

TEST(ScheduleItemsTest, CollectsOccurrencesOfThePeriodOnly) {
  TAppointmentList list;
  TAppointment* single = AddItem(list, 1, false);
  single->BeginDate = Day(2026, 3, 10);
  single->Time = 9 * kHour;
  single->Duration = 60;
  // Lies wholly before the week, so it must not be gathered.
  TAppointment* before = AddItem(list, 2, false);
  before->BeginDate = Day(2026, 3, 1);
  before->Duration = 60;
  // Its date is within the week, so it can be missing from the result only because it is a task.
  TAppointment* task = AddItem(list, 3, true);
  task->BeginDate = Day(2026, 3, 10);
  TAppointment* daily = AddItem(list, 4, false);
  daily->BeginDate = Day(2026, 1, 1);
  daily->Time = 8 * kHour;
  daily->Duration = 30;
  // The series began in January, more than two months before the period, so its occurrences have
  // to be worked out for the week.
  daily->SetRecurringString(QStringLiteral("RRULE:FREQ=DAILY"));
  // Runs past midnight into the first day of the period.
  TAppointment* overnight = AddItem(list, 5, false);
  overnight->BeginDate = Day(2026, 3, 8);
  overnight->Time = 23 * kHour;
  // 23:00 on the 8th plus 120 minutes ends at 01:00 on the 9th, so one hour falls within the
  // period.
  overnight->Duration = 120;

  // Both dates belong to the period: the 9th to the 15th are seven days, hence seven daily
  // occurrences.
  const TSchedulePeriod week{QDate(2026, 3, 9), QDate(2026, 3, 15)};
  const auto shown = CollectScheduleItems(list, week, TScheduleView::Week);
  int occurrences = 0;
  std::vector<std::int32_t> ids;
  for (const TScheduleItem& s : shown) {
    ids.push_back(s.ID);
    if (s.ID == 4) {
      ++occurrences;
      EXPECT_TRUE(s.Occurrence);
      // An occurrence takes its length from the item, 30 minutes being 30/1440 of a day; the
      // tolerance is less than a tenth of a second.
      EXPECT_NEAR(s.End - s.Start, 30.0 / 1440, 1e-6);
    }
  }
  EXPECT_EQ(occurrences, 7);
  // The overnight item keeps its real start on the 8th instead of being cut to the period, so it
  // sorts first.
  EXPECT_EQ(ids.front(), 5);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 1), 1);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 2), 0);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 3), 0);
  // Rows come in order of start; equal starts are allowed.
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_LE(shown[i - 1].Start, shown[i].Start);
}

}  // namespace
}  // namespace zelvane::itemtest
