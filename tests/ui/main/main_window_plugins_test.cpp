// The plug-ins in the real main window: their entries in its submenus (one
// separator before a submenu's entries, tags, nothing left after unloading
// or piling up over reloads), the sample plug-in's two commands run from the
// Tools menu with their rows written to the data file, and the plug-in
// manager dialog installing and removing libraries.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "data/items/note_list.h"
#include "data/shared/folders.h"
#include "data/task_tree/task_tree_model.h"
#include "engine/sql/components/query.h"
#include "exchange/plugins/plugin_manager.h"
#include "platform/data_access/field.h"
#include "tests/ui/controls/layout_check.h"
#include "tests/ui/controls/modal_script.h"
#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/controls/stress_languages.h"
#include "tests/ui/main/main_window_world.h"
#include "ui/dialogs/plugins_dialog.h"
#include "ui/main/main_window_plugins.h"
#include "ui/main/task_tree/task_tree_pane.h"
#include "ui/main/task_tree/task_tree_view.h"

namespace zelvane {
namespace {

using test::TMainWindowWorld;
using test::TModalScript;

// The directory macro is a string literal, so it joins the "/" at compile time: "tp_a" gives that
// directory plus "/tp_a.so". Pass the bare name, without folder or extension.
QString TestPlugin(const char* name) {
  return QStringLiteral(ZELVANE_TEST_PLUGIN_DIR "/") + QString::fromLatin1(name) + QStringLiteral(".so");
}

// Presses the message box's button of that caption.
void ClickButton(QDialog& box, const QString& caption) {
  // Hidden buttons are passed over, and the caption must match in full with its ampersand: "&No"
  // finds the button, "No" does not. The loop is left right after the click, since the click may
  // close the box.
  for (QPushButton* button : box.findChildren<QPushButton*>()) {
    if (button->isVisible() && button->text() == caption) {
      QTest::mouseClick(button, Qt::LeftButton);
      return;
    }
  }
  // The box is rejected as well as reported. Left open, its modal loop would keep the click that
  // opened it from returning, and the test would hang instead of failing.
  ADD_FAILURE() << "no button " << caption.toStdString();
  box.reject();
}

// Tests copy their libraries in with Install before they call Start, because they read the menus
// right after Start without loading anything themselves.
class MainWindowPluginsTest : public ::testing::Test {
 protected:
  // QFile::copy does not create missing folders, so the folder has to exist before the first
  // Install. mkpath also succeeds when it is already there.
  void SetUp() override { ASSERT_TRUE(QDir().mkpath(PluginsFolder())); }
  // The window on a data file of its own.
  bool Start() {
    // The data file is made before the window starts on it. Tests that need rows in it skip this
    // helper and pass their own SQL to MakeDataFile.
    const QString file = world.File(QStringLiteral("plugins.zlv"));
    world.MakeDataFile(file);
    return world.Start(file);
  }
  // gtest runs this even after a failed ASSERT, and before it destroys the fixture's members, so
  // the plug-ins are unloaded while the window's world still exists.
  void TearDown() override { Plugins().UnloadPlugins(); }

  QString PluginsFolder() const { return world.File(QStringLiteral("Plugins")) + QLatin1Char('/'); }
  void Install(const QString& library) {
    // QFile::copy refuses to overwrite, so installing the same library twice in one test fails
    // here. The ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(QFile::copy(library, PluginsFolder() + QFileInfo(library).fileName())) << library.toStdString();
  }
  QMenu& MenuNamed(const char* name) {
    // Looks through the top-level menus by object name, which does not depend on the caption or
    // the language. Actions without a menu are skipped, and nested submenus are not searched.
    for (QAction* action : world.window->menuBar()->actions()) {
      if (action->menu() != nullptr && action->menu()->objectName() == QLatin1String(name)) return *action->menu();
    }
    ADD_FAILURE() << "no menu " << name;
    // The function returns a reference, so a failed search needs an object that outlives the call.
    // The test then goes on with an empty menu, already marked as failed.
    static QMenu none;
    return none;
  }
  // The menu's entries after the window's own: "-" for a separator, else the caption.
  static QStringList Tail(QMenu& menu, int count) {
    QStringList tail;
    const QList<QAction*> actions = menu.actions();
    // The start is clamped at 0: with 3 actions and a count of 5 it would otherwise be -2. A short
    // menu gives a shorter list, which then fails the comparison.
    for (qsizetype i = std::max<qsizetype>(0, actions.size() - count); i < actions.size(); ++i) {
      tail << (actions[i]->isSeparator() ? QStringLiteral("-") : actions[i]->text());
    }
    return tail;
  }
  // Gives the first action with exactly this caption, or null when there is none.
  static QAction* Entry(QMenu& menu, const QString& caption) {
    for (QAction* action : menu.actions()) {
      if (action->text() == caption) return action;
    }
    return nullptr;
  }

  // gtest makes a new fixture object for each test, so no two tests share a world.
  TMainWindowWorld world;
};

// B is copied in before A, yet A's entries are expected first, so the order in the menu cannot
// simply be the order of copying.
TEST_F(MainWindowPluginsTest, EntriesJoinTheirSubmenusAfterOneSeparator) {
  Install(TestPlugin("tp_b"));
  Install(TestPlugin("tp_a"));
  Install(TestPlugin("tp_c"));
  ASSERT_TRUE(Start());
  QMenu& tools = MenuNamed("ToolsMenu");
  // The window's own commands end with "&Plugins...".
  QAction* plugins = world.window->findChild<QAction*>(QStringLiteral("APlugins"));
  // The index of the window's last own command plus one is the number of its own actions: index 7
  // would mean 8. A missing action gives -1 + 1 = 0, which the next line catches.
  const qsizetype toolsBefore = tools.actions().indexOf(plugins) + 1;
  ASSERT_GT(toolsBefore, 0);
  // A and B share a single separator: the last five actions are the window's own command, the
  // separator, two entries of A and one of B.
  EXPECT_EQ(Tail(tools, 5), (QStringList{QStringLiteral("&Plugins..."), QStringLiteral("-"),
                                         QStringLiteral("A entry 0"), QStringLiteral("A entry 1"),
                                         QStringLiteral("B entry 0")}));
  EXPECT_EQ(tools.actions().size(), toolsBefore + 4);
  // The tags step by 10000 from plug-in to plug-in, and the entry's index is added: A starts at
  // 10000, B at 20000, and C's fourth entry has 30000 + 3 = 30003.
  EXPECT_EQ(Entry(tools, QStringLiteral("A entry 0"))->property("PluginTag").toInt(), 10000);
  EXPECT_EQ(Entry(tools, QStringLiteral("B entry 0"))->property("PluginTag").toInt(), 20000);
  QMenu& file = MenuNamed("FileMenu");
  EXPECT_EQ(Tail(file, 5), (QStringList{QStringLiteral("-"), QStringLiteral("C entry 0"), QStringLiteral("C entry 1"),
                                        QStringLiteral("C entry 2"), QStringLiteral("C entry 3")}));
  EXPECT_EQ(Entry(file, QStringLiteral("C entry 3"))->property("PluginTag").toInt(), 30003);

  // Reloading rebuilds the same menus; unloading leaves the window's own.
  const qsizetype fileCount = file.actions().size();
  // Loads twice with no unload in between. If a load left the earlier entries in place, Tools
  // would grow by 4 each round, to toolsBefore + 8 and then + 12.
  for (int i = 0; i < 2; ++i) Plugins().LoadPlugins(GetPluginsFolder());
  EXPECT_EQ(tools.actions().size(), toolsBefore + 4);
  EXPECT_EQ(file.actions().size(), fileCount);
  Plugins().UnloadPlugins();
  EXPECT_EQ(tools.actions().size(), toolsBefore);
  // The 5 are C's four entries and the separator in front of them.
  EXPECT_EQ(file.actions().size(), fileCount - 5);
  // The window's own command is last again, so no separator is left hanging below it.
  EXPECT_EQ(Tail(tools, 1), QStringList{QStringLiteral("&Plugins...")});
}

TEST_F(MainWindowPluginsTest, TheSamplePluginRenamesTheSelectedTasksAndMakesATaskAndANote) {
  // This macro is already the full path of a library, so it does not go through TestPlugin.
  Install(QStringLiteral(ZELVANE_SAMPLE_PLUGIN));
  const QString file = world.File(QStringLiteral("sample.zlv"));
  // The orders 100, 200 and 300 fix the sequence in which the query below returns these tasks.
  world.MakeDataFile(file, {"INSERT INTO TTask (IsATask, Description, TaskOrder) VALUES (True, 'Buy milk', 100)",
                            "INSERT INTO TTask (IsATask, Description, TaskOrder) VALUES (True, 'Call Ann', 200)",
                            "INSERT INTO TTask (IsATask, Description, TaskOrder) VALUES (True, 'Keep me', 300)"});
  ASSERT_TRUE(world.Start(file));
  ASSERT_EQ(Plugins().PluginList().size(), 1u);
  EXPECT_TRUE(Plugins().PluginList()[0]->Enabled) << Plugins().PluginList()[0]->Problem.toStdString();
  QMenu& tools = MenuNamed("ToolsMenu");
  QAction* rename = Entry(tools, QStringLiteral("Rename Selected Tasks"));
  QAction* make = Entry(tools, QStringLiteral("New Task and Quick Note"));
  // Both pointers are used further down, so a missing entry has to end the test here.
  ASSERT_NE(rename, nullptr);
  ASSERT_NE(make, nullptr);

  TTaskTreePane& tree = world.window->TaskTree();
  // "Keep me" is left out of the selection, so the test also shows that an unselected task keeps
  // its name.
  std::vector<TNodeId> nodes;
  for (TAppointment* item : world.window->Appointments()) {
    if (item->Description != QStringLiteral("Keep me")) nodes.push_back(tree.Model().NodeOf(item));
  }
  tree.View().SelectNodes(nodes);
  // Renaming runs first, while the two tasks are the selection. The task made afterwards is
  // expected without the "[Sample]" prefix.
  rename->trigger();
  make->trigger();

  // Reads the descriptions with a query of its own and not from the window's lists, so it shows
  // that the commands' changes were written.
  const auto descriptions = [&] {
    QStringList texts;
    vsx::TVSXQuery query(nullptr);
    query.SetDatabaseName("DB");
    query.SetSQLText("SELECT Description FROM TTask WHERE NOT Deleted ORDER BY TaskOrder");
    query.Open();
    for (; !query.Eof(); query.Next()) texts << QString::fromStdU16String(query.FieldByName("Description")->GetAsWideString());
    return texts;
  };
  EXPECT_EQ(descriptions(), (QStringList{QStringLiteral("[Sample] Buy milk"), QStringLiteral("[Sample] Call Ann"),
                                         QStringLiteral("Keep me"), QStringLiteral("Task from the sample plug-in")}));
  // The window shows what the file holds.
  EXPECT_EQ(world.window->Appointments().Count(), 4);
  ASSERT_EQ(world.window->QuickNotes().Count(), 1);
  EXPECT_TRUE(world.window->QuickNotes()[0]->Content.contains(QStringLiteral("Quick note from the sample plug-in")));
  EXPECT_NE(world.window->QuickNotes()[0]->ID(), 0);
}

TEST_F(MainWindowPluginsTest, TheManagerInstallsAndRemovesPlugins) {
  Install(TestPlugin("tp_no_introduce"));
  ASSERT_TRUE(Start());
  QMenu& tools = MenuNamed("ToolsMenu");
  // Counted with tp_no_introduce already loaded. The later count of four more includes a
  // separator, so this plug-in must not have added one itself.
  const qsizetype toolsBefore = tools.actions().size();
  TfrmPlugins form;
  form.FillPluginList();
  // A plug-in without introduce: its file name without extension, grey.
  ASSERT_EQ(form.ListBox1().count(), 1);
  EXPECT_EQ(form.ListBox1().item(0)->text(), QStringLiteral("tp_no_introduce"));
  // The grey is taken from the form's own palette, so the check does not depend on the desktop's
  // colours.
  EXPECT_EQ(form.ListBox1().item(0)->foreground().color(), form.palette().color(QPalette::Disabled, QPalette::Text));
  EXPECT_FALSE(form.btnUninstall().isEnabled());

  // Cancelling the file dialog reloads and says nothing.
  form.ChooseFiles = [] { return QStringList(); };
  // No script stands ready to answer a box here, so a message after cancelling would block this
  // click.
  QTest::mouseClick(&form.btnInstall(), Qt::LeftButton);
  EXPECT_EQ(form.ListBox1().count(), 1);

  // The hook supplies the chosen paths, so no real file dialog opens.
  form.ChooseFiles = [] { return QStringList{TestPlugin("tp_a"), TestPlugin("tp_b")}; };
  QString shown;
  {
    // The script has to exist before the click, because the click returns only once the box is
    // closed. The label texts are copied out, as the box is gone afterwards.
    TModalScript script{[&](QDialog& box) {
      for (QLabel* label : box.findChildren<QLabel*>()) shown += label->text();
      box.accept();
    }};
    QTest::mouseClick(&form.btnInstall(), Qt::LeftButton);
  }
  EXPECT_TRUE(shown.contains(QStringLiteral("Installed plugins:"))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral("tp_a.so")) && shown.contains(QStringLiteral("tp_b.so")));
  EXPECT_TRUE(QFile::exists(PluginsFolder() + QStringLiteral("tp_a.so")));
  ASSERT_EQ(form.ListBox1().count(), 3);
  EXPECT_EQ(tools.actions().size(), toolsBefore + 4);  // a separator and three entries

  // Select A and remove it: asked first, then gone from the folder, the list and the menu.
  // Sorted by name: the one without a name first.
  EXPECT_EQ(form.ListBox1().item(1)->text(), QStringLiteral("A"));
  // Selecting the row is what fills the labels and enables the uninstall button, which was off
  // while nothing was selected.
  form.ListBox1().setCurrentRow(1);
  EXPECT_EQ(form.labName().text(), QStringLiteral("A"));
  EXPECT_EQ(form.labFilename().text(), QStringLiteral("tp_a.so"));
  EXPECT_EQ(form.labVersion().text(), QStringLiteral("2.5"));
  EXPECT_TRUE(form.btnUninstall().isEnabled());
  {
    // "No" is tried first: the file must survive it, and the row must stay selected for the second
    // click on the button.
    TModalScript script{[](QDialog& box) { ClickButton(box, QStringLiteral("&No")); }};
    QTest::mouseClick(&form.btnUninstall(), Qt::LeftButton);
  }
  EXPECT_TRUE(QFile::exists(PluginsFolder() + QStringLiteral("tp_a.so")));
  {
    TModalScript script{[](QDialog& box) { ClickButton(box, QStringLiteral("&Yes")); }};
    QTest::mouseClick(&form.btnUninstall(), Qt::LeftButton);
  }
  EXPECT_FALSE(QFile::exists(PluginsFolder() + QStringLiteral("tp_a.so")));
  EXPECT_EQ(form.ListBox1().count(), 2);
  // A's two entries are gone, while the separator and B's one entry stay: toolsBefore + 2.
  EXPECT_EQ(tools.actions().size(), toolsBefore + 2);
  EXPECT_FALSE(form.btnUninstall().isEnabled());
  EXPECT_TRUE(form.labName().text().isEmpty());
}

// Language is a pointer, so the string it points to must outlive the test run. Name ends up in the
// test's name and may hold only characters gtest allows there.
struct TLanguageCase {
  const QString* Language;
  const char* Name;
};

// Does not derive from the fixture above, so its test makes the plug-in folder and unloads the
// plug-ins itself.
class PluginsDialogLayout : public ::testing::TestWithParam<TLanguageCase> {};

TEST_P(PluginsDialogLayout, ShowsItsTextsWholeAtTheShortestAndLongest) {
  TMainWindowWorld world;
  QDir().mkpath(world.File(QStringLiteral("Plugins")));
  QFile::copy(TestPlugin("tp_long"), world.File(QStringLiteral("Plugins/tp_long.so")));
  Plugins().LoadPlugins(GetPluginsFolder());
  // The language is set before the form is built, and being declared first it is also undone after
  // the form is destroyed.
  test::TStressLanguage language(*GetParam().Language, {&TfrmPlugins::Texts()});
  TfrmPlugins form;
  form.FillPluginList();
  // With the row selected, the labels hold the texts of tp_long and are measured along with the
  // captions.
  form.ListBox1().setCurrentRow(0);
  form.show();
  test::ExpectNothingClipped(form);
  // The designed size is a lower limit: long texts may widen the dialog, but short ones must not
  // shrink it.
  EXPECT_GE(form.width(), TfrmPlugins::kDesignedClientSize.width());
  EXPECT_GE(form.height(), TfrmPlugins::kDesignedClientSize.height());
  EXPECT_GE(form.btnInstall().width(), 75);
  Plugins().UnloadPlugins();
}

// The last argument names the two runs "Shortest" and "Longest" in place of gtest's default index
// numbers.
INSTANTIATE_TEST_SUITE_P(Languages, PluginsDialogLayout,
                         ::testing::Values(TLanguageCase{&test::kShortLanguage, "Shortest"},
                                           TLanguageCase{&test::kLongLanguage, "Longest"}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace zelvane
