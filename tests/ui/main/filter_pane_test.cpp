// The filter pane and its tabs in the real main window, used with the mouse
// and keys: rules built, saved under a name, tabs clicked, dragged, renamed
// and deleted through their menu, Ctrl+Tab through them, completed tasks
// hidden, the schedule's caption and new tasks' category from the filter.
#include <gtest/gtest.h>

#include <QLabel>
#include <QRadioButton>

#include "data/items/appointment.h"
#include "tests/ui/controls/on_screen.h"
#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/main/dialog_answers.h"
#include "tests/ui/main/filter_world.h"
#include "ui/main/schedule_pane.h"

namespace zelvane {
namespace {

using test::NameBox;
using test::TFilterWorld;
using test::TModalScript;

// These tests drive the real main window through TFilterWorld and check a filter by what it leaves
// behind: the tasks in the tree, the tabs, the captions and the text of "Filters.ini". Each test
// makes its own world, fills rule rows and, where a named filter is needed, presses Save with a
// TModalScript already waiting to answer the name box. The tab at index 0 is "All", the unnamed
// filter; saved filters follow it. kEverything holds the descriptions of the six tasks the world
// inserts, so it must change together with that list.
const QStringList kEverything{"House", "Paint the hall", "Fix the roof", "Tax return", "Old chore", "Kept chore"};

// The list is taken by value, so sorting leaves kEverything as it is. It uses the same sort as
// ShownSorted, which lets the two be compared while siblings move in the tree.
QStringList Sorted(QStringList names) {
  names.sort();
  return names;
}

TEST(FilterPaneTest, RulesBuiltWithTheMouseFilterTheTreeAndTheStatusBar) {
  TFilterWorld world;
  EXPECT_EQ(world.ShownSorted(), Sorted(kEverything));
  ASSERT_EQ(world.Frame().Rows().size(), 1u);
  // The capitals are deliberate: "ROOF" has to find "Fix the roof", so the match ignores case.
  world.FillRow(0, "Task Description", "contains", "ROOF");
  // The parent stays with its matching subtask.
  EXPECT_EQ(world.Shown(), (QStringList{"House", "Fix the roof"}));
  // The count takes in House, which is shown only for its subtask: one match and one parent give
  // 2.
  EXPECT_EQ(world.window->TaskTree().Model().VisibleTaskCount(), 2);
  EXPECT_TRUE(test::Child<QLabel>(*world.window, "TodoStatus").text().startsWith("2 / "));

  // A second row under Match any adds the highest-priority task.
  world.Press(world.Frame().AAdd);
  ASSERT_EQ(world.Frame().Rows().size(), 2u);
  // Only "Tax return" is stored with priority 0, the value that "Highest" selects here.
  world.FillRow(1, "Priority", "is equal", "Highest");
  EXPECT_EQ(world.Shown(), QStringList{}) << "Match all: no task is both";
  // This is Match any: the roof rule gives House and its subtask, the priority rule adds "Tax
  // return".
  QTest::mouseClick(world.Frame().SpTBXRadioButton2, Qt::LeftButton);
  EXPECT_EQ(world.Shown(), (QStringList{"House", "Fix the roof", "Tax return"}));

  // Removing the rows leaves one empty row that passes everything.
  QTest::mouseClick(world.Row(1).SpeedButton1, Qt::LeftButton);
  // Row 1 went first because Row looks rows up by position. Removing the last remaining row clears
  // it instead of leaving the pane without rows.
  QTest::mouseClick(world.Row(0).SpeedButton1, Qt::LeftButton);
  ASSERT_EQ(world.Frame().Rows().size(), 1u);
  EXPECT_EQ(world.Row(0).FieldCombo->currentIndex(), -1);
  EXPECT_EQ(world.ShownSorted(), Sorted(kEverything));
}

TEST(FilterPaneTest, CompletedTasksHideButAlwaysVisibleOnesAndParentsStay) {
  TFilterWorld world;
  world.window->TaskTree().AHideCompleted->trigger();
  // "Paint the hall" and "Old chore" stand at 100 and go; "Fix the roof" at 40 is still open, and
  // "Kept chore" is at 100 but marked AlwaysVisible. That leaves four.
  EXPECT_EQ(world.ShownSorted(), Sorted({"House", "Fix the roof", "Tax return", "Kept chore"}));
  EXPECT_TRUE(test::Child<QLabel>(*world.window, "TodoStatus").text().startsWith("4 / "));
  // AlwaysVisible lifts only the hiding of completed tasks, not the filter.
  world.FillRow(0, "Task Description", "contains", "chore");
  EXPECT_EQ(world.Shown(), QStringList{"Kept chore"});
  // A second trigger switches the hiding off again while the "chore" rule stays, so the completed
  // "Old chore" returns.
  world.window->TaskTree().AHideCompleted->trigger();
  EXPECT_EQ(world.ShownSorted(), Sorted({"Old chore", "Kept chore"}));
}

TEST(FilterPaneTest, SavedFiltersBecomeTabsThatAreSwitchedDraggedRenamedAndDeleted) {
  TFilterWorld world;
  TfrmZLVMain& window = *world.window;
  world.FillRow(0, "Task Description", "contains", "roof");
  {
    // The answer has to be in place before the press that opens the name box.
    TModalScript script{NameBox("Roof")};
    world.Press(world.Frame().ASave);
  }
  ASSERT_EQ(world.Tabs().count(), 2);
  EXPECT_EQ(world.Tabs().tabText(1), QString("Roof"));
  EXPECT_EQ(world.Tabs().currentIndex(), 1);
  // The file counts saved filters from 0 and leaves "All" out, so the tab at index 1 is stored as
  // Name[0].
  EXPECT_TRUE(world.FiltersIni().contains("Name[0]=Roof")) << world.FiltersIni().toStdString();
  EXPECT_TRUE(world.FiltersIni().contains("Rule[0][0]=0;0;\"roof\""));
  EXPECT_EQ(test::Child<QLabel>(window, "pnlScheduleCaptionLabel").text(), QString("Schedule (Filtered)"));

  // "All" brings back the unnamed filter's empty rows.
  world.ClickTab(0);
  EXPECT_EQ(world.ShownSorted(), Sorted(kEverything));
  EXPECT_EQ(test::Child<QLabel>(window, "pnlScheduleCaptionLabel").text(), QString("Schedule"));
  world.FillRow(0, "Priority", "is equal", "Highest");
  {
    TModalScript script{NameBox("Top")};
    world.Press(world.Frame().ASave);
  }
  ASSERT_EQ(world.Tabs().count(), 3);
  EXPECT_EQ(world.Shown(), QStringList{"Tax return"});

  // Ctrl+Tab wraps to All; Ctrl+Shift+Tab from All goes to the last tab.
  world.Activate();
  // "Top" at index 2 is the current and last tab, so the next one is index 0.
  QTest::keyClick(&window, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(world.Tabs().currentIndex(), 0);
  QTest::keyClick(&window, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(world.Tabs().currentIndex(), 1);
  EXPECT_EQ(world.Shown(), (QStringList{"House", "Fix the roof"}));
  // Qt reports Shift+Tab as Key_Backtab. Two presses go from tab 1 to 0 and from there round to 2.
  QTest::keyClick(&window, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(&window, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(world.Tabs().currentIndex(), 2);

  // "All" never moves and nothing lands in front of it.
  world.DragTab(2, 0);
  EXPECT_EQ(world.Tabs().tabText(0), QString("All"));
  world.DragTab(0, 2);
  EXPECT_EQ(world.Tabs().tabText(0), QString("All"));
  // Saved tabs may change places: Roof, Top becomes Top, Roof. The numbering in the file follows
  // the new order, and the dragged tab's filter stays the active one.
  world.DragTab(2, 1);
  EXPECT_EQ(world.Tabs().tabText(1), QString("Top"));
  EXPECT_EQ(world.Tabs().tabText(2), QString("Roof"));
  EXPECT_TRUE(world.FiltersIni().contains("Name[0]=Top"));
  EXPECT_EQ(world.Shown(), QStringList{"Tax return"});

  // Rename and Delete from the tab menu; All offers neither.
  {
    TModalScript script{NameBox("Highest first")};
    world.TabMenu(1, world.Filters().Panel().TabPopupRename);
  }
  EXPECT_EQ(world.Tabs().tabText(1), QString("Highest first"));
  EXPECT_TRUE(world.FiltersIni().contains("Name[0]=Highest first"));
  {
    // Delete asks first; the question is recognised by the filter's name and answered with Yes.
    TModalScript script{test::Box("Highest first", mrYes)};
    world.TabMenu(1, world.Filters().Panel().TabPopupDelete);
  }
  ASSERT_EQ(world.Tabs().count(), 2);
  EXPECT_EQ(world.Tabs().tabText(1), QString("Roof"));
  EXPECT_FALSE(world.FiltersIni().contains("Highest first"));
  // The event is sent by hand because TabMenu insists on an enabled entry, and for "All" both
  // entries must be disabled.
  const QPoint allTab = world.Tabs().tabRect(0).center();
  QContextMenuEvent onAll(QContextMenuEvent::Mouse, allTab, world.Tabs().mapToGlobal(allTab));
  QCoreApplication::sendEvent(&world.Tabs(), &onAll);
  EXPECT_FALSE(world.Filters().Panel().TabPopupRename->isEnabled());
  EXPECT_FALSE(world.Filters().Panel().TabPopupDelete->isEnabled());
  world.Filters().Panel().FilterTabPopup->hide();

  // The next start reads the tabs back from "Filters.ini".
  world.window.reset();
  // The global pointer must not go on naming the destroyed window when the next one is made.
  frmZLVMain = nullptr;
  ASSERT_TRUE(world.Start(world.File("filters.zlv")));
  ASSERT_EQ(world.Tabs().count(), 2);
  EXPECT_EQ(world.Tabs().tabText(1), QString("Roof"));
  EXPECT_EQ(world.Tabs().currentIndex(), 0);
}

TEST(FilterPaneTest, SavingUnderAnExistingNameAsksAndNoKeepsTheStoredFilter) {
  TFilterWorld world;
  world.FillRow(0, "Task Description", "contains", "roof");
  {
    TModalScript script{NameBox("Mine")};
    world.Press(world.Frame().ASave);
  }
  world.ClickTab(0);
  world.FillRow(0, "Task Description", "contains", "tax");
  {
    // Two answers, used in order: the same name again, then No to the question about replacing it.
    TModalScript script{NameBox("Mine"), test::Box("already exists", mrNo)};
    world.Press(world.Frame().ASave);
  }
  // No second "Mine" appears, and the file still holds the rule saved first.
  EXPECT_EQ(world.Tabs().count(), 2);
  EXPECT_TRUE(world.FiltersIni().contains("\"roof\""));
  EXPECT_FALSE(world.FiltersIni().contains("\"tax\""));
}

TEST(FilterPaneTest, ATabChangeKeepsTheFocusedTaskOrItsNearestVisibleAncestor) {
  TFilterWorld world;
  world.FillRow(0, "Task Description", "contains", "hall");
  {
    TModalScript script{NameBox("Hall")};
    world.Press(world.Frame().ASave);
  }
  world.ClickTab(0);
  TTaskTreePane& tree = world.window->TaskTree();
  // IDs follow the order of the world's inserts: House is 1, "Paint the hall" 2, "Fix the roof" 3.
  tree.GoToTask(*world.window->Appointments().FindByID(3));  // Fix the roof
  // The Hall filter hides "Fix the roof", so the focus moves up to its parent House, which is
  // shown for "Paint the hall".
  world.ClickTab(1);
  EXPECT_EQ(tree.Model().NodeItem(tree.View().CurrentNode())->Description, QString("House"));
  tree.GoToTask(*world.window->Appointments().FindByID(2));  // Paint the hall
  world.ClickTab(0);
  EXPECT_EQ(tree.Model().NodeItem(tree.View().CurrentNode())->Description, QString("Paint the hall"));
}

TEST(FilterPaneTest, TheFilterPaneHidesAndItsCategoryGoesToNewTasks) {
  // Garden is the first category inserted, so its ID is 1, the number expected on the new task
  // below.
  TFilterWorld world({"INSERT INTO TCategory (Name) VALUES ('Garden')"});
  world.FillRow(0, "Categories", "contains", "Garden");
  EXPECT_EQ(world.Shown(), QStringList{});
  world.window->TaskTree().QuickTask(false);
  TAppointmentList& items = world.window->Appointments();
  const TAppointment& made = *items.GetItem(items.Count() - 1);
  EXPECT_EQ(made.CategoryIDs(), TArrayOfInteger{1});

  QTest::mouseClick(world.Frame().ToolBar->widgetForAction(world.Frame().AClosePane), Qt::LeftButton);
  EXPECT_FALSE(world.Filters().Panel().isVisible());
  EXPECT_FALSE(world.Filters().AFilter->isChecked());
  EXPECT_FALSE(world.window->RC.Values().GetBool(QStringLiteral("ShowFilterPane")));
  world.Filters().AFilter->trigger();
  // isVisibleTo asks whether the pane would show with its window, so the check doesn't depend on
  // the window being on screen.
  EXPECT_TRUE(world.Filters().Panel().isVisibleTo(world.window.get()));
}

}  // namespace
}  // namespace zelvane
