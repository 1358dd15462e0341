// The filter pane, the find window and the deleted-items window on a real
// display, at 100 % and 200 %: screenshots of each main state, every text
// drawn, and a rule built with real mouse clicks on the combos.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <vector>

#include "ui/controls/color_selector.h"
#include <QTreeView>
#include <QTreeWidget>

#include "tests/ui/controls/on_screen.h"
#include "tests/ui/controls/screenshot.h"
#include "tests/ui/main/dialog_answers.h"
#include "tests/ui/main/filter_world.h"
#include "ui/dialogs/deleted_items.h"
#include "ui/dialogs/find_window.h"

namespace zelvane {
namespace {

using OnScreenFilters = test::TOnScreenTest;
using test::TFilterWorld;

// Four rules on fields of different kinds are entered one after another, so that the geometry loop
// at the end meets rows with different value controls.
TEST_F(OnScreenFilters, ThePaneWithRulesTabsAndTheFilteredTree) {
  // The category is inserted up front so that the third rule has "Garden" to choose.
  TFilterWorld world({"INSERT INTO TCategory (Name) VALUES ('Garden')"});
  TfrmZLVMain& window = *world.window;
  window.resize(1100, 700);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  test::SaveScreenshot(test::GrabFromScreen(window), "filter_pane_empty");

  // Row 0 is there from the start; each press of AAdd appends the row filled next, so three
  // presses make rows 1 to 3.
  world.FillRow(0, "Task Description", "contains", "roof");
  world.Press(world.Frame().AAdd);
  // No value is given here, nor for the colour rule: those rows keep the value their control
  // starts with.
  world.FillRow(1, "By / Begin Date", "is greater or equal");
  world.Press(world.Frame().AAdd);
  world.FillRow(2, "Categories", "does not contain", "Garden");
  world.Press(world.Frame().AAdd);
  world.FillRow(3, "Color", "is");
  {
    // Saving asks for a name in a modal box, so the answer is scripted before ASave is pressed.
    test::TModalScript script{test::NameBox("A rather long filter name for the tab")};
    world.Press(world.Frame().ASave);
  }
  const QImage shot = test::GrabFromScreen(window);
  test::SaveScreenshot(shot, "filter_pane_rules_and_tabs");
  test::ExpectTextsDrawn(shot, window, {"FilterTabs", "SpTBXRadioButton1", "pnlScheduleCaptionLabel"});
  // Every row's controls lie inside the pane, none over another.
  for (TfrmFiltersubframe* row : world.Frame().Rows()) {
    // geometry() is relative to the parent widget, so the comparisons below need the controls of a
    // row to share one parent.
    const QRect field = row->FieldCombo->geometry();
    const QRect relation = row->RelationCombo->geometry();
    // right() is x + width - 1: a combo at 0 that is 100 wide ends at 99, and a neighbour starting
    // at 100 passes.
    EXPECT_LE(field.right(), relation.left());
    EXPECT_LE(row->SpeedButton1->geometry().right(), row->width());
    const std::vector<QWidget*> values{row->ValueEdit, row->ValueCombo, row->ValueDate, row->ValueColor};
    for (QWidget* value : values) {
      // A row shows the value control that suits its field; the position of a hidden one means
      // nothing and is passed over.
      if (value->isVisible()) {
        EXPECT_LE(value->geometry().right(), row->SpeedButton1->geometry().left());
      }
    }
  }
}

// A filter made on "All" with Match any and saved: its tab, shown at once
// and again after switching away, keeps Match any and the same tasks, and
// "Filters.ini" holds Match any.
TEST_F(OnScreenFilters, AFilterSavedWithMatchAnyShowsTheSameTasksOnItsTab) {
  TFilterWorld world;
  TfrmZLVMain& window = *world.window;
  window.resize(1100, 700);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  world.FillRow(0, "Finished", "is True");
  world.Press(world.Frame().AAdd);
  world.FillRow(1, "Priority", "is equal", "Highest");
  QTest::mouseClick(world.Frame().SpTBXRadioButton2, Qt::LeftButton);
  // Taken before saving, this list is the reference for both later comparisons.
  const QStringList typed = world.ShownSorted();
  // Asserted against fixed names, because comparing a wrong or empty list with itself later would
  // prove nothing.
  ASSERT_EQ(typed, (QStringList{"House", "Kept chore", "Old chore", "Paint the hall", "Tax return"}));
  {
    test::TModalScript script{test::NameBox("Done or top")};
    world.Press(world.Frame().ASave);
  }
  // "All" is tab 0, so the first saved filter is tab 1, and saving has to select it.
  ASSERT_EQ(world.Tabs().currentIndex(), 1);
  EXPECT_TRUE(world.Frame().SpTBXRadioButton2->isChecked());
  EXPECT_EQ(world.ShownSorted(), typed);
  // The file counts saved filters only, from 0: the filter on tab 1 is entry 0. The value 1 stands
  // for Match any.
  EXPECT_TRUE(world.FiltersIni().contains("MatchType[0]=1")) << world.FiltersIni().toStdString();
  test::SaveScreenshot(test::GrabFromScreen(window), "filter_saved_match_any");

  // Back on "All" and to the tab again: the named filter loaded afresh.
  world.ClickTab(0);
  world.ClickTab(1);
  EXPECT_TRUE(world.Frame().SpTBXRadioButton2->isChecked());
  EXPECT_EQ(world.ShownSorted(), typed);
}

TEST_F(OnScreenFilters, FindResultsAndTheDeletedList) {
  // The first note is there to be found; the deleted contact, note and task fill the deleted-items
  // window.
  TFilterWorld world({"INSERT INTO TNote (Content) VALUES ('Ask about the roof tiles and the gutter')",
                      "INSERT INTO TContact (FirstName, LastName, DisplayAs, Deleted) VALUES ('Ann', 'Lee', 'Ann Lee', True)",
                      "INSERT INTO TNote (Content, Deleted) VALUES ('An old note about the garden shed', True)",
                      "UPDATE TTask SET Deleted = True WHERE ID = 5"});
  TfrmZLVMain& window = *world.window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The find window is not modal: the call returns with it open, so the test drives it directly,
  // without a script.
  TfrmFind& find = ShowFindWindow(window.Filters().FindHost(), &window);
  QTest::keyClicks(find.Edit1, "roof");
  QTest::mouseClick(find.Button1, Qt::LeftButton);
  // The note inserted above accounts for one hit; the other comes from the world's own data.
  ASSERT_EQ(find.ListView1->topLevelItemCount(), 2);
  const QImage findShot = test::GrabFromScreen(find);
  test::SaveScreenshot(findShot, "find_window_results");
  test::ExpectTextsDrawn(findShot, find, {"StatusBar1", "Button1", "chkTodo", "chkWhole"});
  // No caption is cut off.
  for (QCheckBox* box : find.findChildren<QCheckBox*>()) {
    // A box narrower than its size hint would cut its caption.
    EXPECT_GE(box->width(), box->sizeHint().width()) << box->objectName().toStdString();
  }
  find.close();

  // The deleted-items window is modal, so its steps are set up here and run inside the trigger()
  // on the last line.
  test::TModalScript script{[](QDialog& dialog) {
    auto* deleted = qobject_cast<TfrmDeleted*>(&dialog);
    ASSERT_NE(deleted, nullptr);
    // The 2 fits the deleted note, the second TNote row inserted above; reordering those inserts
    // means changing it here.
    deleted->SelectItem(TDeletedKind::Note, 2);
    const QImage shot = test::GrabFromScreen(*deleted);
    test::SaveScreenshot(shot, "deleted_items_window");
    test::ExpectTextsDrawn(shot, *deleted, {"Grid", "Button1", "Button2"});
    // Ends the modal loop, so that trigger() can return.
    deleted->reject();
  }};
  window.Filters().AViewDeleted->trigger();
}

}  // namespace
}  // namespace zelvane
