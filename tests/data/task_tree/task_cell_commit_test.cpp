// Editing in cells: which cells open an editor over a selection, which
// tasks a change applies to (the Yes / No / Cancel question), and what each
// column does with the typed text, unreadable text included.
#include "data/task_tree/task_cell_commit.h"

#include <gtest/gtest.h>

#include "data/shared/control_lists.h"
#include "data/shared/user_formats.h"
#include "data/task_tree/task_columns.h"
#include "tests/data/task_tree/task_tree_fixtures.h"

namespace zelvane::treetest {
namespace {

using itemtest::Day;

// Sets up Child below Parent and two more top-level tasks, with a fixed date pattern so that typed
// dates read the same under any locale.
class TaskCellCommitTest : public TaskTreeTest {
 protected:
  void SetUp() override {
    TUserFormats formats = m_formats;
    formats.ShortDateFormat = QStringLiteral("dd/MM/yyyy");
    SetUserFormats(formats);
    Task(1, "Parent");
    Task(2, "Child", 1);
    Task(3, "Other");
    Task(4, "Third");
    model.Rebuild();
  }
  // m_formats was copied when the fixture was constructed, before SetUp changed the pattern, so
  // this puts the earlier formats back.
  void TearDown() override { SetUserFormats(m_formats); }
  TAppointment* Item(const char* name) { return model.NodeItem(NodeNamed(name)); }

  // Aggregation is on for the whole fixture, which is what locks a parent's duration cell.
  itemtest::ScopedSwitches m_switches{true, false};
  TUserFormats m_formats = UserFormats();
};

TEST_F(TaskCellCommitTest, WhichCellsMayBeEdited) {
  // Some of these columns show derived values, such as 4, the scheduled duration, and 17, the path
  // of the parent, so there is nothing to type into them.
  for (int never : {0, 2, 4, 10, 11, 17}) EXPECT_FALSE(MayEditCell(model, Nodes({"Other"}), never)) << never;
  EXPECT_TRUE(MayEditCell(model, Nodes({"Other"}), kColDuration));
  // A parent's rolled-up cells are locked while aggregation is on; its
  // description and created date are not.
  EXPECT_FALSE(MayEditCell(model, Nodes({"Other", "Parent"}), kColDuration));
  EXPECT_TRUE(MayEditCell(model, Nodes({"Parent"}), kColTask));
  EXPECT_TRUE(MayEditCell(model, Nodes({"Parent"}), kColCreated));
  EXPECT_TRUE(MayEditCell(model, Nodes({"Parent"}), kColCategories));
  // The completion date only of finished tasks.
  EXPECT_FALSE(MayEditCell(model, Nodes({"Other"}), kColDateCompleted));
  Item("Other")->SetCompleted(100);
  EXPECT_TRUE(MayEditCell(model, Nodes({"Other"}), kColDateCompleted));
  // One task that may not be edited locks the cell for the whole selection: Other is finished,
  // Third is not.
  EXPECT_FALSE(MayEditCell(model, Nodes({"Other", "Third"}), kColDateCompleted));
  {
    // The same selection was refused above. With aggregation off the parent's duration is its own
    // value and can be typed.
    itemtest::ScopedSwitches off(false, false);
    EXPECT_TRUE(MayEditCell(model, Nodes({"Other", "Parent"}), kColDuration));
  }
}

TEST_F(TaskCellCommitTest, TheQuestionDecidesWhichTasksChange) {
  const std::vector<TNodeId> three = Nodes({"Child", "Other", "Third"});
  const TNodeId edited = NodeNamed("Other");
  // CommitTargets takes the question as a function, so that it can leave it unasked; this wraps a
  // fixed answer in such a function.
  auto answer = [](TApplyAnswer a) { return [a] { return a; }; };
  // Yes changes the whole selection, No the edited task alone, and Cancel yields an empty list, so
  // nothing is written.
  EXPECT_EQ(CommitTargets(edited, three, kColDuration, answer(TApplyAnswer::Yes)), three);
  EXPECT_EQ(CommitTargets(edited, three, kColDuration, answer(TApplyAnswer::No)), std::vector<TNodeId>{edited});
  EXPECT_TRUE(CommitTargets(edited, three, kColDuration, answer(TApplyAnswer::Cancel)).empty());
  // No question for the description, nor for one task.
  int asked = 0;
  // Answers Yes, so a question asked by mistake would also show up as a longer list of targets in
  // the first check below.
  auto count = [&] {
    ++asked;
    return TApplyAnswer::Yes;
  };
  EXPECT_EQ(CommitTargets(edited, three, kColTask, count), std::vector<TNodeId>{edited});
  EXPECT_EQ(CommitTargets(edited, {edited}, kColDuration, count), std::vector<TNodeId>{edited});
  EXPECT_EQ(asked, 0);
}

TEST_F(TaskCellCommitTest, EachColumnWritesItsValueAndKeepsItOnUnreadableText) {
  TAppointment* task = Item("Other");
  task->DateCreated = Day(2026, 1, 2);
  task->BeginDate = Day(2026, 3, 4);
  task->Color = 77;
  // The row with the unknown status expects this value to survive.
  task->Status = kStatusDelegated;
  struct Case {
    int column;
    const char* text;
    std::function<bool(TAppointment&)> holds;
  };
  // The rows run in order on one task and build on each other. A row with unreadable text expects
  // the value written before it: "not a date" must leave 5 June 2026 in place. Status and
  // completion move together, so "Completed" sets 100 and "Deferred" takes it back to 0; the rows
  // for the completion date stand between the two, while the task is finished.
  const Case cases[] = {
      {kColTask, "Renamed", [](TAppointment& t) { return t.Description == QLatin1String("Renamed"); }},
      {kColDuration, "2 h", [](TAppointment& t) { return t.Duration == 120; }},
      {kColCreated, "05/06/2026", [](TAppointment& t) { return t.DateCreated == Day(2026, 6, 5); }},
      {kColCreated, "not a date", [](TAppointment& t) { return t.DateCreated == Day(2026, 6, 5); }},
      {kColDue, "31/12/2026", [](TAppointment& t) { return t.BeginDate == Day(2026, 12, 31); }},
      {kColDue, "32/13/2026", [](TAppointment& t) { return t.BeginDate == Day(2026, 12, 31); }},
      {kColColor, "255", [](TAppointment& t) { return t.Color == 255; }},
      {kColColor, "red", [](TAppointment& t) { return t.Color == 255; }},
      {kColStatus, "no such status", [](TAppointment& t) { return t.Status == kStatusDelegated; }},
      {kColStatus, "Completed", [](TAppointment& t) { return t.Completed == 100 && t.Status == kStatusCompleted; }},
      {kColDateCompleted, "07/07/2026", [](TAppointment& t) { return t.DateCompleted == Day(2026, 7, 7); }},
      {kColDateCompleted, "??", [](TAppointment& t) { return t.DateCompleted == Day(2026, 7, 7); }},
      {kColStatus, "Deferred", [](TAppointment& t) { return t.Completed == 0 && t.Status == kStatusDeferred; }},
  };
  // Looked up once before the loop, because the first row renames the task.
  const TNodeId node = NodeNamed("Other");
  for (const Case& c : cases) {
    // The count is taken anew for each row, since exactly one save is expected per commit, even
    // when the text was unreadable and the value stayed as it was.
    const std::size_t saves = store.savedTasks.size();
    CommitCellText(model, {node}, c.column, QString::fromUtf8(c.text));
    EXPECT_TRUE(c.holds(*task)) << c.column << " " << c.text;
    EXPECT_EQ(store.savedTasks.size(), saves + 1) << "saved at once";
  }
}

TEST_F(TaskCellCommitTest, AChangeForSeveralTasksSavesEach) {
  CommitCellText(model, Nodes({"Other", "Third"}), kColDuration, QStringLiteral("3 d"));
  // Durations are kept in minutes and a day counts as 24 hours, so "3 d" is 4320.
  EXPECT_EQ(Item("Other")->Duration, 3 * 24 * 60);
  EXPECT_EQ(Item("Third")->Duration, 3 * 24 * 60);
  EXPECT_EQ(store.savedTasks.size(), 2U);
  // A failed save leaves the task as its row has it, and the error goes on.
  store.failFor = {QStringLiteral("Third!")};
  EXPECT_THROW(CommitCellText(model, Nodes({"Third"}), kColTask, QStringLiteral("Third!")), std::runtime_error);
  // The counter covers the whole test, so the two successful saves above must not have added a
  // reload.
  EXPECT_EQ(store.reloads, 1);
}

}  // namespace
}  // namespace zelvane::treetest
