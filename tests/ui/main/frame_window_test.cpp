// The main window's frame through the real window: the pane layout (views,
// zoom buttons, the view tab bar, keys), kept across a restart of the
// window; the toolbars and the customiser (drops, separators, shortcuts),
// kept across a restart; help, about, tips, language, the status bar's file
// size, and the error report of an error that escaped an event handler.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <map>
#include <stdexcept>

#include "data/shared/folders.h"
#include "data/texts/language_manager.h"
#include "data/window/program_version.h"
#include "ui/controls/themed_combo_box.h"
#include "tests/ui/controls/modal_script.h"
#include "tests/ui/controls/on_screen.h"
#include "tests/ui/main/dialog_answers.h"
#include "tests/ui/main/main_window_world.h"
#include "ui/controls/open_link.h"
#include "ui/controls/theme_registry.h"
#include "ui/dialogs/about_box.h"
#include "ui/dialogs/error_window.h"
#include "ui/dialogs/language_dialog.h"
#include "ui/dialogs/tip_of_the_day.h"
#include "ui/main/error_reporting.h"
#include "ui/main/pane_layout.h"
#include "ui/main/toolbar_customizer.h"
#include "ui/main/toolbars.h"

namespace zelvane {
namespace {

using test::TMainWindowWorld;
using test::TModalScript;

// Runs the main window's frame as a user meets it: panes, toolbars, customiser, help, dialogs and
// the error report. TFrameWorld starts a window on a new data file and waits until it is exposed,
// so that sizes and clicks are real. The tests reach widgets and actions by object name, act on
// them, and read the outcome from the widgets or from the settings in RC.Values(). Restart
// replaces the window object, so every reference taken from the old window is dead afterwards and
// has to be fetched again. Themes, languages, the link opener and the last report's fields live
// outside the window and outlast it.
class TFrameWorld : public TMainWindowWorld {
 public:
  // The data file has to exist before Start opens it. Waiting for exposure matters because the
  // tests measure panes and click at widget positions.
  TFrameWorld() {
    MakeDataFile(File(QStringLiteral("frame.zlv")));
    EXPECT_TRUE(Start(File(QStringLiteral("frame.zlv"))));
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  // The window saved, closed as the program does, and made again.
  void Restart() {
    // The order matters: the state is saved while the window still lives, then the window is
    // destroyed, then the global pointer to it is cleared before Start makes another on the same
    // data file.
    window->SaveAndShutDown();
    window.reset();
    frmZLVMain = nullptr;
    EXPECT_TRUE(Start(File(QStringLiteral("frame.zlv"))));
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  // Searches all descendants by object name. A wrong name throws, since a reference cannot be
  // null; the test then fails with the missing name in its message.
  QWidget& Widget(const char* name) {
    auto* found = window->findChild<QWidget*>(QString::fromLatin1(name));
    if (found == nullptr) throw std::runtime_error(std::string("no widget ") + name);
    return *found;
  }
  QAction& Action(const char* name) {
    auto* found = window->findChild<QAction*>(QString::fromLatin1(name));
    if (found == nullptr) throw std::runtime_error(std::string("no action ") + name);
    return *found;
  }
  // Looks at the hide state of the widget and its parents up to the window, so a pane inside a
  // hidden column counts as not shown.
  bool Shown(const char* name) { return Widget(name).isVisibleTo(window.get()); }
  // Sends only the first combination of the sequence, which is enough for single keys such as
  // Alt+3 but not for a shortcut of several strokes.
  void Key(QKeySequence keys) {
    const QKeyCombination combination = keys[0];
    QTest::keyClick(window.get(), combination.key(), combination.keyboardModifiers());
  }
};

TEST(FrameWindowTest, ViewKeysZoomAPaneAndTheCaptionButtonGoesBackToAll) {
  TFrameWorld world;
  TfrmZLVMain& window = *world.window;
  // Defaults: to-do top-left, schedule top-right, notes bottom-left; the
  // contacts are named by no quarter and not shown.
  EXPECT_TRUE(world.Shown("pnlTodo"));
  EXPECT_TRUE(world.Shown("pnlSchedule"));
  EXPECT_TRUE(world.Shown("pnlNotes"));
  EXPECT_FALSE(world.Shown("pnlContacts"));
  // Panes are numbered 1 to-do, 2 schedule, 3 contacts and 4 notes; the Alt keys and the tabs use
  // the same numbers, and 0 means all panes.
  EXPECT_FALSE(window.IsPaneShown(3));
  // Alt+3 zooms the contacts, in the right column.
  world.Key(QKeySequence(Qt::ALT | Qt::Key_3));
  EXPECT_EQ(window.ZoomPane, 3);
  EXPECT_TRUE(world.Shown("pnlContacts"));
  EXPECT_TRUE(world.Shown("pnlRight"));
  EXPECT_FALSE(world.Shown("pnlLeft"));
  EXPECT_FALSE(world.Shown("pnlTodo"));
  // The zoomed pane takes the whole room of the panes.
  QTest::qWait(20);
  const QWidget& panes = world.Widget("pnlPanes");
  // Eight pixels of tolerance: with panes 1000 wide, the zoomed pane must have at least 992.
  EXPECT_GE(world.Widget("pnlContacts").width(), panes.width() - 8);
  EXPECT_GE(world.Widget("pnlContacts").height(), panes.height() - 8);
  EXPECT_TRUE(world.Action("AViewContacs").isChecked());
  EXPECT_EQ(qobject_cast<QTabBar*>(&world.Widget("SpTBXTabSet1"))->currentIndex(), 3);
  // Only the zoomed pane's caption has the previous/next pair.
  EXPECT_TRUE(world.Shown("ZoomNextBtn3"));
  EXPECT_FALSE(world.Shown("ZoomNextBtn1"));
  // Previous from the contacts goes to the notes; next from the notes to the contacts.
  QTest::mouseClick(&world.Widget("ZoomPrevBtn3"), Qt::LeftButton);
  EXPECT_EQ(window.ZoomPane, 4);
  QTest::mouseClick(&world.Widget("ZoomNextBtn4"), Qt::LeftButton);
  EXPECT_EQ(window.ZoomPane, 3);
  // The zoom button of a zoomed pane shows all again.
  QTest::mouseClick(&world.Widget("ZoomBtn3"), Qt::LeftButton);
  EXPECT_EQ(window.ZoomPane, 0);
  EXPECT_TRUE(world.Shown("pnlTodo"));
  EXPECT_FALSE(world.Shown("pnlContacts"));
  // A double-click on a caption bar zooms its pane.
  QTest::mouseDClick(&world.Widget("pnlScheduleCaption"), Qt::LeftButton);
  EXPECT_EQ(window.ZoomPane, 2);
  // The zoom is written to the settings as soon as it changes, not only when the window closes.
  EXPECT_EQ(window.RC.Values().GetInt(QStringLiteral("ZoomPane")), 2);
  // With the contacts under the schedule, the zoomed schedule takes their
  // room too, not just its quarter.
  window.RC.Values().SetValue(QStringLiteral("BottomRightContent"), 4);
  // Alt+0 ends the zoom on the schedule, so that all quarters show, the bottom-right one now with
  // the contacts.
  world.Key(QKeySequence(Qt::ALT | Qt::Key_0));
  QTest::qWait(20);
  EXPECT_TRUE(world.Shown("pnlContacts"));
  world.Key(QKeySequence(Qt::ALT | Qt::Key_2));
  QTest::qWait(20);
  EXPECT_FALSE(world.Shown("pnlContacts"));
  EXPECT_GE(world.Widget("pnlSchedule").height(), panes.height() - 8);
  EXPECT_GE(world.Widget("pnlSchedule").width(), panes.width() - 8);
}

TEST(FrameWindowTest, TheDeletedTabNeverStaysActiveAndOpensTheDeletedItems) {
  TFrameWorld world;
  TPaneLayout& layout = world.window->PaneLayout();
  QTabBar& tabs = *layout.TabSet;
  QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(1).center());
  EXPECT_EQ(world.window->ZoomPane, 1);
  {
    // The window's Deleted command (Alt+5): the modal deleted-items window.
    QString opened;
    // The script is set up before the click, because the modal window it has to reject would
    // otherwise wait for an answer.
    TModalScript script{[&opened](QDialog& dialog) {
      opened = dialog.objectName();
      dialog.reject();
    }};
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(5).center());
    // Waits for the answer instead of expecting it at once, as the dialog need not have been
    // handled when the click returns.
    EXPECT_TRUE(test::WaitUntil([&] { return script.Answered() == 1; }));
    EXPECT_EQ(opened, QStringLiteral("frmDeleted"));
  }
  // The tab bar is back on tab 1, the pane zoomed before, so the bar and ZoomPane still agree.
  EXPECT_EQ(tabs.currentIndex(), 1);
  EXPECT_EQ(world.window->ZoomPane, 1);
  // The tab bar's "X" hides it and stores so.
  world.Action("AViewPane").trigger();
  EXPECT_FALSE(layout.TBView->isVisibleTo(world.window.get()));
  EXPECT_FALSE(world.window->RC.Values().GetBool(QStringLiteral("ViewPane")));
}

TEST(FrameWindowTest, TheLayoutAndTheColumnWidthAreKeptAcrossARestart) {
  TFrameWorld world;
  // A fixed size leaves room for a left column of 300 pixels beside the right one.
  world.window->resize(1000, 700);
  // The user drags the splitter between the columns.
  auto& columns = *qobject_cast<QSplitter*>(&world.Widget("pnlPanes"));
  QTest::qWait(20);
  const QList<int> sizes = columns.sizes();
  const int total = sizes[0] + sizes[1];
  columns.setSizes({300, total - 300});
  // QSplitter emits splitterMoved only for a user's drag, not for setSizes, so the signal is sent
  // by hand; the left width is stored in answer to it.
  emit columns.splitterMoved(300, 1);
  EXPECT_EQ(world.window->RC.Values().GetInt(QStringLiteral("LeftWidth")), 300);
  // Zooms the notes, so the restart has to bring back a zoomed layout together with the column
  // width hidden behind it.
  world.Key(QKeySequence(Qt::ALT | Qt::Key_4));
  world.window->RC.Values().SetValue(QStringLiteral("BottomRightContent"), 4);  // contacts bottom-right
  world.Action("AViewPane").trigger();
  // The theme registry serves the whole process, so the current name is remembered and put back
  // after the restart.
  const QString theme = TThemeRegistry::Instance().CurrentName();
  TThemeRegistry::Instance().SetCurrent(QStringLiteral("Xito"));
  {
    QFile file(world.File(QStringLiteral("Deutsch.sil")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The English template is enough as content: the test checks which language is chosen, by the
    // file's name, and not its texts.
    file.write(TLanguageManager::Instance().EnglishTemplate());
  }
  world.window->RC.Values().SetValue(QStringLiteral("Language"), QStringLiteral("Deutsch"));
  world.Restart();
  EXPECT_EQ(TThemeRegistry::Instance().CurrentName(), QStringLiteral("Xito"));
  EXPECT_EQ(TLanguageManager::Instance().Language(), QStringLiteral("Deutsch"));
  // Theme and language go back here, before the remaining checks, so that a failure further down
  // does not carry them into later tests.
  TThemeRegistry::Instance().SetCurrent(theme);
  TLanguageManager::Instance().SetLanguage(kEnglishLanguage, world.Folder());
  EXPECT_EQ(world.window->ZoomPane, 4);
  EXPECT_TRUE(world.Shown("pnlNotes"));
  EXPECT_FALSE(world.Shown("pnlTodo"));
  // The zoom, arranged before the window showed, gives the notes the whole
  // width and height, not the quarter they had.
  QTest::qWait(20);
  const QWidget& panes = world.Widget("pnlPanes");
  EXPECT_GE(world.Widget("pnlNotes").width(), panes.width() - 8);
  EXPECT_GE(world.Widget("pnlNotes").height(), panes.height() - 8);
  EXPECT_FALSE(world.window->PaneLayout().TBView->isVisibleTo(world.window.get()));
  world.Key(QKeySequence(Qt::ALT | Qt::Key_0));
  EXPECT_TRUE(world.Shown("pnlContacts"));
  // The parent shows which quarter holds the contacts: the stored 4 was applied at the new start.
  EXPECT_EQ(world.Widget("pnlContacts").parentWidget()->objectName(), QStringLiteral("pnlBottomRight"));
  QTest::qWait(20);
  // The 300 pixels outlived a start in the zoomed state, where the left column's real width was a
  // different one. Four pixels are allowed for rounding in the layout.
  EXPECT_NEAR(qobject_cast<QSplitter*>(&world.Widget("pnlPanes"))->sizes().value(0), 300, 4);
}

TEST(FrameWindowTest, ToolbarButtonsRunTheWindowsOwnCommands) {
  TFrameWorld world;
  QToolBar& main = *world.window->Toolbars().Toolbar(QStringLiteral("TBMain"));
  QAction& refresh = world.Action("ARefresh");
  EXPECT_TRUE(main.actions().contains(&refresh));
  int ran = 0;
  // Counts how often the command runs: the button must trigger the window's own action, and
  // exactly once for one click.
  QObject::connect(&refresh, &QAction::triggered, [&ran] { ++ran; });
  QTest::mouseClick(main.widgetForAction(&refresh), Qt::LeftButton);
  EXPECT_EQ(ran, 1);
}

// Every part of the window brings its commands: no key may belong to two of
// them, or Qt runs neither.
TEST(FrameWindowTest, NoTwoWindowCommandsShareAKey) {
  TFrameWorld world;
  std::map<QString, std::vector<QAction*>> owners;
  for (QAction* action : world.window->findChildren<QAction*>()) {
    // Shortcuts limited to a widget work only while the focus is there, so they may reuse a key of
    // the window and are left out.
    if (action->shortcutContext() == Qt::WidgetShortcut || action->shortcutContext() == Qt::WidgetWithChildrenShortcut) {
      continue;
    }
    // Takes every shortcut of an action, not just its main one, since a second key can clash as
    // well.
    for (const QKeySequence& keys : action->shortcuts()) owners[keys.toString()].push_back(action);
  }
  // An entry with two actions is a clash; the message lists the key and the object names of its
  // owners.
  for (const auto& [keys, actions] : owners) {
    QStringList names;
    for (QAction* action : actions) names << action->objectName();
    EXPECT_EQ(actions.size(), 1u) << keys.toStdString() << ": " << names.join(QStringLiteral(", ")).toStdString();
  }
}

// The pane toolbars' defaults name the tree's, the schedule's, the notes'
// and the contacts' commands: each toolbar holds those actions themselves.
TEST(FrameWindowTest, ThePaneToolbarsHoldThePanesOwnCommands) {
  TFrameWorld world;
  // Wide enough for the buttons to be reached: a toolbar that is too narrow moves the rest into
  // its extension popup, where a click would miss them.
  world.window->resize(1300, 720);
  TToolbars& toolbars = world.window->Toolbars();
  for (const TToolbarState& state : TToolbars::DefaultLayout().Toolbars) {
    SCOPED_TRACE(state.Name.toStdString());
    QToolBar& toolbar = *toolbars.Toolbar(state.Name);
    for (const QString& item : state.Items) {
      // "-" stands for a separator and names no action, so looking it up would throw.
      if (item == QLatin1String("-")) continue;
      // Compares addresses: the toolbar must hold the very action the pane owns, not a second one
      // with the same name.
      EXPECT_TRUE(toolbar.actions().contains(&world.Action(item.toLatin1().constData()))) << item.toStdString();
    }
  }
  // The schedule toolbar's first button opens a new scheduled item.
  QToolBar& schedule = *toolbars.Toolbar(QStringLiteral("TBSchedule"));
  QWidget* newItem = schedule.widgetForAction(&world.Action("ANewApp"));
  ASSERT_NE(newItem, nullptr);
  // The script rejects whatever dialog the button opens; that one dialog was answered is the proof
  // that the command ran.
  test::TModalScript script{[](QDialog& dialog) { dialog.reject(); }};
  QTest::mouseClick(newItem, Qt::LeftButton);
  EXPECT_TRUE(test::WaitUntil([&] { return script.Answered() == 1; }));
}

// Every command of the default toolbars has a picture; under "selective
// text" only the panes' main commands keep their text beside it. The
// customiser's icon option applies to every toolbar and is kept.
TEST(FrameWindowTest, ToolbarCommandsHavePicturesAndTheIconOptionIsKept) {
  TFrameWorld world;
  world.window->resize(1300, 720);
  TToolbars& toolbars = world.window->Toolbars();
  for (const TToolbarState& state : TToolbars::DefaultLayout().Toolbars) {
    for (const QString& item : state.Items) {
      if (item == QLatin1String("-")) continue;
      EXPECT_FALSE(world.Action(item.toLatin1().constData()).icon().isNull()) << item.toStdString();
    }
  }
  QToolBar& todo = *toolbars.Toolbar(QStringLiteral("TBTodo"));
  const QFontMetrics metrics(todo.font());
  // Whether a button shows its text is judged by width: one that shows it is wider than the text
  // alone, one with only a 16-pixel picture is narrower.
  auto buttonWidth = [&](const char* name) { return todo.widgetForAction(&world.Action(name))->sizeHint().width(); };
  auto textWidth = [&](const char* name) {
    // The "&" marks the access key and is not drawn, so it must not count in the width.
    return metrics.horizontalAdvance(world.Action(name).text().remove(QLatin1Char('&')));
  };
  EXPECT_GT(buttonWidth("ANewTask"), textWidth("ANewTask"));
  EXPECT_LT(buttonWidth("ADeleteTask"), textWidth("ADeleteTask"));
  EXPECT_EQ(todo.iconSize(), QSize(16, 16));

  world.Action("ACustomize").trigger();
  TfrmCustomizerForm* customizer = toolbars.Customizer();
  ASSERT_NE(customizer, nullptr);
  ASSERT_TRUE(customizer->cbIcon->isVisible());
  EXPECT_EQ(customizer->cbIcon->currentIndex(), 1);  // small images
  customizer->activateWindow();
  customizer->cbIcon->setFocus();
  // The list starts at index 1, small images of 16 pixels; one step up reaches index 0, large
  // images of 24. The change applies at once, without a confirming button.
  QTest::keyClick(customizer->cbIcon, Qt::Key_Up);  // "Large images"
  for (QToolBar* toolbar : toolbars.Toolbars()) EXPECT_EQ(toolbar->iconSize(), QSize(24, 24));
  customizer->close();
  QTest::qWait(10);

  world.Restart();
  // Fetched again from the new window; the earlier toolbars reference went with the old one.
  TToolbars& again = world.window->Toolbars();
  EXPECT_EQ(again.Toolbar(QStringLiteral("TBMain"))->iconSize(), QSize(24, 24));
  world.Action("ACustomize").trigger();
  ASSERT_NE(again.Customizer(), nullptr);
  EXPECT_EQ(again.Customizer()->cbIcon->currentIndex(), 0);
  again.Customizer()->close();
}

// A pane's one title is its caption bar: nothing in the pane repeats it.
TEST(FrameWindowTest, EachPaneShowsItsNameOnce) {
  TFrameWorld world;
  world.window->resize(1300, 720);
  const char* const slotNames[] = {"pnlTodo", "pnlSchedule", "pnlContacts", "pnlNotes"};  // by zoom pane
  for (int pane = 1; pane <= 4; ++pane) {
    const QString slotName = QString::fromLatin1(slotNames[pane - 1]);
    SCOPED_TRACE(slotName.toStdString());
    // Each pane is zoomed in turn, which also brings up the contacts that the default layout
    // hides.
    world.window->ArrangePanes(pane, false);
    QWidget& slot = world.Widget(slotNames[pane - 1]);
    const QString title = slot.findChild<QLabel*>(slotName + QStringLiteral("CaptionLabel"))->text();
    ASSERT_FALSE(title.isEmpty());
    int shown = 0;
    for (QLabel* label : slot.findChildren<QLabel*>()) {
      // Counts visible labels whose whole text is the title, after access-key marks and outer
      // spaces are removed. A longer text that merely contains the name does not count.
      if (label->isVisibleTo(world.window.get()) && label->text().remove(QLatin1Char('&')).trimmed() == title) ++shown;
    }
    EXPECT_EQ(shown, 1);
  }
}

// The caller owns the returned event. The event keeps only a pointer to the mime data, so the data
// must live until the event has been delivered.
QDropEvent* DropOn(QWidget& target, const QPoint& at, QMimeData& mime) {
  return new QDropEvent(QPointF(at), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
}

// A drag of the customiser's list entry or of a toolbar button, dropped at
// `at` on the target, as Qt delivers it.
void Drop(QWidget& target, const QPoint& at, QMimeData& mime) {
  // The enter event goes first, because Qt offers a drop only to a widget that accepted the drag;
  // a target that refuses it ends the helper here.
  QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &enter);
  ASSERT_TRUE(enter.isAccepted());
  std::unique_ptr<QDropEvent> drop(DropOn(target, at, mime));
  QApplication::sendEvent(&target, drop.get());
  ASSERT_TRUE(drop->isAccepted());
}

TEST(FrameWindowTest, TheCustomiserAddsAndRemovesButtonsAndTheyAreKept) {
  TFrameWorld world;
  TToolbars& toolbars = world.window->Toolbars();
  world.Action("ACustomize").trigger();
  TfrmCustomizerForm* customizer = toolbars.Customizer();
  ASSERT_NE(customizer, nullptr);
  EXPECT_TRUE(QTest::qWaitForWindowExposed(customizer));
  QListWidget& commands = *customizer->lbCommands;
  QToolBar& todo = *toolbars.Toolbar(QStringLiteral("TBTodo"));
  const int before = static_cast<int>(todo.actions().size());
  // Lets the list's own model build the data, so the drop carries what a real drag of that entry
  // would. The caller holds the result until Drop has returned.
  auto entryMime = [&commands](int row) {
    std::unique_ptr<QMimeData> mime(commands.model()->mimeData({commands.model()->index(row, 0)}));
    return mime;
  };
  // The separator entry dragged twice: two separators, the entry stays first.
  for (int twice = 0; twice < 2; ++twice) {
    auto mime = entryMime(0);
    // Two pixels from the right edge lies behind the last button, so the separator is added at the
    // end.
    Drop(todo, QPoint(todo.width() - 2, todo.height() / 2), *mime);
  }
  EXPECT_EQ(todo.actions().size(), before + 2);
  EXPECT_TRUE(todo.actions().back()->isSeparator());
  // Dragging the separator entry must not use it up: it is still in row 0 after two drags.
  EXPECT_EQ(commands.item(0)->data(Qt::UserRole).toString(), QStringLiteral("-"));
  // "About" dragged onto the to-do toolbar.
  int aboutRow = -1;
  for (int row = 0; row < commands.count(); ++row) {
    // Entries are found by the command name kept in their user data, since the visible text may be
    // translated.
    if (commands.item(row)->data(Qt::UserRole).toString() == QLatin1String("AAbout")) aboutRow = row;
  }
  // -1 would mean that the entry was not found, and row 0 is the separator, so a real command has
  // to lie above 0.
  ASSERT_GT(aboutRow, 0);
  {
    auto mime = entryMime(aboutRow);
    // A drop on the first button puts the new one in front of it, which makes "About" the first
    // action.
    Drop(todo, todo.widgetForAction(todo.actions().front())->geometry().center(), *mime);
  }
  EXPECT_EQ(todo.actions().front(), &world.Action("AAbout"));
  // A button of the main toolbar dragged onto the list leaves its toolbar.
  QToolBar& main = *toolbars.Toolbar(QStringLiteral("TBMain"));
  QAction& newDb = world.Action("ANewDB");
  ASSERT_TRUE(main.actions().contains(&newDb));
  QMimeData buttonMime;
  // Data for a button dragged off a toolbar: the command's name under the program's mime type,
  // plus the action object itself in a property, which the entries built by the list's model above
  // are not given here.
  buttonMime.setData(kCommandMimeType, "ANewDB");
  buttonMime.setProperty("zelvaneButton", QVariant::fromValue(static_cast<QObject*>(&newDb)));
  // Item views receive drops on their viewport, so the event goes there and not to the list
  // itself.
  Drop(*commands.viewport(), QPoint(10, 10), buttonMime);
  EXPECT_FALSE(main.actions().contains(&newDb));
  // Hidden from the toolbars page.
  customizer->lbToolbars->setCurrentRow(4);  // TBContacts
  ASSERT_TRUE(customizer->checkVisible->isChecked());
  customizer->activateWindow();
  customizer->checkVisible->setFocus();
  // Space toggles the focused check box as a user's key does; the window was activated first so
  // that it can hold the focus.
  QTest::keyClick(customizer->checkVisible, Qt::Key_Space);
  EXPECT_FALSE(customizer->checkVisible->isChecked());
  EXPECT_TRUE(toolbars.Toolbar(QStringLiteral("TBContacts"))->isHidden());
  customizer->close();
  // The closed customiser is gone only once the event loop has run, so the check for null has to
  // come after this wait.
  QTest::qWait(10);
  EXPECT_EQ(toolbars.Customizer(), nullptr);

  world.Restart();
  TToolbars& again = world.window->Toolbars();
  QToolBar& todoAgain = *again.Toolbar(QStringLiteral("TBTodo"));
  EXPECT_EQ(todoAgain.actions().front(), &world.Action("AAbout"));
  int separators = 0;
  for (QAction* action : todoAgain.actions()) separators += action->isSeparator() ? 1 : 0;
  // At least the two dragged separators must be back; the default layout may have brought others,
  // so the exact number is left open.
  EXPECT_GE(separators, 2);
  EXPECT_FALSE(again.Toolbar(QStringLiteral("TBMain"))->actions().contains(&world.Action("ANewDB")));
  EXPECT_TRUE(again.Toolbar(QStringLiteral("TBContacts"))->isHidden());
}

TEST(FrameWindowTest, AShortcutTakenByAnotherCommandIsAskedForAndKept) {
  TFrameWorld world;
  TToolbars& toolbars = world.window->Toolbars();
  world.Action("ACustomize").trigger();
  TfrmCustomizerForm& customizer = *toolbars.Customizer();
  QListWidget& list = *customizer.lbShortcuts;
  // Selects a command's row by its stored name. It holds a reference to this customiser's list, so
  // it cannot be used after the restart.
  auto select = [&list](const char* name) {
    for (int row = 0; row < list.count(); ++row) {
      if (list.item(row)->data(Qt::UserRole).toString() == QLatin1String(name)) list.setCurrentRow(row);
    }
  };
  QAction& refresh = world.Action("ARefresh");
  QAction& about = world.Action("AAbout");
  // The test relies on this: F5 belongs to Refresh at first, which makes it a taken key for
  // "About".
  ASSERT_EQ(refresh.shortcut(), QKeySequence(Qt::Key_F5));
  QStringList asked;
  bool answer = false;
  // Replaces the question box, so no dialog opens. The answer is captured by reference: changing
  // the variable later turns the same handler from Cancel into consent.
  customizer.Ask = [&](const QString& title, const QString& question) {
    asked << title << question;
    return answer;
  };
  select("AAbout");
  customizer.HotKey1->setKeySequence(QKeySequence(Qt::Key_F5));
  QTest::mouseClick(customizer.ChangeShortcut, Qt::LeftButton);
  // Title and text of a single question; four entries would mean it was asked twice.
  ASSERT_EQ(asked.size(), 2);
  EXPECT_EQ(asked[0], QStringLiteral("Change Shortcut"));
  EXPECT_TRUE(asked[1].contains(QStringLiteral("\"Refresh\" command"))) << asked[1].toStdString();
  // Cancel: both as they were.
  EXPECT_EQ(refresh.shortcut(), QKeySequence(Qt::Key_F5));
  EXPECT_TRUE(about.shortcut().isEmpty());
  answer = true;
  select("AAbout");
  customizer.HotKey1->setKeySequence(QKeySequence(Qt::Key_F5));
  QTest::mouseClick(customizer.ChangeShortcut, Qt::LeftButton);
  EXPECT_EQ(about.shortcut(), QKeySequence(Qt::Key_F5));
  // The key moves instead of being shared: with two owners Qt would run neither command.
  EXPECT_TRUE(refresh.shortcut().isEmpty());
  customizer.close();
  world.Restart();
  EXPECT_EQ(world.Action("AAbout").shortcut(), QKeySequence(Qt::Key_F5));
  // The removed shortcut has to be stored too, or Refresh would come back with its default F5 and
  // clash with "About".
  EXPECT_TRUE(world.Action("ARefresh").shortcut().isEmpty());
  // None removes the shortcut.
  world.Action("ACustomize").trigger();
  TfrmCustomizerForm& next = *world.window->Toolbars().Customizer();
  for (int row = 0; row < next.lbShortcuts->count(); ++row) {
    if (next.lbShortcuts->item(row)->data(Qt::UserRole).toString() == QLatin1String("AAbout")) {
      next.lbShortcuts->setCurrentRow(row);
    }
  }
  // An empty key field stands for no shortcut, and the same button that assigns a key applies it.
  next.HotKey1->clear();
  QTest::mouseClick(next.ChangeShortcut, Qt::LeftButton);
  EXPECT_TRUE(world.Action("AAbout").shortcut().isEmpty());
  next.close();
}

TEST(FrameWindowTest, ResetToolbarsForgetsTheLayoutAndEndsForTheRestart) {
  TFrameWorld world;
  world.window->Toolbars().Toolbar(QStringLiteral("TBMain"))->hide();
  // Writes "Toolbars.ini" first, so that the reset has a stored layout to delete.
  world.window->SaveAll();
  const QString layout = world.File(QStringLiteral("Toolbars.ini"));
  ASSERT_TRUE(QFile::exists(layout));
  {
    // Declining the restart does not undo the reset: the file is gone although the program goes on
    // running.
    TModalScript script{test::Box("Application must be restarted", mrNo)};
    world.Action("AResetToolbars").trigger();
  }
  EXPECT_FALSE(QFile::exists(layout));
  world.window->SaveAll();  // not written again after a reset
  EXPECT_FALSE(QFile::exists(layout));
  {
    // With Yes the command also shuts the program down, which the checks on Terminated and on the
    // database connection confirm.
    TModalScript script{test::Box("Application must be restarted", mrYes)};
    world.Action("AResetToolbars").trigger();
  }
  // The program's message loop ends there; in this process the loops after
  // this test must run again.
  QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  // Runs a message loop that the zero timer just set is sure to end; without that timer it could
  // wait forever.
  QApplication::exec();
  // Shut down and the data file released before the new start comes.
  EXPECT_TRUE(world.window->Terminated());
  // The connection must be closed by now, as a program started anew opens the same data file.
  EXPECT_FALSE(world.Dm().DB->Connected());
  EXPECT_FALSE(QFile::exists(layout));
}

TEST(FrameWindowTest, ADamagedToolbarFileGivesTheDefaultToolbars) {
  // The plain base world is used because TFrameWorld starts the window in its constructor, and the
  // damaged file has to be there before that start.
  TMainWindowWorld world;
  {
    QFile file(world.File(QStringLiteral("Toolbars.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file names a toolbar but gives it an area that does not exist and no buttons.
    file.write("[\\Toolbars]\nOrder=TBMain\n[\\Toolbars\\TBMain]\nArea=Nowhere\n");
  }
  world.MakeDataFile(world.File(QStringLiteral("frame.zlv")));
  ASSERT_TRUE(world.Start(world.File(QStringLiteral("frame.zlv"))));
  QToolBar& main = *world.window->Toolbars().Toolbar(QStringLiteral("TBMain"));
  EXPECT_FALSE(main.isHidden());
  // The default first button shows that the damaged entry was replaced as a whole, not loaded as
  // an empty toolbar.
  EXPECT_EQ(main.actions().front()->objectName(), QStringLiteral("ANewDB"));
}

TEST(FrameWindowTest, HelpShowsItsPagesOrSaysItIsNotInstalled) {
  TFrameWorld world;
  {
    // No help folder has been made yet, so the command answers with a message instead of opening a
    // browser.
    TModalScript script{test::Box("Help is not installed", mrOk)};
    world.Action("AHelp").trigger();
  }
  QDir(world.Folder()).mkpath(QStringLiteral("help"));
  // The pages are found by topic number: 1540 opens "1540.html" and 0 opens "index.html".
  for (const auto& [name, text] : {std::pair{"index.html", "<h1>Contents</h1><a href='1540.html'>Customiser</a>"},
                                   std::pair{"1540.html", "<h1>Customising the toolbars</h1>"}}) {
    QFile file(world.File(QStringLiteral("help/") + QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  world.window->ShowHelpTopic(1540);
  auto* browser = world.window->findChild<QTextBrowser*>(QStringLiteral("HelpBrowser"));
  ASSERT_NE(browser, nullptr);
  EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Customising the toolbars")));
  // The browser found above is used again for the second topic, so the pointer stays good.
  world.window->ShowHelpTopic(0);
  EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Contents")));
  // Links that are not web or mail are never handed on.
  std::vector<QUrl> opened;
  // Takes the place of the system's link handling, so nothing is opened for real and each address
  // handed on is recorded.
  SetLinkOpener([&opened](const QUrl& url) {
    opened.push_back(url);
    return true;
  });
  emit browser->anchorClicked(QUrl(QStringLiteral("file:///bin/sh")));
  emit browser->anchorClicked(QUrl(QStringLiteral("https://www.zelvane.org/")));
  world.Action("AMail").trigger();
  // Taken back before the test ends, because the handler refers to the local list of addresses.
  SetLinkOpener({});
  // Three requests were made, but only two arrive: the file link was dropped, while the web link
  // and the mail command passed.
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].scheme(), QStringLiteral("https"));
  EXPECT_EQ(opened[1].scheme(), QStringLiteral("mailto"));
  // The browser stays on its page: a clicked web link is handed on and not loaded in place of the
  // help.
  EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Contents")));
}

TEST(FrameWindowTest, TipsStartOverWhenTheStoredIndexIsBeyondTheFile) {
  TFrameWorld world;
  {
    QFile file(world.File(QStringLiteral("tips.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Tip one\nTip two\nTip three\n");
  }
  TKeyValues& settings = world.window->RC.Values();
  // Three tips have the indexes 0 to 2, so 9 lies beyond the end and the window has to begin with
  // "Tip one".
  settings.SetValue(QStringLiteral("NextTipIndex"), 9);
  settings.SetValue(QStringLiteral("ShowTipOfTheDay"), true);
  QString shown;
  TModalScript script{[&shown](QDialog& dialog) {
    auto& tips = dynamic_cast<TTipOfTheDay&>(dialog);
    shown = tips.Label2->text();
    QTest::mouseClick(tips.PreviousButton, Qt::LeftButton);  // from the first: the last
    EXPECT_EQ(tips.Label2->text(), QStringLiteral("Tip three"));
    // Clears the option that was switched on above; the setting is read back as false after
    // closing.
    QTest::mouseClick(tips.CheckBox1, Qt::LeftButton);
    QTest::mouseClick(tips.CloseButton, Qt::LeftButton);
  }};
  world.Action("ATipOfTheDay").trigger();
  EXPECT_EQ(shown, QStringLiteral("Tip one"));
  // The last tip shown was index 2; the one after it would be 3, beyond the end, so 0 is stored.
  EXPECT_EQ(settings.GetInt(QStringLiteral("NextTipIndex")), 0);
  EXPECT_FALSE(settings.GetBool(QStringLiteral("ShowTipOfTheDay")));
}

TEST(FrameWindowTest, TheLanguageChoiceListsTheTranslationsAndSwitches) {
  TFrameWorld world;
  // Created in reverse alphabetical order, so the sorted list below cannot come from the order of
  // creation.
  for (const char* name : {"Srpski.sil", "Deutsch.sil"}) {
    QFile file(world.File(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(TLanguageManager::Instance().EnglishTemplate());
  }
  QStringList listed;
  TModalScript script{[&listed](QDialog& dialog) {
    auto& language = dynamic_cast<TfrmLanguage&>(dialog);
    for (int i = 0; i < language.ComboBox1->count(); ++i) listed << language.ComboBox1->itemText(i);
    EXPECT_EQ(language.ComboBox1->currentText(), QStringLiteral("English"));
    // Index 0 is "Deutsch" in the sorted list, so this chooses a language other than the current
    // one.
    language.ComboBox1->setCurrentIndex(0);
    QTest::mouseClick(language.OkButton, Qt::LeftButton);
  }};
  world.Action("ALanguage").trigger();
  // "English" has no file in this folder and is listed all the same, sorted in among the
  // translations.
  EXPECT_EQ(listed, (QStringList{QStringLiteral("Deutsch"), QStringLiteral("English"), QStringLiteral("Srpski")}));
  EXPECT_EQ(world.window->RC.Values().GetString(QStringLiteral("Language")), QStringLiteral("Deutsch"));
  EXPECT_EQ(TLanguageManager::Instance().Language(), QStringLiteral("Deutsch"));
  // The language manager is shared by the process, so English is restored for the tests that
  // follow.
  TLanguageManager::Instance().SetLanguage(kEnglishLanguage, world.Folder());
}

TEST(FrameWindowTest, TheAboutBoxShowsTheProgramsVersion) {
  TFrameWorld world;
  // On Linux this path leads to the running program itself, so the box reads the version of this
  // very executable.
  TfrmAbout about(QStringLiteral("/proc/self/exe"), world.window.get());
  const TFileVersion version = CompiledVersion();
  EXPECT_TRUE(about.Label2->text().startsWith(QStringLiteral("version %1.%2").arg(version.Major).arg(version.Minor)));
  EXPECT_FALSE(about.Label4->isVisibleTo(&about));
  // A data file carries no program version, and the box then hides the label instead of showing an
  // empty or false one.
  TfrmAbout none(world.File(QStringLiteral("frame.zlv")), world.window.get());
  EXPECT_FALSE(none.Label2->isVisibleTo(&none));
  // A click on the box closes it; so does OK from the window's command.
  TModalScript script{[](QDialog& dialog) {
    auto& box = dynamic_cast<TfrmAbout&>(dialog);
    QTest::mouseClick(box.Label1, Qt::LeftButton);
  }};
  // Opens the box through the command; the script's click on its label closes it.
  world.Action("AAbout").trigger();
}

TEST(FrameWindowTest, TheStatusBarShowsTheDataFilesSize) {
  TFrameWorld world;
  world.window->UpdateStatusBar();
  const QString text = qobject_cast<QLabel*>(&world.Widget("DBStatus"))->text();
  // Either unit will do, as the size of a new data file is not fixed; what matters is that a size
  // with a unit is shown.
  EXPECT_TRUE(text.endsWith(QStringLiteral(" KB")) || text.endsWith(QStringLiteral(" MB"))) << text.toStdString();
  EXPECT_EQ(qobject_cast<QLabel*>(&world.Widget("ContactsStatus"))->text(), QStringLiteral("0"));
}

TEST(FrameWindowTest, AnErrorEscapingAnEventHandlerShowsTheReportAndKeepsItOnlyWhenAsked) {
  TFrameWorld world;
  std::vector<QString> openedFolders;
  // Records the folder instead of opening it in the desktop's file manager.
  world.window->FolderOpener = [&openedFolders](const QString& folder) { openedFolders.push_back(folder); };
  const QString logs = GetErrorLogFolder();
  // The reports go to the program's log folder and not to the world's own, so there may be earlier
  // ones. The list taken before the test tells the new report from those.
  auto reports = [&logs] { return QDir(logs).entryList({QStringLiteral("ErrorReport-*.zip")}); };
  const QStringList before = reports();
  // An event handler that fails, delivered as the program's application
  // object delivers every event.
  auto click = [] {
    // The error must end inside DeliverReportingErrors: it shows the report and returns false, as
    // for an event that was not handled.
    EXPECT_FALSE(DeliverReportingErrors([]() -> bool { throw std::runtime_error("Index out of range (7)"); }));
  };
  // "Don't Save": nothing written, the address stays for the next report.
  LastReportEmail = QStringLiteral("earlier@example.org");
  {
    TModalScript script{[](QDialog& dialog) {
      auto& report = dynamic_cast<TfrmErrorWindow&>(dialog);
      EXPECT_EQ(report.Label2->text(), QStringLiteral("Index out of range (7)"));
      EXPECT_FALSE(report.DetailsShown());
      EXPECT_TRUE(report.Memo2->toPlainText().contains(QStringLiteral("Index out of range (7)")));
      EXPECT_EQ(report.Edit1->text(), QStringLiteral("earlier@example.org"));
      // This address is not accepted, so the button that keeps the report is disabled. The edit is
      // also thrown away with the report: the remembered address stays the earlier one.
      report.Edit1->setText(QStringLiteral("someone@example"));
      EXPECT_FALSE(report.Button2->isEnabled());
      QTest::mouseClick(report.Button1, Qt::LeftButton);
    }};
    click();
  }
  EXPECT_EQ(reports(), before);
  EXPECT_EQ(LastReportEmail, QStringLiteral("earlier@example.org"));
  EXPECT_TRUE(openedFolders.empty());
  // Anonymous, with the details opened: kept as a zip, its folder opened.
  {
    TModalScript script{[](QDialog& dialog) {
      auto& report = dynamic_cast<TfrmErrorWindow&>(dialog);
      QTest::mouseClick(report.Button3, Qt::LeftButton);
      EXPECT_TRUE(report.DetailsShown());
      // An anonymous report needs no address: the field is disabled and the report can be kept.
      QTest::mouseClick(report.CheckBox1, Qt::LeftButton);
      EXPECT_FALSE(report.Edit1->isEnabled());
      EXPECT_TRUE(report.Button2->isEnabled());
      report.Memo1->setPlainText(QStringLiteral("Clicked the faulty button"));
      QTest::mouseClick(report.Button2, Qt::LeftButton);
    }};
    click();
  }
  // Exactly one file more than before: the first, declined report left none.
  EXPECT_EQ(reports().size(), before.size() + 1);
  ASSERT_EQ(openedFolders.size(), 1u);
  EXPECT_EQ(openedFolders[0], logs);
  EXPECT_EQ(LastReportSteps, QStringLiteral("Clicked the faulty button"));
  for (const QString& name : reports()) {
    // Removes only the report made here; those that were in the folder before the test stay.
    if (!before.contains(name)) QFile::remove(QDir(logs).filePath(name));
  }
}

}  // namespace
}  // namespace zelvane
