// Maintenance of data files through the main window, end to end on files the
// program made: compact and repair renumbers the manual order; an old-format
// file converts when opened (and one that fails midway is left in place);
// "Old Restore" stores what it restores; automatic deletion and the settings
// survive an exit and a restart.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QCommandLinkButton>
#include <QLabel>
#include <vector>

#include "data/datafile/file_copy.h"
#include "data/items/appointment.h"
#include "platform/data_access/field.h"
#include "platform/file_faults.h"
#include "tests/data/oldformat/legacy_file_writer.h"
#include "tests/ui/controls/modal_script.h"
#include "tests/ui/main/dialog_answers.h"
#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/main/main_window_world.h"
#include "ui/controls/modal_result.h"
#include "ui/main/open_tasks.h"

namespace zelvane {
namespace {

using test::Box;
using test::TModalScript;

// One column of the open data file, in ID order.
std::vector<QString> Column(const std::string& sql) {
  // Rows come back in the order the statement itself asks for, and just the first field of each
  // row is read. The query goes through the "DB" alias, so the data module must have a file open
  // when this is called.
  vsx::TVSXQuery query(nullptr);
  query.SetDatabaseName("DB");
  query.SetSQLText(sql);
  query.Open();
  std::vector<QString> values;
  for (; !query.Eof(); query.Next()) {
    const platform::TField& field = *query.Fields().Items(0);
    // NULL becomes the text "NULL", so it can't be mistaken for an empty string in a comparison.
    // Booleans arrive as text too, such as "False".
    values.push_back(field.IsNull() ? QStringLiteral("NULL") : QString::fromStdString(field.GetAsString()));
  }
  return values;
}

QByteArray Bytes(const QString& fileName) {
  // A file that can't be opened reads as empty. Comparing the result with a non-empty original
  // therefore also fails when the expected copy does not exist.
  QFile file(fileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString& fileName, const QByteArray& bytes) {
  QFile file(fileName);
  // A failed assertion leaves this helper but not the test that called it. The file is closed when
  // the function returns, so the program then finds the whole content on disk.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// Three old items: a parent task with an assignee and a project, its
// subtask linked to a scheduled item.
std::vector<legacytest::TLegacyItem> OldItems() {
  legacytest::TLegacyItem parent;
  parent.Description = "Parent";
  // The conversion test looks for this assignee as the contact "Lee, Ann" and for the project as
  // the category "Home".
  parent.Assignee = "Ann Lee";
  parent.Project = "Home";
  parent.NextAlarm = 1;  // long past: the reminder goes off
  legacytest::TLegacyItem child;
  child.Description = "Child";
  // Parent and Link are positions in the returned list, counted from 0, and not IDs: 0 is the
  // parent, 2 the meeting. Changing the order of the return statement means changing these
  // numbers.
  child.Parent = 0;
  child.Link = 2;
  legacytest::TLegacyItem meeting;
  meeting.Description = "Meeting";
  meeting.IsATask = false;
  meeting.Link = 1;  // links are kept when both sides name each other
  return {parent, child, meeting};
}

class Maintenance : public test::TMainWindowWorld {
 public:
  void Restart(const QString& fileName) {
    // Saving comes first, while the window still exists. The global pointer is then cleared so
    // that it does not point at a destroyed window until Start sets it again. The data module
    // lives on, so this restarts the window and not the whole process.
    window->SaveAndShutDown();
    window.reset();
    frmZLVMain = nullptr;
    ASSERT_TRUE(Start(fileName));
  }
};

TEST(MaintenanceTest, CompactAndRepairGivesTaskOrderByPositionWithGapsAtScheduledItems) {
  Maintenance world;
  const QString file = world.File("order.zlv");
  // Two tasks share the order 3 and one scheduled item stands among the tasks, so the renumbering
  // has to split a tie and step over an item that is not a task.
  world.MakeDataFile(file, {"INSERT INTO TTask (IsATask, TaskOrder) VALUES (True, 5)",
                            "INSERT INTO TTask (IsATask, TaskOrder) VALUES (False, 1)",
                            "INSERT INTO TTask (IsATask, TaskOrder) VALUES (True, 3)",
                            "INSERT INTO TTask (IsATask, TaskOrder) VALUES (True, 3)"});
  ASSERT_TRUE(world.Start(file));
  world.window->ARepairAction->trigger();
  // The connection has to be open again after the repair, because the queries below read through
  // it.
  EXPECT_TRUE(world.Dm().DB->Connected());
  EXPECT_EQ(world.window->Appointments().Count(), 4);
  std::vector<QString> expected;
  for (int i = 0; i < world.window->Appointments().Count(); ++i) {
    const TAppointment& item = *world.window->Appointments()[i];
    if (item.IsATask) {
      // The number comes from the position in the whole list, scheduled items included. With a
      // scheduled item at index 1, the tasks at 0, 2 and 3 get 100, 300 and 400, and 200 stays
      // unused.
      EXPECT_EQ(item.TaskOrder, (i + 1) * 100.0) << i;
    }
  }
  // The loop above looked at the items in memory; this reads the same numbers back from the file.
  const std::vector<QString> orders = Column("SELECT TaskOrder FROM TTask WHERE IsATask ORDER BY TaskOrder");
  ASSERT_EQ(orders.size(), 3u);
  // An order left as it was would show here: 5 % 100 is 5 and 3 % 100 is 3, while a renumbered 300
  // gives 0.
  for (const QString& order : orders) EXPECT_EQ(int(order.toDouble()) % 100, 0) << order.toStdString();
}

TEST(MaintenanceTest, AnOldFormatFileConvertsWhenOpenedKeepingLinksAndNames) {
  Maintenance world;
  const QString file = world.File("old.zlv");
  const QByteArray original =
      legacytest::LegacyDataFile(2.0, OldItems(), {legacytest::TLegacyNote{}, legacytest::TLegacyNote{}});
  WriteBytes(file, original);
  {
    // The script must exist before Start, since the box comes up inside that call. The inner block
    // ends the script before the checks begin.
    TModalScript script{Box(QStringLiteral("This is an old file format"))};
    ASSERT_TRUE(world.Start(file));
  }
  // The converted file takes over the original name, and the old bytes stay beside it with ".v2"
  // added.
  EXPECT_EQ(Bytes(file + QStringLiteral(".v2")), original);
  TfrmZLVMain& window = *world.window;
  EXPECT_EQ(window.DataFileName(), file);
  ASSERT_EQ(window.Appointments().Count(), 3);
  EXPECT_EQ(window.QuickNotes().Count(), 2);
  EXPECT_EQ(Column("SELECT DisplayAs FROM TContact"), std::vector<QString>{QStringLiteral("Lee, Ann")});
  EXPECT_EQ(Column("SELECT Name FROM TCategory WHERE Name = 'Home'").size(), 1u);
  // The new IDs are not known beforehand, so the rows are found by their order: ids[0] is the
  // parent, ids[1] the child and ids[2] the meeting. The checks below rely on that.
  const std::vector<QString> ids = Column("SELECT ID FROM TTask ORDER BY TaskOrder");
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(Column("SELECT ID_Parent FROM TTask WHERE ID = " + ids[1].toStdString()), std::vector<QString>{ids[0]});
  EXPECT_EQ(Column("SELECT ID_Linked FROM TTask WHERE ID = " + ids[1].toStdString()), std::vector<QString>{ids[2]});
  // The parent's alarm lay far in the past, and its reminder is expected to be off after the
  // conversion.
  EXPECT_EQ(Column("SELECT Remind FROM TTask WHERE ID = " + ids[0].toStdString()),
            std::vector<QString>{QStringLiteral("False")});

  // It stays converted: the next start opens it as a data file.
  world.Restart(file);
  EXPECT_EQ(world.window->Appointments().Count(), 3);
}

TEST(MaintenanceTest, AnOldFileBefore2IsCopiedAsItWasBeforeConverting) {
  Maintenance world;
  const QString file = world.File("older.zlv");
  const QByteArray original = legacytest::LegacyDataFile(1.5, OldItems(), {});
  WriteBytes(file, original);
  {
    // Version 1.5 brings one box more than 2.0 does: first the one about the old version, then the
    // usual conversion box.
    TModalScript script{Box(QStringLiteral("saved with old version")), Box(QStringLiteral("old file format"))};
    ASSERT_TRUE(world.Start(file));
  }
  EXPECT_EQ(Bytes(world.File("Backup older.zlv")), original);
  EXPECT_EQ(world.window->Appointments().Count(), 3);
}

TEST(MaintenanceTest, AConversionFailingMidwayLeavesTheOriginalInPlace) {
  Maintenance world;
  const QString file = world.File("old.zlv");
  const QByteArray original = legacytest::LegacyDataFile(2.0, OldItems(), {legacytest::TLegacyNote{}});
  WriteBytes(file, original);
  // The disk fills up while the new data file is written.
  platform::FileFaults::FailNext(QFile::encodeName(file).toStdString(), platform::TFileOp::Write, 112, 100000, 20);
  // Starts as true, so the check for false below can pass only through what Start returned.
  bool started = true;
  {
    // Three dialogs are expected in this order: the conversion box, the message that nothing was
    // converted, and the open tasks window, where Terminate makes Start give up.
    TModalScript script{Box(QStringLiteral("old file format")), Box(QStringLiteral("nothing was converted")),
                        [](QDialog& dialog) {
                          // The script hands over a plain QDialog; the cast proves that the open
                          // tasks window is the one that came up.
                          auto* tasks = dynamic_cast<TfrmOpenTasks*>(&dialog);
                          ASSERT_NE(tasks, nullptr);
                          tasks->Button(TfrmOpenTasks::Terminate).click();
                        }};
    started = world.Start(file);
  }
  // Faults are cleared before the checks, so that none stays set for a later test in the same
  // process.
  platform::FileFaults::Reset();
  EXPECT_FALSE(started);
  EXPECT_EQ(Bytes(file), original);
  // No ".v2" file may remain, whether the original was never moved or was put back.
  EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".v2")));
}

TEST(MaintenanceTest, OldRestoreStoresTheBackupAndSurvivesARestart) {
  Maintenance world;
  const QString file = world.File("data.zlv");
  world.MakeDataFile(file, {"INSERT INTO TTask (IsATask, Description) VALUES (True, 'existing')",
                            "INSERT INTO TNote (Content) VALUES ('existing note')"});
  const QString backup = world.File("old.zbu");
  WriteBytes(backup, legacytest::LegacyBackupFile(1.5, OldItems(), {legacytest::TLegacyNote{}}));
  ASSERT_TRUE(world.Start(file));
  {
    // Answering No to keeping the database replaces its content: the one existing task gives way
    // to the three from the backup.
    TModalScript script{Box(QStringLiteral("compatibility")), test::FileDialog("ODBackup", backup),
                        Box(QStringLiteral("keep existing database"), mrNo),
                        Box(QStringLiteral("Data successfully restored!"))};
    world.window->ARestore->trigger();
  }
  EXPECT_EQ(world.window->Appointments().Count(), 3);
  EXPECT_EQ(world.window->QuickNotes().Count(), 1);
  // The items replaced are deleted, not gone: they can be restored.
  EXPECT_EQ(Column("SELECT COUNT(*) FROM TTask WHERE Deleted"), std::vector<QString>{QStringLiteral("1")});

  // After the restart the counts come from the file, which would expose a restore that had changed
  // just the lists in memory.
  world.Restart(file);
  EXPECT_EQ(world.window->Appointments().Count(), 3);
  EXPECT_EQ(world.window->QuickNotes().Count(), 1);

  // Kept: added after the existing ones.
  {
    TModalScript script{Box(QStringLiteral("compatibility")), test::FileDialog("ODBackup", backup),
                        Box(QStringLiteral("keep existing database"), mrYes),
                        Box(QStringLiteral("Data successfully restored!"))};
    world.window->ARestore->trigger();
  }
  // Three items from the first restore plus three from the second make six.
  EXPECT_EQ(world.window->Appointments().Count(), 6);
}

TEST(MaintenanceTest, OldRestoreRefusesWithTheOldPasswordOrADamagedFile) {
  Maintenance world;
  const QString file = world.File("data.zlv");
  world.MakeDataFile(file, {"INSERT INTO TTask (IsATask) VALUES (True)"});
  const QString backup = world.File("old.zbu");
  WriteBytes(backup, legacytest::LegacyBackupFile(1.5, OldItems(), {}));
  const QString damaged = world.File("damaged.zbu");
  WriteBytes(damaged, QByteArray(100, 'x'));
  ASSERT_TRUE(world.Start(file));
  {
    // The refusal comes after the question about keeping the database, so the script has to answer
    // that one as well.
    TModalScript script{Box(QStringLiteral("compatibility")), test::FileDialog("ODBackup", damaged),
                        Box(QStringLiteral("keep existing database"), mrNo), Box(QStringLiteral("Nothing was changed"))};
    world.window->ARestore->trigger();
  }
  // Set only after the damaged file was tried, so each refusal has a cause of its own: this time
  // the backup is well formed and the password is what differs.
  world.window->RC.Values().SetValue(QStringLiteral("Password"), QStringLiteral("old"));
  {
    TModalScript script{Box(QStringLiteral("compatibility")), test::FileDialog("ODBackup", backup),
                        Box(QStringLiteral("keep existing database"), mrNo), Box(QStringLiteral("Nothing was changed"))};
    world.window->ARestore->trigger();
  }
  EXPECT_EQ(world.window->Appointments().Count(), 1);
  // A replacement marks the old items as deleted, as the test above shows. A count of 0 means that
  // it never began.
  EXPECT_EQ(Column("SELECT COUNT(*) FROM TTask WHERE Deleted"), std::vector<QString>{QStringLiteral("0")});
}

TEST(MaintenanceTest, ExitAndRestartKeepTheFileRecentFilesReplacedColoursAndAutoDeletion) {
  Maintenance world;
  // Written before Start so that the window finds these values when it is created. The two colours
  // are ones that the program replaces; the checks below expect other numbers in their place.
  world.WriteSettings("[\\ScheduledTasks]\nWorkColor=8454143\nNonworkColor=39835\n"
                      "[\\General]\nAutoDeleteTasks=1\nConfirmExit=0\n");
  const QString first = world.File("first.zlv");
  const QString second = world.File("second.zlv");
  world.MakeDataFile(first);
  // Only the task at 100 counts as finished. The one at 10 must survive the automatic deletion.
  world.MakeDataFile(second, {"INSERT INTO TTask (IsATask, Completed) VALUES (True, 100)",
                              "INSERT INTO TTask (IsATask, Completed) VALUES (True, 10)"});
  ASSERT_TRUE(world.Start(first));
  world.window->OpenDataFile(second);
  ASSERT_EQ(world.window->Appointments().Count(), 2);
  // The exit action has to do the saving by itself here; SaveAndShutDown is not called directly as
  // it is in Restart.
  world.window->AExit->trigger();
  world.window.reset();
  frmZLVMain = nullptr;

  const QByteArray settings = world.Settings();
  EXPECT_TRUE(settings.contains("LastDB=" + QFile::encodeName(second))) << settings.toStdString();
  EXPECT_TRUE(settings.contains("[MRU]")) << settings.toStdString();
  // The file opened last stands first in the list, so second is number 1 and first is number 2.
  EXPECT_TRUE(settings.contains("MRU1=" + QFile::encodeName(second)));
  EXPECT_TRUE(settings.contains("MRU2=" + QFile::encodeName(first)));
  EXPECT_TRUE(settings.contains("WorkColor=14266544"));
  EXPECT_TRUE(settings.contains("NonworkColor=12615808"));

  // No command-line file: "LastDB" opens; the finished task went at shut-down.
  ASSERT_TRUE(world.Start());
  EXPECT_EQ(world.window->DataFileName(), second);
  // Two tasks less the finished one leaves one.
  EXPECT_EQ(world.window->Appointments().Count(), 1);
  EXPECT_EQ(world.window->MRUList.Items().size(), 2);
}

}  // namespace
}  // namespace zelvane
