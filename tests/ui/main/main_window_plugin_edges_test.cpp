// The edge plug-in (tests/exchange/plugins/edge_plugin.cpp) in the real main
// window on a real data file, its entries chosen from the Tools menu as a
// user chooses them: every host routine once; deleting the note the notes
// pane shows (with unsaved typing) and the selected tasks; texts longer than
// their columns keep, refused with one message and nothing cut; null and
// empty values; a plug-in that throws. Everything handed out is freed when
// each command returns (the sanitizer build checks).
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QListWidget>
#include <QTextEdit>
#include <string>
#include <vector>

#include "data/items/note_list.h"
#include "data/task_tree/task_tree_model.h"
#include "engine/sql/components/query.h"
#include "exchange/plugins/plugin_host.h"
#include "exchange/plugins/plugin_manager.h"
#include "platform/data_access/field.h"
#include "ui/dialogs/plugins_dialog.h"
#include "tests/exchange/plugins/plugin_events.h"
#include "tests/ui/controls/layout_check.h"
#include "tests/ui/controls/modal_script.h"
#include "tests/ui/controls/on_screen.h"
#include "tests/ui/controls/screenshot.h"
#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/main/main_window_world.h"
#include "ui/main/notes_pane.h"
#include "ui/main/task_tree/task_tree_pane.h"
#include "ui/main/task_tree/task_tree_view.h"

namespace zelvane {
namespace {

using test::TMainWindowWorld;
using test::TModalScript;

// The text of a message box.
QString BoxText(QDialog& box) {
  // Joins the texts of all labels with nothing between them, so the tests look for a part of the
  // message rather than the whole.
  QString text;
  for (QLabel* label : box.findChildren<QLabel*>()) text += label->text();
  return text;
}

// A message box answered with Return, its text kept in `into`.
TModalScript::TAnswer Note(QString& into) {
  // The reference is kept until the box is answered, so the string must outlive the script; the
  // tests declare it outside the script's scope.
  return [&into](QDialog& box) {
    into = BoxText(box);
    QTest::keyClick(&box, Qt::Key_Return);
  };
}

// Clicks the visible button whose caption matches in full, accelerator mark included: "&Yes"
// matches, "Yes" does not. If none matches, the failure is recorded and the box is rejected, so
// its modal loop ends and the test does not hang.
void Press(QDialog& box, const QString& caption) {
  for (QPushButton* button : box.findChildren<QPushButton*>()) {
    if (button->isVisible() && button->text() == caption) {
      QTest::mouseClick(button, Qt::LeftButton);
      return;
    }
  }
  ADD_FAILURE() << "no button " << caption.toStdString() << " in " << BoxText(box).toStdString();
  box.reject();
}

class MainWindowPluginEdgesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The event list outlives a single test. Left uncleared, a line from an earlier one could
    // satisfy Happened.
    PluginEvents().clear();
    // The plug-in has to lie in the folder before Start, which is when the window loads it; the
    // checks after Start rely on that.
    ASSERT_TRUE(QDir().mkpath(PluginsFolder()));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZELVANE_TEST_PLUGIN_DIR "/tp_edges.so"),
                            PluginsFolder() + QStringLiteral("tp_edges.so")));
    const QString file = world.File(QStringLiteral("edges.zlv"));
    // The orders 100, 200 and 300 fix the sequence in which Tasks() returns the tasks. The
    // scheduled item is given no order and comes last, because it is not a task.
    world.MakeDataFile(
        file, {"INSERT INTO TTask (IsATask, Description, TaskOrder) VALUES (True, 'First', 100)",
               "INSERT INTO TTask (IsATask, Description, TaskOrder) VALUES (True, 'Second', 200)",
               "INSERT INTO TTask (IsATask, Description, TaskOrder) VALUES (True, 'Keep', 300)",
               "INSERT INTO TTask (IsATask, Description, BeginDate, Duration) "
               "VALUES (False, 'Old meeting', '2024-06-03', 60)",
               "INSERT INTO TNote (Content) VALUES ('Shown note')"});
    ASSERT_TRUE(world.Start(file));
    ASSERT_FALSE(Plugins().PluginList().empty());
    for (const auto& plugin : Plugins().PluginList()) ASSERT_TRUE(plugin->Enabled) << plugin->Problem.toStdString();
  }
  // Runs before the world member is destroyed, so the plug-ins are unloaded while the world still
  // exists.
  void TearDown() override { Plugins().UnloadPlugins(); }

  QString PluginsFolder() const { return world.File(QStringLiteral("Plugins")) + QLatin1Char('/'); }

  // The plug-in's entry of that caption in the Tools menu.
  QAction& Entry(const QString& caption) {
    for (QAction* top : world.window->menuBar()->actions()) {
      if (top->menu() == nullptr || top->menu()->objectName() != QLatin1String("ToolsMenu")) continue;
      for (QAction* action : top->menu()->actions()) {
        if (action->text() == caption) return *action;
      }
    }
    // The caller still needs a valid reference, so it gets an idle action: triggering it does
    // nothing, and the recorded failure marks the test.
    ADD_FAILURE() << "no entry " << caption.toStdString();
    static QAction none;
    return none;
  }
  // Selects tree nodes by description, comparing each name with the window's items. A name that
  // matches no item adds nothing, and two items of the same description would both be selected.
  void Select(std::initializer_list<const char*> descriptions) {
    TTaskTreePane& tree = world.window->TaskTree();
    std::vector<TNodeId> nodes;
    for (const char* description : descriptions) {
      for (TAppointment* item : world.window->Appointments()) {
        if (item->Description == QLatin1String(description)) nodes.push_back(tree.Model().NodeOf(item));
      }
    }
    tree.View().SelectNodes(nodes);
  }
  // One column of the rows a query gives on the open data file, as text.
  static QStringList Column(const std::string& sql, const char* column) {
    // A query of its own on the open database, so the result shows what the file holds and not
    // what the window's lists hold.
    QStringList values;
    vsx::TVSXQuery query(nullptr);
    query.SetDatabaseName("DB");
    query.SetSQLText(sql);
    query.Open();
    for (; !query.Eof(); query.Next()) {
      const platform::TField& field = *query.FieldByName(column);
      values << (field.DataType() == platform::ftWideString ? QString::fromStdU16String(field.GetAsWideString())
                                                            : QString::fromStdString(field.GetAsString()));
    }
    return values;
  }
  // Rows marked Deleted are left out, so a deleted task disappears here even if its row stays in
  // the table.
  static QStringList Tasks() {
    return Column("SELECT Description FROM TTask WHERE NOT Deleted ORDER BY IsATask DESC, TaskOrder", "Description");
  }
  static QStringList Notes() {
    return Column("SELECT CAST(Content, WideString) AS Text FROM TNote WHERE NOT Deleted", "Text");
  }
  bool Happened(const std::string& event) const {
    return std::find(PluginEvents().begin(), PluginEvents().end(), event) != PluginEvents().end();
  }
  std::string Joined() const {
    std::string all;
    for (const std::string& event : PluginEvents()) all += event + "\n";
    return all;
  }

  TMainWindowWorld world;
};

TEST_F(MainWindowPluginEdgesTest, EveryRoutineWorksOnTheWindowsListsAndTheFile) {
  Select({"Second"});
  Entry(QStringLiteral("Every routine")).trigger();
  // The counts are the lists as the command found them: First, Second and Keep are the 3 tasks,
  // Second is the 1 selected, Old meeting the 1 scheduled item, and no note is shown in the pane.
  EXPECT_TRUE(Happened("every tasks=3 selected=1 filtered=3 scheduled=1 current=0 range=1 notes=1 shown=0"))
      << Joined();
  EXPECT_TRUE(Happened("task Task of every routine 1")) << Joined();
  EXPECT_TRUE(Happened("scheduled Meeting of every routine 45446")) << Joined();
  EXPECT_TRUE(Happened("note Note of every routine")) << Joined();
  // No block may remain after the command returns; a count above 0 means something handed out was
  // not released.
  EXPECT_EQ(PluginHost().BlockCount(), 0u);
  // The file holds what the command did; the window shows what the file holds.
  EXPECT_EQ(Tasks(), (QStringList{QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Keep"),
                                  QStringLiteral("Task of every routine"), QStringLiteral("Meeting of every routine")}));
  EXPECT_EQ(Column("SELECT Priority FROM TTask WHERE Description = 'Task of every routine'", "Priority"),
            QStringList{QStringLiteral("1")});
  const QStringList notes = Notes();
  ASSERT_EQ(notes.size(), 1);
  EXPECT_TRUE(notes[0].contains(QStringLiteral("Note of every routine"))) << notes[0].toStdString();
  // Five items in the window match the five in the file: the three tasks it began with, the new
  // task and the new meeting. Old meeting is no longer among them.
  EXPECT_EQ(world.window->Appointments().Count(), 5);
  EXPECT_EQ(world.window->QuickNotes().Count(), 1);
}

TEST_F(MainWindowPluginEdgesTest, DeletingTheShownNoteAndTheSelectedTasksLeavesNothingBehind) {
  TNotesPane& pane = world.window->NotesPane();
  ASSERT_EQ(world.window->QuickNotes().Count(), 1);
  pane.ShowNote(world.window->QuickNotes()[0]);
  // Typed, not yet written: the entry is chosen without the memo losing focus.
  pane.Memo1().moveCursor(QTextCursor::End);
  QTest::keyClicks(&pane.Memo1(), QStringLiteral(" typed"));
  ASSERT_TRUE(pane.NotesDirty());
  Select({"First", "Second"});
  Entry(QStringLiteral("Delete shown")).trigger();
  EXPECT_TRUE(Happened("deleted note=1 tasks=2 readable=0")) << Joined();
  EXPECT_EQ(Tasks(), (QStringList{QStringLiteral("Keep"), QStringLiteral("Old meeting")}));
  EXPECT_TRUE(Notes().isEmpty());
  EXPECT_EQ(world.window->Appointments().Count(), 2);
  EXPECT_EQ(world.window->QuickNotes().Count(), 0);
  // The pane must let go of the deleted note and drop the typing; a kept pointer or dirty mark
  // could lead to a later save into a note that is gone.
  EXPECT_EQ(pane.ShownNote(), nullptr);
  EXPECT_FALSE(pane.NotesDirty());
  // The window goes on working over what is left.
  Select({"Keep"});
  Entry(QStringLiteral("Every routine")).trigger();
  EXPECT_TRUE(Happened("every tasks=1 selected=1 filtered=1 scheduled=1 current=0 range=1 notes=0 shown=0"))
      << Joined();
}

TEST_F(MainWindowPluginEdgesTest, TextsLongerThanTheirColumnsAreRefusedWithOneMessageAndNothingCut) {
  Select({"First"});
  QString uidBefore;
  for (TAppointment* item : world.window->Appointments()) {
    if (item->Description == QLatin1String("First")) uidBefore = item->UID;
  }
  ASSERT_EQ(uidBefore.size(), 32);
  QString shown;
  {
    // The first refusal is shown once the command is over; the category
    // that cannot be kept is not even asked about.
    TModalScript script{Note(shown)};
    Entry(QStringLiteral("Long texts")).trigger();
  }
  EXPECT_TRUE(shown.contains(QStringLiteral("is longer than the 100 characters"))) << shown.toStdString();
  EXPECT_TRUE(Happened("long 100 |32")) << Joined();
  // A hundred letters is the most the column takes, so this text is accepted whole, while a longer
  // one is refused. First has the lowest order, so its text is at index 0.
  const QString fits(100, QLatin1Char('f'));
  EXPECT_EQ(Tasks().value(0), fits);
  EXPECT_TRUE(Column("SELECT Name FROM TCategory", "Name").filter(QStringLiteral("ccc")).isEmpty());
  EXPECT_EQ(Column("SELECT UID FROM TTask WHERE Description = '" + fits.toStdString() + "'", "UID").value(0),
            uidBefore);
  bool shownWhole = false;
  for (TAppointment* item : world.window->Appointments()) shownWhole = shownWhole || item->Description == fits;
  EXPECT_TRUE(shownWhole);
}

TEST_F(MainWindowPluginEdgesTest, NewNamesAPluginGivesAreAskedAboutAsWhenTypedAndKept) {
  Select({"Keep"});
  QStringList questions;
  {
    TModalScript script{[&](QDialog& box) {
                          questions << BoxText(box);
                          Press(box, QStringLiteral("&Yes"));
                        },
                        [&](QDialog& box) {
                          questions << BoxText(box);
                          Press(box, QStringLiteral("&Yes"));
                        }};
    Entry(QStringLiteral("New names")).trigger();
  }
  // The size is asserted before indexing, so a missing question ends the test here instead of
  // reading past the list.
  ASSERT_EQ(questions.size(), 2);
  EXPECT_TRUE(questions[0].contains(QStringLiteral("Category \"Errands\" does not exist"))) << questions[0].toStdString();
  EXPECT_TRUE(questions[1].contains(QStringLiteral("Contact \"Ann Smith\" does not exist"))) << questions[1].toStdString();
  EXPECT_TRUE(Happened("names Errands|AS")) << Joined();
  EXPECT_EQ(Column("SELECT Name FROM TCategory WHERE Name = 'Errands'", "Name").size(), 1);
  // The name in the category table is not enough: the join shows that Keep is linked to Errands
  // and to no other category.
  EXPECT_EQ(Column("SELECT C.Name FROM TTaskCategory TC INNER JOIN TCategory C ON C.ID = TC.ID_Category "
                   "INNER JOIN TTask T ON T.ID = TC.ID_Task WHERE T.Description = 'Keep'",
                   "Name"),
            QStringList{QStringLiteral("Errands")});
  // SetUp inserts no contact, so the list must hold Ann Smith alone.
  EXPECT_EQ(Column("SELECT DisplayAs FROM TContact", "DisplayAs"), QStringList{QStringLiteral("Ann Smith")});
}

TEST_F(MainWindowPluginEdgesTest, NullsAndEmptiesAreRefusedQuietlyAndEmptyTextsTaken) {
  Entry(QStringLiteral("Nulls and empties")).trigger();
  EXPECT_TRUE(Happened("nulls answers=0 nils=5 description=[] uid=32")) << Joined();
  EXPECT_EQ(PluginHost().BlockCount(), 0u);
  // First now has an empty description. A null QString compares equal to an empty one, so it does
  // not matter which of the two Column returns.
  EXPECT_EQ(Tasks().value(0), QString());
  // Four is the number of items SetUp inserted: the refused calls added nothing.
  EXPECT_EQ(world.window->Appointments().Count(), 4);
}

TEST_F(MainWindowPluginEdgesTest, APluginThatThrowsIsReportedAndWhatItMadeIsSaved) {
  QString shown;
  {
    TModalScript script{Note(shown)};
    Entry(QStringLiteral("Throws")).trigger();
  }
  EXPECT_TRUE(shown.contains(QStringLiteral("The edge plug-in failed on purpose."))) << shown.toStdString();
  // Four items from SetUp plus the one made before the exception make five, in the file and in the
  // window.
  EXPECT_EQ(Tasks().size(), 5);
  EXPECT_EQ(world.window->Appointments().Count(), 5);
  EXPECT_EQ(PluginHost().BlockCount(), 0u);
}

// On a real display, as a person uses it: the Tools menu opened with the
// mouse shows the entries of two plug-ins that call themselves A and of the
// edge plug-in; "Delete shown" is clicked there; the manager lists all three.
class OnScreenPluginEdges : public MainWindowPluginEdgesTest {
 protected:
  // Skipping returns before the base SetUp, so the window is not started without a display;
  // TearDown still runs.
  void SetUp() override {
    if (!test::OnRealDisplay()) GTEST_SKIP() << "needs a display: run by CTest as ui_tests.xvfb1 and ui_tests.xvfb2";
    // The twins must be copied before the base SetUp starts the window. The base makes the same
    // folder again, which works because mkpath succeeds on a folder that exists.
    ASSERT_TRUE(QDir().mkpath(PluginsFolder()));
    for (const char* twin : {"tp_a", "tp_a_twin"}) {
      const QString name = QString::fromLatin1(twin) + QStringLiteral(".so");
      ASSERT_TRUE(QFile::copy(QStringLiteral(ZELVANE_TEST_PLUGIN_DIR "/") + name, PluginsFolder() + name));
    }
    MainWindowPluginEdgesTest::SetUp();
  }
};

TEST_F(OnScreenPluginEdges, TheToolsMenusEntriesAreClickedAndTheManagerListsTwoPluginsOfOneName) {
  ASSERT_EQ(Plugins().PluginList().size(), 3u);
  TfrmZLVMain& window = *world.window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  Select({"First"});
  QMenuBar& bar = *window.menuBar();
  QMenu* tools = nullptr;
  for (QAction* top : bar.actions()) {
    if (top->menu() != nullptr && top->menu()->objectName() == QLatin1String("ToolsMenu")) tools = top->menu();
  }
  ASSERT_NE(tools, nullptr);
  QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.actionGeometry(tools->menuAction()).center());
  ASSERT_TRUE(test::WaitUntil([&] { return tools->isVisible(); }));
  // The menu counts as visible before it is fully painted; the pause lets the drawing finish
  // before the grab.
  QTest::qWait(200);
  const QRect shown = tools->geometry();
  // An open menu is a window of its own, so the screen is grabbed and cut to the menu's rectangle;
  // a grab of the main window's own contents would not include it.
  const QImage menuShot =
      tools->screen()->grabWindow(0, shown.x(), shown.y(), shown.width(), shown.height()).toImage();
  test::SaveScreenshot(menuShot, QStringLiteral("plugin_entries_tools_menu"));
  QStringList entries;
  for (QAction* action : tools->actions()) {
    // This picks out the plug-in entries: an action without the property gives an invalid value,
    // which toInt turns into 0, below the limit.
    if (action->property("PluginTag").toInt() >= 10000) entries << action->text();
  }
  EXPECT_EQ(entries.size(), 9) << entries.join(u',').toStdString();  // A: 2, its twin: 1, the edges: 6
  QAction& remove = Entry(QStringLiteral("Delete shown"));
  QTest::mouseClick(tools, Qt::LeftButton, {}, tools->actionGeometry(&remove).center());
  // With First selected and no note shown, the command deletes one task and no note, hence note=0
  // and tasks=1.
  ASSERT_TRUE(test::WaitUntil([&] { return Happened("deleted note=0 tasks=1 readable=0"); })) << Joined();
  EXPECT_EQ(Tasks(), (QStringList{QStringLiteral("Second"), QStringLiteral("Keep"), QStringLiteral("Old meeting")}));
  test::SaveScreenshot(test::GrabFromScreen(window), QStringLiteral("plugin_edges_after_delete"));

  TfrmPlugins form;
  form.FillPluginList();
  ASSERT_EQ(form.ListBox1().count(), 3);
  EXPECT_EQ(form.ListBox1().item(0)->text(), QStringLiteral("A"));
  EXPECT_EQ(form.ListBox1().item(1)->text(), QStringLiteral("A"));
  // Choosing a line fills the label, so row 1 is read first and then row 0, to compare the two
  // files behind the same name.
  form.ListBox1().setCurrentRow(1);
  const QString second = form.labFilename().text();
  form.ListBox1().setCurrentRow(0);
  EXPECT_NE(form.labFilename().text(), second) << "each line shows its own library";
  form.show();
  const QImage shot = test::GrabFromScreen(form);
  test::SaveScreenshot(shot, QStringLiteral("plugins_manager_two_of_one_name"));
  test::ExpectNothingClipped(form);
  test::ExpectTextsDrawn(shot, form, {"labName", "labFilename", "labDescription"});
}

}  // namespace
}  // namespace zelvane
