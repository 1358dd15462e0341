// The main window's life in the background, on a data file the program
// made: the tray menu, hiding with no tray, the restore password, global
// shortcuts as the hook reports them, and a reminder that
// falls due while the window runs, answered and read back from the file.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "data/items/appointment_list.h"
#include "data/items/item_store.h"
#include "data/reminders/reminder_scheduler.h"
#include "data/shared/clock.h"
#include "engine/sql/components/query.h"
#include "platform/data_access/field.h"
#include "ui/controls/application.h"
#include "ui/dialogs/reminder_sound.h"
#include "tests/ui/controls/modal_script.h"
#include "tests/ui/controls/on_screen.h"
#include "tests/ui/main/main_window_world.h"
#include "ui/main/notes_pane.h"
#include "ui/main/notification_area.h"

namespace zelvane {
namespace {

// A main window already running on an empty data file, with reminder sounds silenced. The
// destructor's body runs before the base class takes the window down, so the sound player and the
// application tag, which outlive a single test, are put back while everything still exists.
class NotificationAreaWorld : public test::TMainWindowWorld {
 public:
  NotificationAreaWorld() {
    MakeDataFile(File("tray.zlv"));
    EXPECT_TRUE(Start(File("tray.zlv")));
    SetReminderSoundPlayer([](const QString&) {});
  }
  ~NotificationAreaWorld() {
    SetReminderSoundPlayer({});
    SetApplicationTag(0);
  }
  TNotificationArea& Area() { return window->NotificationArea(); }
};

TEST(NotificationAreaTest, TheTrayMenuInItsOrder) {
  NotificationAreaWorld world;
  QStringList texts;
  // Separators have an empty text, so they appear as "" in the list and their places are checked
  // too.
  for (QAction* action : world.Area().TrayPopup().actions()) texts << action->text();
  EXPECT_EQ(texts, (QStringList{"&Show", "", "New &Task", "New &Scheduled Task", "New &Quick Note", "&New Contact",
                                "", "E&xit"}));
}

TEST(NotificationAreaTest, WithNoTrayHidingMinimisesSoTheProgramStaysReachable) {
  NotificationAreaWorld world;
  TfrmZLVMain& window = *world.window;
  auto* hide = window.findChild<QAction*>(QStringLiteral("AHideToSystray"));
  ASSERT_NE(hide, nullptr);
  EXPECT_TRUE(hide->shortcuts().contains(QKeySequence(Qt::Key_Escape)));
  EXPECT_TRUE(hide->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_M)));
  hide->trigger();
  EXPECT_TRUE(window.isMinimized());
  // The tag is 1 while the program counts as hidden. Minimising must leave it at 0.
  EXPECT_EQ(ApplicationTag(), 0) << "not hidden: there is nowhere to hide";
}

TEST(NotificationAreaTest, RestoringAsksForThePasswordOnlyWhenTheFileHasOneAndUsePasswordIsOn) {
  NotificationAreaWorld world;
  TNotificationArea& area = world.Area();
  QString answer;
  int asked = 0;
  // Stands in for the password dialog. It reads the answer variable at the moment of each call, so
  // the test changes what is typed by assigning to it. It returns true every time, so a refusal
  // can come only from the text.
  area.PasswordPrompt = [&](QString& typed) {
    ++asked;
    typed = answer;
    return true;
  };
  // Setting the tag by hand puts the program in the hidden state without needing a tray.
  SetApplicationTag(1);
  world.window->RC.Values().SetValue(QStringLiteral("UsePassword"), 1);
  EXPECT_TRUE(area.RestoreFromTray()) << "the file has no password: no prompt";
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(ApplicationTag(), 0);

  DM->DB->SetPassword("s3cret");
  SetApplicationTag(1);
  answer = QStringLiteral("wrong");
  EXPECT_FALSE(area.RestoreFromTray());
  // A wrong password must leave the tag alone, or the program would count as restored.
  EXPECT_EQ(ApplicationTag(), 1) << "still hidden";
  answer = QStringLiteral("s3cret");
  EXPECT_TRUE(area.RestoreFromTray());
  // One prompt for the wrong answer and one for the right one. The restore before the password was
  // set added none.
  EXPECT_EQ(asked, 2);

  // A "new" shortcut while hidden asks first, as restoring does.
  world.window->RC.Values().SetValue(QStringLiteral("QuickNewNote"), true);
  QSignalSpy newNote(world.window->NotesPane().ANewNote, &QAction::triggered);
  // The successful restore above set the tag back to 0, so the hidden state has to be made again.
  SetApplicationTag(1);
  answer = QStringLiteral("wrong");
  area.RunShortcut(TGlobalShortcut::NewNote);
  EXPECT_EQ(newNote.count(), 0);
  answer = QStringLiteral("s3cret");
  area.RunShortcut(TGlobalShortcut::NewNote);
  EXPECT_EQ(newNote.count(), 1);
  DM->DB->SetPassword({});
}

TEST(NotificationAreaTest, AReportedShortcutActsLaterFromTheEventLoopAndOnlyWhenEnabled) {
  NotificationAreaWorld world;
  TNotificationArea& area = world.Area();
  QSignalSpy newNote(world.window->NotesPane().ANewNote, &QAction::triggered);
  const std::uint32_t ctrlShiftN = 24654;
  area.ShortcutReported(ctrlShiftN);
  // Events are run before counting, so a 0 means the report was turned down and not that it is
  // still waiting.
  QCoreApplication::processEvents();
  EXPECT_EQ(newNote.count(), 0) << "disabled by default";
  // The setting is changed in the running window and takes effect with the next report, without a
  // restart.
  world.window->RC.Values().SetValue(QStringLiteral("QuickNewNote"), true);
  area.ShortcutReported(ctrlShiftN);
  // Counted before the event loop has run: the command may only be queued by the report, not
  // carried out inside it.
  EXPECT_EQ(newNote.count(), 0) << "never inside the report";
  QCoreApplication::processEvents();
  // Exactly one, so the report made while the setting was off was dropped and not kept for later.
  EXPECT_EQ(newNote.count(), 1);
}

TEST(NotificationAreaTest, AReminderDueInTwoSecondsAppearsAndItsAnswerIsInTheFile) {
  NotificationAreaWorld world;
  TfrmZLVMain& window = *world.window;
  TAppointmentList& items = window.Appointments();
  auto* task = new TAppointment(&items);
  task->IsATask = true;
  task->Description = QStringLiteral("Take the cake out of the oven");
  task->BeginDate = ClockToday();
  task->RemindInfo.Remind = true;
  // Times are counted in days, and a day has 86400 seconds, so 2.0 / 86400 is two seconds.
  task->RemindInfo.RemindTime = ClockNow() + 2.0 / 86400;
  task->NextAlarm = task->RemindInfo.RemindTime;
  items.Add(task);
  // Saving gives the task its ID, which the query at the end needs to find the row.
  items.Store().SaveTask(*task);
  const std::int32_t id = task->ID();
  ASSERT_NE(id, 0);
  // The task was added straight to the list, so the queue is rebuilt to take in its alarm.
  window.RebuildAlarmQueue();
  EXPECT_GE(world.Area().Scheduler().ArmedInterval(), 1000);

  bool shown = false;
  // The script is set before the wait because the reminder opens from the event loop. Setting the
  // flag ends the loop below.
  test::TModalScript script{[&](QDialog& form) {
    shown = true;
    EXPECT_EQ(test::Child<QLabel>(form, "Label2").text(), QStringLiteral("Take the cake out of the oven"));
    QTest::mouseClick(&test::Child<QPushButton>(form, "SpeedButton1"), Qt::LeftButton);
  }};
  QElapsedTimer waited;
  // The limit of 6000 ms leaves room beyond the two seconds. Waiting through qWait keeps events
  // running, without which the reminder could not appear.
  waited.start();
  while (!shown && waited.elapsed() < 6000) QTest::qWait(20);
  ASSERT_TRUE(shown);
  // Gives work still queued after the click a chance to finish before the queue and the file are
  // read.
  QTest::qWait(50);
  EXPECT_EQ(window.AlarmQueue().Count(), 0);

  vsx::TVSXQuery query(nullptr);
  query.SetDatabaseName("DB");
  query.SetSQLText("SELECT Remind, NextAlarm FROM TTask WHERE ID = " + std::to_string(id));
  query.Open();
  ASSERT_FALSE(query.IsEmpty());
  EXPECT_FALSE(query.FieldByName("Remind")->GetAsBoolean());
  // Either NULL or 0 is accepted as no alarm. NULL is tested first, so the number is read only
  // when there is one.
  EXPECT_TRUE(query.FieldByName("NextAlarm")->IsNull() || query.FieldByName("NextAlarm")->GetAsFloat() == 0);
}

}  // namespace
}  // namespace zelvane

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace zelvane {
namespace {

class OnScreenNotificationArea : public test::TOnScreenTest {};

// The real hook library for the real main window: a shortcut typed while
// another program has the focus (keys faked with XTest on a connection of
// its own) runs its command once, from the window's event loop.
TEST_F(OnScreenNotificationArea, AGlobalShortcutTypedElsewhereRunsItsCommandOnce) {
  NotificationAreaWorld world;
  TNotificationArea& area = world.Area();
  world.window->RC.Values().SetValue(QStringLiteral("QuickNewNote"), true);
  // The path must be set before the hook is loaded. It comes from a macro that the build defines.
  area.SetHookLibraryPath(QStringLiteral(ZELVANE_TARNWICK_PATH));
  area.LoadKeyboardHook();
  ASSERT_TRUE(area.KeyboardHookActive()) << area.HookProblem().toStdString();
  QSignalSpy newNote(world.window->NotesPane().ANewNote, &QAction::triggered);

  Display* typist = XOpenDisplay(nullptr);
  ASSERT_NE(typist, nullptr);
  // Key codes depend on the keyboard in use, so they are looked up from the key symbols.
  const KeyCode control = XKeysymToKeycode(typist, XK_Control_L);
  const KeyCode shift = XKeysymToKeycode(typist, XK_Shift_L);
  const KeyCode n = XKeysymToKeycode(typist, XK_n);
  // The modifiers go down first and come up last, so N is both pressed and released while they are
  // held.
  for (const auto& [key, press] : std::initializer_list<std::pair<KeyCode, bool>>{
           {control, true}, {shift, true}, {n, true}, {n, false}, {shift, false}, {control, false}}) {
    XTestFakeKeyEvent(typist, key, press ? True : False, CurrentTime);
    // Waits until the server has handled the event, which keeps the six key events separate and in
    // order.
    XSync(typist, False);
  }
  EXPECT_TRUE(test::WaitUntil([&] { return newNote.count() >= 1; }));
  // The first report may have a duplicate behind it. The extra 200 ms let it arrive, so that the
  // exact count below would catch it.
  QTest::qWait(200);
  EXPECT_EQ(newNote.count(), 1) << "one report per release";
  XCloseDisplay(typist);
  area.UnloadKeyboardHook();
  EXPECT_FALSE(area.KeyboardHookActive());
}

}  // namespace
}  // namespace zelvane
