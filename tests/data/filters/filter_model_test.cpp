// Filters as the user makes them, against a model: a generated tree of a few
// hundred tasks, a table of filters in the form the pane stores them (rule
// texts, Match all / any), each applied through the pane's state to the
// task tree, compared with what a model written from the filters' rules
// gives over the tasks' own values (kept beside the items, not read back
// through them). Each filter is then saved under a name into "Filters.ini",
// read into a fresh pane and selected: it shows the same tasks. Both week
// starts, with and without completed tasks hidden.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <random>
#include <vector>

#include "data/filters/filter_state.h"
#include "data/filters/filters_file.h"
#include "data/filters/task_filter.h"
#include "data/settings/program_settings.h"
#include "data/shared/clock.h"
#include "tests/data/items/item_fixtures.h"

namespace zelvane {
namespace {

using itemtest::Day;

// The IDs differ from the positions in the value lists filled in SetUp, where Home is at 1 and
// Work at 2, so taking a position for an ID shows up as a difference. The same holds for Ann and
// Bob.
constexpr int kWork = 7;
constexpr int kHome = 9;
constexpr int kAnn = 3;
constexpr int kBob = 5;

// A task's values as the generator chose them.
struct Task {
  QString description;
  QString notes;  // plain text of the notes
  int completed = 0;
  // A lower number is a higher priority: 0 is Highest, 2 is High and 8 is Lowest, as the filters
  // below use them.
  int priority = 4;
  int status = 0;
  std::vector<int> categories, assignees;
  int created = 0, doneDay = 0, beginDay = 0;  // whole days; 0: none
  bool wholeDay = false, remind = false, alwaysVisible = false;
  int color = 0xFFFFFF;
  int duration = 0;
  int parent = -1;  // index of the parent task
};

// Day 45351. The generated dates are spread around it, and the fixed days in the rules, 45330 and
// 45340, lie within their range.
const int kToday = static_cast<int>(Day(2024, 2, 29));  // a Thursday

// The same seed gives the same tasks on every platform, because the standard fixes the output of
// mt19937 and the remainder is taken by hand instead of through a library distribution. Adding,
// removing or moving a pick changes the values drawn after it.
std::vector<Task> Generate(unsigned seed, int count) {
  std::mt19937 random(seed);
  // Gives 0 to n - 1, so n must be above 0.
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  static const char* const kWords[] = {"Report", "report draft", "Über den Garten", "GARDEN shed", "tax", "Call Ann"};
  static const char* const kNotes[] = {"", "Buy Milk now", "milkshake recipe", "nothing here", "Über alles"};
  std::vector<Task> tasks(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    Task& t = tasks[static_cast<std::size_t>(i)];
    t.description = QString::fromUtf8(kWords[pick(6)]);
    t.notes = QString::fromUtf8(kNotes[pick(5)]);
    // A third of the tasks are set to 100 outright, and the other draw can reach 100 too, since
    // pick(11) * 10 runs from 0 to 100 in tens.
    t.completed = pick(3) == 0 ? 100 : pick(11) * 10;
    t.priority = pick(9);
    // Status 4 goes with 100 percent and with nothing else; unfinished tasks get 0 to 3.
    t.status = t.completed == 100 ? 4 : pick(4);
    for (int c : {kWork, kHome}) {
      if (pick(3) == 0) t.categories.push_back(c);
    }
    for (int a : {kAnn, kBob}) {
      if (pick(3) == 0) t.assignees.push_back(a);
    }
    t.created = kToday - pick(60);
    // About a quarter of the finished tasks have no completion day, so being finished and having a
    // day are tested apart.
    t.doneDay = t.completed == 100 && pick(4) != 0 ? kToday - pick(40) : 0;
    // Runs from 40 days before today to 39 days after, 20 January to 8 April, which covers last
    // week, this week and the whole of next month. One task in five has no begin day.
    t.beginDay = pick(5) == 0 ? 0 : kToday - 40 + pick(80);
    t.wholeDay = pick(4) == 0;
    t.remind = pick(3) == 0;
    t.alwaysVisible = pick(5) == 0;
    t.color = pick(3) == 0 ? 0x0000FF : 0xFFFFFF;
    t.duration = pick(5) * 30;
    // A parent is an earlier task, so the tree has no cycles and the parent is already in the list
    // when SetUp adds the child. The test for i == 0 comes first because pick(0) would divide by
    // zero.
    t.parent = i == 0 || pick(3) == 0 ? -1 : pick(i);
  }
  return tasks;
}

bool Contains(const std::vector<int>& list, int v) { return std::find(list.begin(), list.end(), v) != list.end(); }

// Monday-based weeks when the week starts on Monday, else Sunday-based.
int WeekStart(int day, int weekStartDay) {
  // Qt counts Monday as 1 and Sunday as 7; the remainder turns Sunday into 0, the numbering that
  // weekStartDay uses.
  const int weekday = QDate(1899, 12, 30).addDays(day).dayOfWeek() % 7;  // 0 Sunday
  // Adding 7 keeps the difference from going negative when a Sunday is counted in a week that
  // starts on Monday: (0 - 1 + 7) % 7 goes back 6 days. For Thursday 29 February the step is 3
  // days to Monday the 26th, or 4 to Sunday the 25th.
  return day - (weekday - weekStartDay + 7) % 7;
}
bool SameMonth(int a, int b) {
  const QDate x = QDate(1899, 12, 30).addDays(a);
  const QDate y = QDate(1899, 12, 30).addDays(b);
  return x.year() == y.year() && x.month() == y.month();
}

// One filter in two forms: the rule texts that the program parses, and a predicate that gives the
// right answer from the Task values alone. They share no code, so a mistake in the program's
// filters is not repeated in the model.
struct FilterCase {
  const char* name;
  int matchType;
  std::vector<const char*> rules;
  std::function<bool(const Task&, int weekStartDay)> passes;
};

// A rule text is the field number, the relation number and, where needed, a value. What a relation
// number means depends on the field: 2 is "is" for the description in "0;2" but "is greater than"
// for the priority in "14;2;\"High\"", which passes priorities 0 and 1. A missing date also
// differs by relation: "begin past" leaves tasks without a day out, while "completed before a day"
// lets them pass, because day 0 is below 45340.
const FilterCase kFilters[] = {
    {"description contains, any case", kMatchAll, {"0;0;\"REPORT\""},
     [](const Task& t, int) { return t.description.toLower().contains(QLatin1String("report")); }},
    {"description is, non-Latin", kMatchAll, {"0;2;\"über den garten\""},
     [](const Task& t, int) { return t.description == QString::fromUtf8("Über den Garten"); }},
    {"empty contains hides all", kMatchAll, {"0;0;\"\""}, [](const Task&, int) { return false; }},
    {"finished", kMatchAll, {"1;0"}, [](const Task& t, int) { return t.completed == 100; }},
    {"priority greater than High", kMatchAll, {"14;2;\"High\""}, [](const Task& t, int) { return t.priority < 2; }},
    {"priority is not Lowest", kMatchAll, {"14;1;\"Lowest\""}, [](const Task& t, int) { return t.priority != 8; }},
    {"completed above 50", kMatchAll, {"13;2;\"50\""}, [](const Task& t, int) { return t.completed > 50; }},
    {"status Deferred", kMatchAll, {"15;0;\"Deferred\""}, [](const Task& t, int) { return t.status == 3; }},
    {"category Work", kMatchAll, {"10;0;\"Work\""}, [](const Task& t, int) { return Contains(t.categories, kWork); }},
    {"category not Work", kMatchAll, {"10;1;\"Work\""}, [](const Task& t, int) { return !Contains(t.categories, kWork); }},
    {"no category", kMatchAll, {"10;2;\"Empty\""}, [](const Task& t, int) { return t.categories.empty(); }},
    {"assignee is Ann alone", kMatchAll, {"11;2;\"Ann Lee\""},
     [](const Task& t, int) { return t.assignees == std::vector<int>{kAnn}; }},
    {"notes contain milk", kMatchAll, {"16;0;\"MILK\""}, [](const Task& t, int) { return t.notes.toLower().contains(QLatin1String("milk")); }},
    {"whole day", kMatchAll, {"9;0"}, [](const Task& t, int) { return t.wholeDay; }},
    {"no reminder", kMatchAll, {"7;1"}, [](const Task& t, int) { return !t.remind; }},
    {"colour not red", kMatchAll, {"17;1;255"}, [](const Task& t, int) { return t.color != 0x0000FF; }},
    {"duration at least an hour", kMatchAll, {"2;4;\"1 hour\""}, [](const Task& t, int) { return t.duration >= 60; }},
    {"begin past", kMatchAll, {"6;7"}, [](const Task& t, int) { return t.beginDay != 0 && t.beginDay <= kToday; }},
    {"begin next 3 days", kMatchAll, {"6;10"}, [](const Task& t, int) { return t.beginDay >= kToday && t.beginDay <= kToday + 3; }},
    {"begin this week", kMatchAll, {"6;12"},
     [](const Task& t, int w) { return t.beginDay != 0 && WeekStart(t.beginDay, w) == WeekStart(kToday, w); }},
    {"begin last week", kMatchAll, {"6;11"},
     [](const Task& t, int w) { return t.beginDay != 0 && WeekStart(t.beginDay, w) == WeekStart(kToday - 7, w); }},
    {"begin next month", kMatchAll, {"6;16"}, [](const Task& t, int) { return t.beginDay != 0 && SameMonth(t.beginDay, kToday + 30); }},
    {"begin blank", kMatchAll, {"6;18"}, [](const Task& t, int) { return t.beginDay == 0; }},
    {"created on or after a day", kMatchAll, {"4;4;45330"}, [](const Task& t, int) { return t.created >= 45330; }},
    {"completed before a day", kMatchAll, {"5;3;45340"}, [](const Task& t, int) { return t.doneDay < 45340; }},
    {"no relation passes all", kMatchAll, {"0;-1"}, [](const Task&, int) { return true; }},
    {"all: report, Work, high", kMatchAll, {"0;0;\"report\"", "10;0;\"Work\"", "14;4;\"High\""},
     [](const Task& t, int) {
       // With Match all, a task has to pass the three rules together. "At least High" is a
       // priority number of 2 or less.
       return t.description.toLower().contains(QLatin1String("report")) && Contains(t.categories, kWork) && t.priority <= 2;
     }},
    {"any: finished or Highest", kMatchAny, {"1;0", "14;0;\"Highest\""},
     [](const Task& t, int) { return t.completed == 100 || t.priority == 0; }},
    {"any: Bob, or no category and this week", kMatchAny, {"11;0;\"Bob Roe\"", "6;12"},
     [](const Task& t, int w) {
       // Either rule is enough: Bob among the assignees, or a begin day in the current week.
       return Contains(t.assignees, kBob) || (t.beginDay != 0 && WeekStart(t.beginDay, w) == WeekStart(kToday, w));
     }},
};

class FilterModelTest : public ::testing::Test {
 protected:
  // Copies each generated Task into an item. The model goes on reading the Task, so a value that
  // an item changes or loses shows up as a difference.
  void SetUp() override {
    list.SetStore(&store);
    tasks = Generate(2024, 300);
    for (std::size_t i = 0; i < tasks.size(); ++i) {
      const Task& t = tasks[i];
      // Item IDs are the task's index plus 1, which Expected relies on to find the Task again. A
      // parent of 0 puts the item at the top level.
      TAppointment* item = itemtest::AddItem(list, static_cast<std::int32_t>(i + 1), true,
                                             t.parent < 0 ? 0 : static_cast<std::int32_t>(t.parent + 1));
      item->Description = t.description;
      // Only "Buy Milk now" has the capital M, so it alone is stored as RTF, with the word in a
      // bold group. The rule for "MILK" has to find it in the plain text, as the model does.
      item->Notes = t.notes.contains(QLatin1String("Milk"))
                        ? QStringList{QStringLiteral("{\\rtf1\\ansi Buy {\\b Milk} now\\par}")}
                        : QStringList{t.notes};
      item->Completed = t.completed;
      item->Priority = static_cast<TItemPriority>(t.priority);
      item->Status = static_cast<TItemStatus>(t.status);
      item->SetCategoryIDs(TArrayOfInteger(t.categories.begin(), t.categories.end()));
      item->SetAssigneeIDs(TArrayOfInteger(t.assignees.begin(), t.assignees.end()));
      // The time of day must not affect the day rules: 45330.4 still counts as day 45330. A
      // missing completion day stays exactly 0 and gets no time.
      item->DateCreated = t.created + 0.4;
      item->DateCompleted = t.doneDay == 0 ? 0 : t.doneDay + 0.7;
      item->BeginDate = t.beginDay;
      item->Time = t.beginDay == 0 ? 0 : 0.375;
      item->WholeDay = t.wholeDay;
      item->RemindInfo = TRemindInfo{t.remind, 15, 0};
      item->AlwaysVisible = t.alwaysVisible;
      item->Color = t.color;
      item->Duration = t.duration;
    }
    // The rules name categories and assignees by text, and these lists give the IDs for them.
    // "Empty" with ID 0 is the entry that the "no category" rule refers to.
    lists.Categories = {{QStringLiteral("Empty"), 0}, {QStringLiteral("Home"), kHome}, {QStringLiteral("Work"), kWork}};
    lists.Assignees = {{QStringLiteral("Empty"), 0}, {QStringLiteral("Ann Lee"), kAnn}, {QStringLiteral("Bob Roe"), kBob}};
    ASSERT_TRUE(dir.isValid());
  }
  // The settings outlive the fixture and the test ends with weeks starting on Monday, so the start
  // is put back to Sunday for later tests. This runs even if an assertion ended the test early.
  void TearDown() override { Settings().Values().SetValue("StartingDayOfWeek", 0); }

  TFilterState NewState() {
    TFilterState state;
    // The lambda keeps a pointer to the fixture and reads its lists when called, so a state must
    // not be used after the fixture is gone.
    state.SetValueListsSource([this] { return lists; });
    return state;
  }

  // The visibility the model gives: shown and passing, or a visible child.
  std::vector<std::uint8_t> Expected(const std::vector<TTaskNode>& nodes, const FilterCase& filter, int weekStart,
                                     bool hideCompleted) {
    std::vector<std::uint8_t> visible(nodes.size(), 0);
    // Going from the end to the start handles children before their parent, so a single pass
    // carries visibility up through all levels. This needs nodes in which a parent stands before
    // its children.
    for (int n = static_cast<int>(nodes.size()) - 1; n >= 0; --n) {
      const Task& t = tasks[static_cast<std::size_t>(nodes[n].Item->ID() - 1)];
      // Hiding completed tasks spares those marked as always visible, but they still have to pass
      // the filter.
      const bool shown = t.completed < 100 || !hideCompleted || t.alwaysVisible;
      if (shown && filter.passes(t, weekStart)) visible[n] = 1;
      // A parent is shown for the sake of a visible child even if it fails the filter or is a
      // hidden completed task itself.
      if (visible[n] && nodes[n].Parent >= 0) visible[static_cast<std::size_t>(nodes[n].Parent)] = 1;
    }
    return visible;
  }

  void Compare(TFilterState& state, const FilterCase& filter, int weekStart, const char* how) {
    const std::vector<TTaskNode> nodes = BuildTaskNodes(list, false);
    // Makes sure no task is missing before the model is compared node by node. A failure here
    // leaves only this function, and the test goes on with the next filter.
    ASSERT_EQ(nodes.size(), tasks.size());
    for (const bool hide : {false, true}) {
      const TTaskVisibility got = ApplyTaskFilter(nodes, state.Verdict(), hide);
      const std::vector<std::uint8_t> expected = Expected(nodes, filter, weekStart, hide);
      int differences = 0;
      // Stops after five differences, so that one wrong rule does not report hundreds of tasks.
      // The count below still covers the whole tree.
      for (std::size_t n = 0; n < nodes.size() && differences < 5; ++n) {
        if (got.Visible[n] != expected[n]) {
          ++differences;
          ADD_FAILURE() << filter.name << " (" << how << ", week from " << weekStart << ", hide " << hide << "): task "
                        << nodes[n].Item->ID() << " \"" << nodes[n].Item->Description.toStdString() << "\" shown "
                        << int(got.Visible[n]) << ", model " << int(expected[n]);
        }
      }
      EXPECT_EQ(got.VisibleTaskCount, std::count(expected.begin(), expected.end(), 1)) << filter.name;
    }
  }

  itemtest::ScopedSwitches plain{false, false};
  // Fixes the time at 14:24 on 29 February, so the rules around today agree with kToday. The part
  // of the day is not zero, so code that compares with the moment instead of the day would differ
  // from the model.
  TScopedClock clock{kToday + 0.6};
  // Declared before the list that is given its address, so the list is destroyed first.
  itemtest::RecordingStore store;
  TAppointmentList list;
  std::vector<Task> tasks;
  TFilterValueLists lists;
  QTemporaryDir dir;
};

TEST_F(FilterModelTest, EachFilterShowsTheModelsTasksAndAgainAfterSavingAndLoading) {
  const QString file = dir.filePath(QStringLiteral("Filters.ini"));
  for (const int weekStart : {0, 1}) {
    Settings().Values().SetValue("StartingDayOfWeek", weekStart);
    TFilterState pane = NewState();
    for (const FilterCase& filter : kFilters) {
      // The rows as the pane reads them from their texts.
      pane.SelectFilter(-1);
      pane.ClearRows();
      for (std::size_t r = 0; r < filter.rules.size(); ++r) {
        // ClearRows leaves one row to fill, so only the second and later rules need a new one.
        if (r > 0) pane.AddRow();
        pane.SetRow(static_cast<int>(r), ParseRuleText(QString::fromUtf8(filter.rules[r]), lists, kToday));
      }
      pane.SetMatchType(filter.matchType);
      Compare(pane, filter, weekStart, "typed");
      const int index = pane.SaveRowsAs(QString::fromUtf8(filter.name), [](const QString&) { return true; });
      ASSERT_GE(index, 0);
      // The stored texts read back as the rules the pane was given.
      const QStringList& stored = pane.Filters()[index].Rules;
      ASSERT_EQ(stored.size(), static_cast<qsizetype>(filter.rules.size())) << filter.name;
      for (qsizetype r = 0; r < stored.size(); ++r) {
        // Compares the parsed rules, not the texts, since the pane may write the same rule in a
        // different form.
        EXPECT_EQ(ParseRuleText(stored[r], lists, kToday),
                  ParseRuleText(QString::fromUtf8(filter.rules[static_cast<std::size_t>(r)]), lists, kToday))
            << filter.name << ": " << stored[r].toStdString();
      }
    }
    ASSERT_TRUE(SaveFilterList(pane.Filters(), file));

    // A fresh state has nothing from the pane, so what it shows can only come from the file.
    TFilterState loaded = NewState();
    ASSERT_TRUE(LoadFilterList(loaded.Filters(), file));
    // The loop below pairs filters with the table by index, so the file has to keep both their
    // number and their order.
    ASSERT_EQ(loaded.Filters().Count(), static_cast<int>(std::size(kFilters)));
    for (std::size_t i = 0; i < std::size(kFilters); ++i) {
      ASSERT_TRUE(loaded.SelectFilter(static_cast<int>(i)));
      EXPECT_EQ(loaded.MatchType(), kFilters[i].matchType) << kFilters[i].name;
      Compare(loaded, kFilters[i], weekStart, "saved and loaded");
    }
  }
}

}  // namespace
}  // namespace zelvane
