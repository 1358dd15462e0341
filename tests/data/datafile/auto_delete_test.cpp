// Which items and notes the automatic deletion at shut-down takes: a table
// over tasks and scheduled items, recurring or not, completion, and ages
// exactly at and one day past the limit.
#include "data/datafile/auto_delete.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/items/note.h"

namespace zelvane {
namespace {

// Checks the shut-down deletion rules at three levels: ItemIsDue for one appointment, NoteIsDue
// for one note, and ItemsToAutoDelete for a list with a parent and its subtask. The tests share a
// fixed today and a 30-day limit, which put the cutoff at day 45470. Each test builds its objects
// in memory and passes the day in, so the results don't depend on the clock.
constexpr double kToday = 45500;  // a whole day number
constexpr int kLimit = 30;
constexpr double kCutoff = kToday - kLimit;

struct TCase {
  const char* Name;
  bool IsATask;
  int Completed;
  // For a recurring item this is the first occurrence; the last one decides its age. Starting on
  // 45468, COUNT=3 ends on 45470, the cutoff itself, and stays, while COUNT=2 ends on 45469 and
  // goes.
  double BeginDay;
  const char* Rule;  // empty: not recurring
  // The "rule off" rows switch the other kind's rule on, which proves that a task never falls
  // under the scheduled rule, nor the reverse.
  bool TasksRule;
  bool ScheduledRule;
  bool Due;
};

TEST(AutoDeleteTest, ItemsDueByKindCompletionRecurrenceAndAge) {
  const std::vector<TCase> cases = {
      {"finished task, however new", true, 100, kToday, "", true, false, true},
      {"unfinished task", true, 99, kCutoff - 100, "", true, true, false},
      {"finished task, rule off", true, 100, kCutoff - 100, "", false, true, false},
      {"recurring task ending on the cutoff day", true, 100, kCutoff - 2, "RRULE:FREQ=DAILY;COUNT=3", true, false,
       false},
      {"recurring task ending the day before", true, 100, kCutoff - 2, "RRULE:FREQ=DAILY;COUNT=2", true, false,
       true},
      {"recurring task without end", true, 100, kCutoff - 2, "RRULE:FREQ=DAILY", true, false, false},
      {"scheduled on the cutoff day", false, 0, kCutoff, "", false, true, false},
      {"scheduled one day past the limit", false, 0, kCutoff - 1, "", false, true, true},
      {"scheduled past the limit, rule off", false, 0, kCutoff - 1, "", true, false, false},
      {"recurring scheduled ending on the cutoff day", false, 0, kCutoff - 2, "RRULE:FREQ=DAILY;COUNT=3", false,
       true, false},
      {"recurring scheduled ending the day before", false, 0, kCutoff - 3, "RRULE:FREQ=DAILY;COUNT=2", false,
       true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TAppointmentList list;
    auto* item = new TAppointment(&list);
    item->SetIsATask(c.IsATask);
    item->SetBeginDate(c.BeginDay);
    item->SetTime(0.5);
    item->SetDuration(60);
    item->SetCompleted(c.Completed);
    if (*c.Rule != '\0') item->SetRecurringString(QString::fromLatin1(c.Rule));
    list.Add(item);
    TAutoDeleteRules rules;
    rules.Tasks = c.TasksRule;
    rules.ScheduledItems = c.ScheduledRule;
    rules.ItemsOlderThan = kLimit;
    // The time of day must not count. A noon item on the cutoff day is 45470.5, below 45500.7 - 30
    // = 45470.7, yet it has to stay.
    EXPECT_EQ(ItemIsDue(*item, rules, kToday + 0.7), c.Due);
  }
}

TEST(AutoDeleteTest, NotesAtTheLimitStayAndOneDayPastGo) {
  TAutoDeleteRules rules;
  rules.Notes = true;
  rules.NotesOlderThan = kLimit;
  TNote atLimit(nullptr, QStringLiteral("a"));
  atLimit.DateTime = kCutoff + 0.9;
  TNote past(nullptr, QStringLiteral("b"));
  // 45469.9 is only a tenth of a day before the cutoff, but it belongs to the previous day, so the
  // note goes.
  past.DateTime = kCutoff - 1 + 0.9;
  EXPECT_FALSE(NoteIsDue(atLimit, rules, kToday));
  EXPECT_TRUE(NoteIsDue(past, rules, kToday));
  // Only the switch changes here, so it alone must keep the old note.
  rules.Notes = false;
  EXPECT_FALSE(NoteIsDue(past, rules, kToday));
}

TEST(AutoDeleteTest, AFinishedParentStaysWhileASubtaskIsOpen) {
  TAppointmentList list;
  auto* parent = new TAppointment(&list);
  parent->SetIsATask(true);
  list.Add(parent);
  auto* open = new TAppointment(&list);
  open->SetIsATask(true);
  list.Add(open);
  open->SetParent(parent);
  parent->SetCompleted(100);
  open->SetCompleted(50);
  TAutoDeleteRules rules;
  rules.Tasks = true;
  EXPECT_TRUE(ItemsToAutoDelete(list, rules, kToday).empty());
  open->SetCompleted(100);
  const std::vector<TAppointment*> due = ItemsToAutoDelete(list, rules, kToday);
  // One entry is expected although both tasks are now finished: the parent stands for its subtask,
  // which is not listed separately.
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(due[0], parent);
}

}  // namespace
}  // namespace zelvane
