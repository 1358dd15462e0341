// The find window and the deleted-items window opened from the real main
// window with their shortcuts and used as a person does: a search typed and
// started, stopped, its items reloaded meanwhile, results selected; deleted
// rows restored, purged and emptied.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>

#include "data/dm/data_module.h"
#include "data/items/appointment.h"
#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/main/dialog_answers.h"
#include "tests/ui/main/filter_world.h"
#include "ui/dialogs/deleted_items.h"
#include "ui/dialogs/find_window.h"

namespace zelvane {
namespace {

using test::TFilterWorld;
using test::TModalScript;

QStringList ResultTexts(TfrmFind& find) {
  QStringList texts;
  for (int i = 0; i < find.ListView1->topLevelItemCount(); ++i) texts << find.ListView1->topLevelItem(i)->text(1);
  return texts;
}

TfrmFind& OpenFind(TfrmZLVMain& window) {
  window.activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
  TfrmFind* find = FindWindow();
  EXPECT_NE(find, nullptr);
  return *find;
}

void Search(TfrmFind& find, const QString& text) {
  find.Edit1->clear();
  QTest::keyClicks(find.Edit1, text);
  QTest::mouseClick(find.Button1, Qt::LeftButton);
}

TEST(FindWindowTest, SearchesTheShownTasksNotesAndContactsInEveryMode) {
  TFilterWorld world({"INSERT INTO TTask (IsATask, Description, BeginDate) VALUES (False, 'Roof man visit', '2026-01-05')",
                      "INSERT INTO TNote (Content) VALUES ('Call the roof man')",
                      "INSERT INTO TContact (FirstName, LastName, DisplayAs) VALUES ('Ann', 'Lee', 'Ann Lee')"});
  TfrmFind& find = OpenFind(*world.window);
  EXPECT_FALSE(find.Button1->isEnabled()) << "no text yet";
  Search(find, "roof");
  EXPECT_EQ(ResultTexts(find), (QStringList{"Fix the roof", "Roof man visit", "Call the roof man"}));
  EXPECT_EQ(find.StatusBar1->text(), QString("Found 3 items"));
  EXPECT_EQ(find.ListView1->topLevelItem(0)->text(0), QString("To-do"));

  // Items the active filter refuses are not searched, tasks and scheduled
  // items alike.
  world.FillRow(0, "Task Description", "contains", "tax");
  Search(find, "roof");
  EXPECT_EQ(ResultTexts(find), QStringList{"Call the roof man"});

  find.ComboBox1->setCurrentIndex(1);  // All words
  Search(find, "Ann  Lee");
  EXPECT_EQ(ResultTexts(find), QStringList{"Ann Lee"});
  find.chkWhole->setChecked(true);
  Search(find, "nnLe");
  EXPECT_EQ(ResultTexts(find), QStringList{});

  // Selecting a contact result shows it; Select and close closes the window.
  find.chkWhole->setChecked(false);
  Search(find, "Ann");
  find.ListView1->setCurrentItem(find.ListView1->topLevelItem(0));
  EXPECT_TRUE(find.mnuSelect->isEnabled());
  EXPECT_TRUE(find.mnuEdit->isEnabled());
  find.mnuSelect->trigger();
  QTRY_VERIFY(FindWindow() == nullptr);
}

TEST(FindWindowTest, StopEndsAfterTheCurrentCandidateAndAReloadMeanwhileIsSafe) {
  TFilterWorld world;
  TfrmFind& find = OpenFind(*world.window);
  int seen = 0;
  find.AfterCandidate = [&] {
    if (++seen == 1) {
      // Another instance deleted a task: the list reloads and frees its items.
      world.Exec("UPDATE TTask SET Deleted = True WHERE ID = 3");
      DM->Q_Task->Refresh();
    }
    if (seen == 4) QTest::mouseClick(find.Button1, Qt::LeftButton);  // Stop
  };
  EXPECT_EQ(find.Button1->text(), QString("&Find"));
  Search(find, "e");  // every task holds an e
  EXPECT_EQ(seen, 4);
  EXPECT_FALSE(find.Searching());
  EXPECT_EQ(find.Button1->text(), QString("&Find"));
  // House and Paint the hall were searched; Fix the roof was gone at its turn.
  EXPECT_EQ(ResultTexts(find), (QStringList{"House", "Paint the hall", "Tax return"}));
  find.close();
  QTRY_VERIFY(FindWindow() == nullptr);
}

TfrmDeleted* OpenDeleted(TfrmZLVMain& window) {
  window.activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::keyClick(&window, Qt::Key_5, Qt::AltModifier);
  return nullptr;
}

TEST(DeletedItemsWindowTest, ARestoredTaskGoesBackIntoTheTreeAndPurgedRowsGo) {
  TFilterWorld world({"INSERT INTO TContact (DisplayAs, Deleted) VALUES ('Ann Lee', True)",
                      "INSERT INTO TNote (Content, Deleted) VALUES ('Old note', True)",
                      "UPDATE TTask SET Deleted = True WHERE ID IN (1, 3)"});
  DM->Q_Task->Refresh();
  EXPECT_FALSE(world.Shown().contains("Fix the roof"));
  {
    TModalScript script{[](QDialog& dialog) {
                          auto* window = qobject_cast<TfrmDeleted*>(&dialog);
                          ASSERT_NE(window, nullptr);
                          EXPECT_EQ(window->Model().Rows().size(), 4u);
                          EXPECT_FALSE(window->mnuUndelete->isEnabled()) << "nothing selected";
                          // A header row is no item.
                          window->Grid->setCurrentIndex(window->Model().index(0, 0));
                          EXPECT_FALSE(window->mnuUndelete->isEnabled());
                          ASSERT_TRUE(window->SelectItem(TDeletedKind::Todo, 3));
                          EXPECT_TRUE(window->mnuUndelete->isEnabled());
                          window->mnuUndelete->trigger();
                          EXPECT_EQ(window->Model().Rows().size(), 3u);
                          ASSERT_TRUE(window->SelectItem(TDeletedKind::Contact, 1));
                          window->mnuDelete->trigger();
                          EXPECT_EQ(window->Model().Rows().size(), 2u);
                          QTest::mouseClick(window->Button1, Qt::LeftButton);
                        }};
    OpenDeleted(*world.window);
  }
  // Its parent is still deleted: the task stands at the top level.
  EXPECT_TRUE(world.Shown().contains("Fix the roof"));
  const TNodeId node = world.Model().NodeOfID(3);
  EXPECT_TRUE(world.Model().IsTopLevel(node));
  {
    TModalScript script{[](QDialog& dialog) {
                          auto* window = qobject_cast<TfrmDeleted*>(&dialog);
                          ASSERT_NE(window, nullptr);
                          QTest::mouseClick(window->Button2, Qt::LeftButton);  // answered below
                          EXPECT_TRUE(window->Model().Rows().empty());
                          EXPECT_FALSE(window->Button2->isEnabled());
                          window->reject();
                        },
                        test::Box("empty all deleted", mrYes)};
    OpenDeleted(*world.window);
  }
  EXPECT_EQ(world.window->Appointments().FindByID(1), nullptr);
}

}  // namespace
}  // namespace zelvane
