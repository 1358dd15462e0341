// The filter pane's state without its widgets: saving, loading, removing and
// moving named filters, the questions other parts ask, a verdict that follows
// the day, and notes converted once however often the filter changes.
#include "data/filters/filter_state.h"

#include <gtest/gtest.h>

#include "data/filters/filter_tabs.h"
#include "data/settings/program_settings.h"
#include "data/shared/clock.h"
#include "tests/data/items/item_fixtures.h"

namespace zelvane {
namespace {

using itemtest::AddItem;
using itemtest::Day;

TFilterRule Text(int field, int relation, const char* value) {
  return TFilterRule{field, relation, QString::fromUtf8(value)};
}

class FilterStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    list.SetStore(&store);
    // A stored rule holds only the name of a category or assignee. The state looks it up in these
    // lists when it loads the rule, so "Garden" becomes 7.
    state.SetValueListsSource([] {
      TFilterValueLists lists;
      lists.Categories = {{QStringLiteral("Garden"), 7}};
      lists.Assignees = {{QStringLiteral("Ann Lee"), 3}};
      return lists;
    });
  }
  // Settings() outlives a test, and tests here turn this value off. A new TFilter takes its start
  // value from it, so without the reset a later test could begin with filters that do not apply to
  // the schedule.
  void TearDown() override { Settings().Values().SetValue("ApplyFilterToSchedule", true); }

  TScopedClock clock{Day(2024, 2, 29) + 0.5};
  itemtest::RecordingStore store;
  TAppointmentList list;
  TFilterState state;
};

TEST_F(FilterStateTest, StartsOnAllWithOneEmptyRowThatPassesEverything) {
  TAppointment* task = AddItem(list, 1, true);
  EXPECT_EQ(state.CurrentFilter(), -1);
  ASSERT_EQ(state.Rows().size(), 1u);
  EXPECT_TRUE(state.IsFilterEmpty());
  EXPECT_TRUE(state.ItemPasses(*task));
  EXPECT_EQ(state.GetCategoryFilterID(), 0);
}

TEST_F(FilterStateTest, SaveUnderANewOrAnExistingName) {
  state.SetRow(0, Text(kFieldDescription, kRelContains, "x"));
  bool added = false;
  int asked = 0;
  // The comma operator counts the call before giving the answer, so asked shows whether the
  // question about an existing name was put at all.
  auto no = [&](const QString&) { return ++asked, false; };
  auto yes = [&](const QString&) { return ++asked, true; };
  // The result is the filter's index, or -1 when the answer is No. The name is new here, so the
  // callback that refuses is not even asked.
  EXPECT_EQ(state.SaveRowsAs("Work", no, &added), 0);
  EXPECT_TRUE(added);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(state.Filters()[0].Rules, QStringList{"0;0;\"x\""});
  EXPECT_EQ(state.Filters()[0].MatchType, kMatchAll);

  // Answering No leaves the stored filter as it was.
  state.SetRow(0, Text(kFieldDescription, kRelContains, "y"));
  EXPECT_EQ(state.SaveRowsAs("Work", no, &added), -1);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(state.Filters()[0].Rules, QStringList{"0;0;\"x\""});
  EXPECT_EQ(state.SaveRowsAs("Work", yes, &added), 0);
  EXPECT_FALSE(added);
  EXPECT_EQ(state.Filters()[0].Rules, QStringList{"0;0;\"y\""});

  // An empty name is "Untitled"; names compare exactly.
  EXPECT_EQ(state.SaveRowsAs(QString(), no), 1);
  EXPECT_EQ(state.Filters()[1].Name, QString("Untitled"));
  // "work" differs from "Work" only in case and still gets a new index, 2; had the two matched,
  // the callback's No would have given -1.
  EXPECT_EQ(state.SaveRowsAs("work", no), 2);
  EXPECT_EQ(state.Filters().Count(), 3);
}

TEST_F(FilterStateTest, SelectingAFilterLoadsItsRulesAndSettings) {
  auto filter = std::make_unique<TFilter>("Garden jobs");
  filter->MatchType = kMatchAny;
  filter->ApplyToSchedule = false;
  // "4;8" has a relation that needs no value, so the rule ends after two parts. $20$00 is the
  // escaped space of "Ann Lee", low byte first, and has to be undone before the name can be found
  // in the list and give 3.
  filter->Rules = {"10;0;\"Garden\"", "4;8", "11;2;\"Ann$20$00Lee\""};
  state.Filters().Add(std::move(filter));
  state.Filters().Add(std::make_unique<TFilter>("Empty"));

  EXPECT_TRUE(state.SelectFilter(0));
  EXPECT_FALSE(state.SelectFilter(0));  // already current: nothing reloads
  ASSERT_EQ(state.Rows().size(), 3u);
  EXPECT_EQ(state.Rows()[0].ListValue, 7);
  EXPECT_EQ(state.Rows()[1].Relation, kRelToday);
  EXPECT_EQ(state.MatchType(), kMatchAny);
  EXPECT_FALSE(state.ApplyToSchedule());
  EXPECT_FALSE(state.IsFilterEmpty());
  EXPECT_EQ(state.GetCategoryFilterID(), 7);
  EXPECT_EQ(state.GetAssigneeFilterID(), 3);
  EXPECT_EQ(state.RuleTexts(), state.Filters()[0].Rules);

  // A filter without rules shows one empty row.
  EXPECT_TRUE(state.SelectFilter(1));
  EXPECT_EQ(state.Rows().size(), 1u);
  EXPECT_EQ(state.MatchType(), kMatchAll);

  // "All": Match all, Apply to Schedule from the setting.
  Settings().Values().SetValue("ApplyFilterToSchedule", false);
  EXPECT_TRUE(state.SelectFilter(-1));
  EXPECT_EQ(state.Rows().size(), 1u);
  // The "Empty" filter shown before was made while the setting was on, so this false comes from
  // the setting and is not left over.
  EXPECT_FALSE(state.ApplyToSchedule());

  // Beyond the list nothing loads.
  state.SetRow(0, Text(kFieldDescription, kRelIs, "keep"));
  state.SelectFilter(9);
  EXPECT_EQ(state.Rows()[0].Text, QString("keep"));
}

TEST_F(FilterStateTest, MatchTypeAndApplyToScheduleGoToTheFilterOrTheSetting) {
  state.Filters().Add(std::make_unique<TFilter>("A"));
  state.SelectFilter(0);
  state.SetMatchType(kMatchAny);
  state.SetApplyToSchedule(false);
  EXPECT_EQ(state.Filters()[0].MatchType, kMatchAny);
  EXPECT_FALSE(state.Filters()[0].ApplyToSchedule);
  EXPECT_TRUE(Settings().Values().GetBool("ApplyFilterToSchedule"));
  state.SelectFilter(-1);
  // "All" has no stored filter to hold the value, so the call that changed filter "A" above now
  // writes the program setting instead.
  state.SetApplyToSchedule(false);
  EXPECT_FALSE(Settings().Values().GetBool("ApplyFilterToSchedule"));
  // A new filter takes the setting.
  EXPECT_FALSE(TFilter("B").ApplyToSchedule);
}

TEST_F(FilterStateTest, RemovingTheOnlyRowLeavesAnEmptyRowThatPassesEverything) {
  TAppointment* task = AddItem(list, 1, true);
  task->Description = "nothing to see";
  state.SetRow(0, Text(kFieldDescription, kRelContains, "x"));
  // The row has to reject the task first; otherwise the pass after its removal would prove
  // nothing.
  EXPECT_FALSE(state.ItemPasses(*task));
  state.RemoveRow(0);
  ASSERT_EQ(state.Rows().size(), 1u);
  EXPECT_EQ(state.Rows()[0], TFilterRule{});
  EXPECT_TRUE(state.ItemPasses(*task));
  EXPECT_EQ(state.AddRow(), 1);
  state.ClearRows();
  EXPECT_EQ(state.Rows().size(), 1u);
}

TEST_F(FilterStateTest, RemovingMovingAndRenamingNamedFilters) {
  for (const char* name : {"A", "B", "C"}) state.Filters().Add(std::make_unique<TFilter>(name));
  state.Filters()[2].Rules = {"0;0;\"c\""};
  state.SelectFilter(2);
  // The current index moves from 2 to 1 so that it still points at "C", whose rows stay loaded.
  state.RemoveFilter(0);  // before the current one
  EXPECT_EQ(state.CurrentFilter(), 1);
  EXPECT_EQ(state.Rows()[0].Text, QString("c"));
  state.RemoveFilter(1);  // the current one: back to "All" with empty rows
  EXPECT_EQ(state.CurrentFilter(), -1);
  EXPECT_EQ(state.Rows().size(), 1u);
  EXPECT_EQ(state.Rows()[0], TFilterRule{});

  // Only "B" is left after the two removals, so "D" lands at index 1 and its move to 0 pushes "B"
  // to 1. The moved filter also becomes the current one, where "All" was before.
  state.Filters().Add(std::make_unique<TFilter>("D"));
  state.MoveFilter(1, 0);
  EXPECT_EQ(state.CurrentFilter(), 0);
  EXPECT_EQ(state.Filters()[0].Name, QString("D"));
  // Renaming keeps an empty name as it is, unlike saving, which turns it into "Untitled".
  state.RenameCurrentFilter(QString());
  EXPECT_EQ(state.Filters()[0].Name, QString());
  EXPECT_EQ(IndexOfFilterName(state.Filters(), "B"), 1);
  EXPECT_EQ(IndexOfFilterName(state.Filters(), "b"), -1);
}

TEST_F(FilterStateTest, DefaultCategoryAndAssigneeComeFromTheFirstRowOfTheirKind) {
  struct Case {
    const char* name;
    std::vector<TFilterRule> rows;
    int category;
  };
  // The ID comes from the first category row, and only if its relation is "contains" or "is". A
  // negative relation gives 0 and ends the search, so "is not Garden" hides the later "is Home".
  // The fourth value of a rule is the chosen ID: 0 is the "Empty" entry, and a missing one, as for
  // "Shed", gives 0 too.
  const Case cases[] = {
      {"contains", {TFilterRule{kFieldCategories, kRelContains, "Garden", 7}}, 7},
      {"is", {TFilterRule{kFieldCategories, kRelIs, "Garden", 7}}, 7},
      {"does not contain", {TFilterRule{kFieldCategories, kRelNotContains, "Garden", 7}}, 0},
      {"Empty chosen", {TFilterRule{kFieldCategories, kRelIs, "Empty", 0}}, 0},
      {"nothing chosen", {TFilterRule{kFieldCategories, kRelIs, "Shed"}}, 0},
      {"only the first row counts",
       {TFilterRule{kFieldCategories, kRelIsNot, "Garden", 7}, TFilterRule{kFieldCategories, kRelIs, "Home", 9}}, 0},
      {"after rows of other kinds",
       {Text(kFieldDescription, kRelContains, "x"), TFilterRule{kFieldCategories, kRelContains, "Home", 9}}, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state.ClearRows();
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      if (i > 0) state.AddRow();
      state.SetRow(static_cast<int>(i), c.rows[i]);
    }
    EXPECT_EQ(state.GetCategoryFilterID(), c.category);
    EXPECT_EQ(state.GetAssigneeFilterID(), 0);
  }
}

TEST_F(FilterStateTest, TheVerdictFollowsTheDay) {
  TAppointment* task = AddItem(list, 1, true);
  task->DateCreated = Day(2024, 2, 29) + 0.25;
  state.SetRow(0, TFilterRule{kFieldCreated, kRelToday});
  EXPECT_TRUE(state.ItemPasses(*task));
  // 0.01 of a day is about 00:14 on 1 March. No row changes, so the state itself has to notice the
  // new day; a verdict kept from the first call would still pass the task, created at 06:00 the
  // day before.
  clock.Set(Day(2024, 3, 1) + 0.01);
  EXPECT_FALSE(state.ItemPasses(*task));
  EXPECT_EQ(state.Verdict().Context().Today, static_cast<int>(Day(2024, 3, 1)));
}

TEST_F(FilterStateTest, NotesAreConvertedOnceAcrossFilterChanges) {
  std::vector<TAppointment*> tasks;
  for (int id = 1; id <= 3; ++id) {
    TAppointment* task = AddItem(list, id, true);
    task->Notes = {QStringLiteral("{\\rtf1\\ansi Note %1 about {\\b paint}\\par}").arg(id)};
    tasks.push_back(task);
  }
  auto passing = [&] {
    int n = 0;
    for (TAppointment* task : tasks) n += state.ItemPasses(*task) ? 1 : 0;
    return n;
  };
  state.SetRow(0, Text(kFieldNotes, kRelContains, "PAINT"));
  EXPECT_EQ(passing(), 3);
  EXPECT_EQ(state.NotesCache().Conversions(), 3);
  // The cache outlives a change of rows. Only the second task matches now, and its text comes from
  // the first conversion, so the count stays at 3.
  state.SetRow(0, Text(kFieldNotes, kRelContains, "note 2"));
  EXPECT_EQ(passing(), 1);
  state.SetMatchType(kMatchAny);
  EXPECT_EQ(passing(), 1);
  EXPECT_EQ(state.NotesCache().Conversions(), 3);
  // A changed note is read again, and only that one.
  tasks[0]->Notes = {QStringLiteral("note 2 as plain text")};
  EXPECT_EQ(passing(), 2);
  EXPECT_EQ(state.NotesCache().Conversions(), 4);
  // Edited in place: the item's lines detach from the cache's copy.
  tasks[1]->Notes[0] = QStringLiteral("nothing");
  EXPECT_EQ(passing(), 1);
  // The second task dropped out and needed the fifth conversion. Had the cache shared the edited
  // storage, it would have seen no difference and kept the old text.
  EXPECT_EQ(state.NotesCache().Conversions(), 5);
  // The same lines in new storage (a reload) compare equal by content.
  tasks[2]->Notes = QStringList{QStringLiteral("{\\rtf1\\ansi Note 3 about {\\b paint}\\par}")};
  EXPECT_EQ(passing(), 1);
  EXPECT_EQ(state.NotesCache().Conversions(), 5);
}

TEST(FilterTabsTest, TabsWrapAndAllStaysFirst) {
  EXPECT_EQ(NextFilterTab(3, 4, false), 0);  // after the last: All
  EXPECT_EQ(NextFilterTab(0, 4, true), 3);   // before All: the last
  EXPECT_EQ(NextFilterTab(1, 4, false), 2);
  EXPECT_EQ(NextFilterTab(0, 1, false), 0);
  EXPECT_FALSE(CanReorderFilterTab(0, 2));
  EXPECT_FALSE(CanReorderFilterTab(2, 0));
  EXPECT_TRUE(CanReorderFilterTab(2, 1));
  EXPECT_FALSE(CanRenameOrDeleteTab(0));
  // Tabs run one ahead of the filters, tab = index + 1, so tab 0 gives -1, the state's value for
  // "All".
  EXPECT_EQ(FilterIndexOfTab(0), -1);
  EXPECT_EQ(TabOfFilterIndex(2), 3);
}

}  // namespace
}  // namespace zelvane
