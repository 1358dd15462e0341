// The hours per to-do task report: which scheduled items count, how the
// tasks group, and that every total is the sum of what lies under it.
#include "ui/dialogs/print/hours_report.h"

#include <gtest/gtest.h>

#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/dialogs/print/print_test_support.h"

namespace zelvane {
namespace {

using itemtest::At;
using itemtest::Day;
using Kind = THoursLine::TKind;

// Follows the hours report through its stages: CollectHoursItems picks the scheduled items that
// count under the given choices, PlanHours turns them into group, sub-group and task lines with
// summed hours, and the report draws that plan. Durations go in as minutes and come out as hours.
// The last argument of AddScheduled links an item to a task by its number; an item without it
// belongs to no task. The grouping test feeds PlanHours with handmade items, so it does not depend
// on the collecting stage.
TEST(HoursReport, ThreeItemsOfOneTaskAddUpInHours) {
  test::TScopedFormats formats;
  TAppointmentList list;
  TAppointment* task = test::AddTask(list, 1, QStringLiteral("Report"));
  test::AddScheduled(list, 2, QStringLiteral("a"), At(2024, 3, 4, 9), 30, 1);
  test::AddScheduled(list, 3, QStringLiteral("b"), At(2024, 3, 5, 9), 45, 1);
  test::AddScheduled(list, 4, QStringLiteral("c"), At(2024, 3, 6, 9), 60, 1);
  TPrintSources sources;
  sources.Appointments = &list;
  const THoursPlan plan = PlanHours(CollectHoursItems(sources, {}));
  // One task gives three lines, a group heading, a sub-group heading and the task itself, which is
  // why the task is at index 2.
  ASSERT_EQ(plan.Lines.size(), 3u);
  EXPECT_EQ(plan.Lines[2].Task, task);
  // 30 + 45 + 60 = 135 minutes, and 135 / 60 = 2.25.
  EXPECT_DOUBLE_EQ(plan.Lines[2].Hours, 2.25);
  EXPECT_EQ(HoursText(plan.Lines[2].Hours), QStringLiteral("2.25 h"));
  {
    test::TScopedFormats comma(u',');
    EXPECT_EQ(HoursText(2.25), QStringLiteral("2,25 h"));
  }
}

TEST(HoursReport, OnlyScheduledItemsOfTasksThatPassCount) {
  TAppointmentList list;
  test::AddTask(list, 1, QStringLiteral("with items"));
  test::AddTask(list, 2, QStringLiteral("without items"));
  TAppointment* done = test::AddTask(list, 3, QStringLiteral("done"));
  done->Completed = 100;
  test::AddScheduled(list, 10, QStringLiteral("early"), At(2024, 3, 1, 9), 60, 1);
  test::AddScheduled(list, 11, QStringLiteral("in range"), At(2024, 3, 5, 9), 90, 1);
  test::AddScheduled(list, 12, QStringLiteral("unlinked"), At(2024, 3, 5, 9), 60);
  test::AddScheduled(list, 13, QStringLiteral("of done"), At(2024, 3, 5, 9), 60, 3);
  // A recurring item counts its duration once, however often it occurs.
  TAppointment* daily = test::AddScheduled(list, 14, QStringLiteral("daily"), At(2024, 3, 5, 7), 30, 1);
  daily->SetRecurringString(QStringLiteral("RRULE:FREQ=DAILY"));
  TPrintSources sources;
  sources.Appointments = &list;

  TTodoChoices choices;
  // Reduces a plan to the hours of each task by description, so a task with no counted items is
  // simply absent from the map. The sources are captured by reference, which lets the filter set
  // further down take effect in later calls.
  auto hoursOf = [&](const TTodoChoices& c) {
    std::map<QString, double> hours;
    for (const THoursLine& line : PlanHours(CollectHoursItems(sources, c)).Lines) {
      if (line.Kind == Kind::Task) hours[line.Task->Description] = line.Hours;
    }
    return hours;
  };
  // "with items" gets 60 + 90 + 30 = 180 minutes; the unlinked hour is counted nowhere.
  EXPECT_EQ(hoursOf(choices), (std::map<QString, double>{{QStringLiteral("with items"), 3.0},
                                                         {QStringLiteral("done"), 1.0}}));
  choices.Completion = TCompletionChoice::PendingOnly;
  EXPECT_EQ(hoursOf(choices), (std::map<QString, double>{{QStringLiteral("with items"), 3.0}}));
  // The range tests each scheduled item's own day, never the task's.
  choices.Which = TWhichTasks::DateRange;
  // Both ends of the range are included, so the same day twice selects that one day. The "early"
  // item of 1 March drops out and 90 + 30 = 120 minutes remain. PendingOnly is still in force here
  // and keeps the finished task out.
  choices.From = QDate(2024, 3, 5);
  choices.To = QDate(2024, 3, 5);
  EXPECT_EQ(hoursOf(choices), (std::map<QString, double>{{QStringLiteral("with items"), 2.0}}));
  // Filtered asks the verdict about the task.
  choices = {};
  // Resetting the choices also lifts PendingOnly, under which the finished task could not appear.
  choices.Which = TWhichTasks::Filtered;
  // The linked item is called "of done", so this matches only when the task is what gets passed
  // in.
  sources.ItemPassesFilter = [](TAppointment& item) { return item.Description == QStringLiteral("done"); };
  EXPECT_EQ(hoursOf(choices), (std::map<QString, double>{{QStringLiteral("done"), 1.0}}));
}

// Tasks given as the collection gives them: group texts fixed, no data file.
THoursItem Item(TAppointment* task, const char* primary, const char* secondary, std::int64_t minutes) {
  return {task, QString::fromUtf8(primary), QString::fromUtf8(secondary), task->BeginDate, minutes};
}

TEST(HoursReport, HeadingsOpenWhereTheirTextChangesAndTotalsAddUp) {
  TAppointmentList list;
  TAppointment* a = test::AddTask(list, 1, QStringLiteral("A"));
  TAppointment* b = test::AddTask(list, 2, QStringLiteral("B"));
  TAppointment* c = test::AddTask(list, 3, QStringLiteral("C"));
  TAppointment* d = test::AddTask(list, 4, QStringLiteral("D"));
  TAppointment* e = test::AddTask(list, 5, QStringLiteral("E"));
  // These dates must be set before the items are built, because Item reads BeginDate at once. They
  // place E ahead of A within the same headings, although A comes first in the input.
  a->BeginDate = Day(2024, 3, 9);
  e->BeginDate = Day(2024, 3, 1);
  const std::vector<THoursItem> items{
      Item(c, "Work", "Ann", 120), Item(a, "Home", "Bob", 60), Item(b, "Home", "Ann", 30),
      Item(d, "", "Ann", 15),      Item(a, "Home", "Bob", 30), Item(e, "Home", "Bob", 45),
  };
  const THoursPlan plan = PlanHours(items);
  struct TExpected {
    Kind kind;
    const char* text;
    double hours;
  };
  // The input is unsorted and holds A twice. Under Home, Ann has 30 minutes and Bob 45 + 60 + 30 =
  // 135, giving 0.5 + 2.25 = 2.75 hours. The empty group text sorts first, and Ann gets a new
  // heading under each group because a change of group restarts the sub-groups.
  const std::vector<TExpected> expected{
      {Kind::Group, "", 0.25},      {Kind::SubGroup, "Ann", 0.25}, {Kind::Task, "D", 0.25},
      {Kind::Group, "Home", 2.75},  {Kind::SubGroup, "Ann", 0.5},  {Kind::Task, "B", 0.5},
      {Kind::SubGroup, "Bob", 2.25}, {Kind::Task, "E", 0.75},      {Kind::Task, "A", 1.5},
      {Kind::Group, "Work", 2.0},   {Kind::SubGroup, "Ann", 2.0},  {Kind::Task, "C", 2.0},
  };
  ASSERT_EQ(plan.Lines.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const THoursLine& line = plan.Lines[i];
    EXPECT_EQ(line.Kind, expected[i].kind) << i;
    EXPECT_EQ(line.Kind == Kind::Task ? line.Task->Description : line.Text, QString::fromUtf8(expected[i].text)) << i;
    EXPECT_DOUBLE_EQ(line.Hours, expected[i].hours) << i;
  }
  // Each heading's total is the sum of what lies under it.
  double groups = 0;
  for (std::size_t i = 0; i < plan.Lines.size(); ++i) {
    if (plan.Lines[i].Kind == Kind::Task) continue;
    double under = 0;
    // The scan stops at the next line of the same or a higher level. This relies on the kinds
    // being declared in the order Group, SubGroup, Task.
    for (std::size_t j = i + 1; j < plan.Lines.size() && plan.Lines[j].Kind > plan.Lines[i].Kind; ++j) {
      // Only the level directly below is added; a group that also took in its tasks would count
      // their hours twice.
      if (plan.Lines[j].Kind == (plan.Lines[i].Kind == Kind::Group ? Kind::SubGroup : Kind::Task)) {
        under += plan.Lines[j].Hours;
      }
    }
    EXPECT_DOUBLE_EQ(plan.Lines[i].Hours, under) << i;
    if (plan.Lines[i].Kind == Kind::Group) groups += plan.Lines[i].Hours;
  }
  EXPECT_DOUBLE_EQ(plan.Total, groups);
  // 0.25 + 2.75 + 2.0 for the three groups.
  EXPECT_DOUBLE_EQ(plan.Total, 5.0);
}

TEST(HoursReport, PrintsNoneForEmptyGroupsAndOnlyHeadingsForSummaries) {
  test::TScopedFormats formats;
  TAppointmentList list;
  test::AddTask(list, 1, QStringLiteral("Task one"));
  test::AddScheduled(list, 2, QStringLiteral("a"), At(2024, 3, 4, 9), 90, 1);
  TPrintSources sources;
  sources.Appointments = &list;
  TTodoChoices choices;
  for (bool summaries : {false, true}) {
    choices.SummariesOnly = summaries;
    THoursPerTaskReport report(sources, choices);
    test::TFakeTarget target;
    test::WriteToFake(report, target);
    EXPECT_EQ(target.DocumentName, QStringLiteral("Zelvane - To-do"));
    ASSERT_NE(target.Find(QStringLiteral("Hours per to-do task")), nullptr);
    // No category and no assignee: both headings read "None".
    const QStringList texts = test::TextsFrom(target, 0);
    EXPECT_EQ(texts.count(QStringLiteral("None")), 2);
    // Words print one by one: group, sub-group, task and overall totals.
    EXPECT_EQ(texts.count(QStringLiteral("1.50")), summaries ? 3 : 4);
    // The word comes from the description "Task one". The comparison is case-sensitive, so the
    // "task" in the report's title does not count.
    EXPECT_EQ(texts.contains(QStringLiteral("Task")), !summaries);
    const qsizetype total = texts.indexOf(QStringLiteral("Total:"));
    ASSERT_GE(total, 0);
    // Taking everything from "Total:" to the end also proves that no text follows the overall
    // total.
    EXPECT_EQ(texts.mid(total), (QStringList{QStringLiteral("Total:"), QStringLiteral("1.50"), QStringLiteral("hours")}));
  }
}

}  // namespace
}  // namespace zelvane
