// The main window's data files as a person meets them: the first start on an
// empty home, the start-up dialog for a file that does not open (each
// button, file dialogs cancelled on the way), "Save as" refused and failing,
// and a later failure falling back without a dialog.
#include <gtest/gtest.h>

#include <QCommandLinkButton>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "data/datafile/file_copy.h"
#include "platform/file_faults.h"
#include "platform/file_handle.h"
#include "platform/win_error.h"
#include "tests/ui/controls/modal_script.h"
#include "tests/ui/main/dialog_answers.h"
#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/main/main_window_world.h"
#include "ui/controls/modal_result.h"
#include "ui/main/open_tasks.h"

namespace zelvane {
namespace {

using test::Box;
using test::FileDialog;
using test::ReplaceYes;
using test::TModalScript;

// The start-up dialog for a file, answered with one of its buttons.
TModalScript::TAnswer StartUp(const QString& fileName, TfrmOpenTasks::TChoice choice) {
  // Both arguments are captured by value because the script runs this answer later, after StartUp
  // has returned and its parameters are gone.
  return [fileName, choice](QDialog& dialog) {
    // Any other kind of dialog gives null here; the assertion then leaves only this lambda, with
    // the dialog's object name in the message and no button clicked.
    auto* tasks = dynamic_cast<TfrmOpenTasks*>(&dialog);
    ASSERT_NE(tasks, nullptr) << dialog.objectName().toStdString();
    // Only the name without its folder is looked for, so "damaged.zlv" is enough, whatever folder
    // the test's world uses.
    EXPECT_TRUE(tasks->Instruction().text().contains(QFileInfo(fileName).fileName()));
    tasks->Button(choice).click();
  };
}

// An empty file, held open by another handle as another program would.
void OpenElsewhere(const QString& fileName, platform::TFileHandle& handle) {
  // The temporary QFile creates the file, or empties an existing one, and closes it again at the
  // end of this statement. The file must exist by the next line, which opens with OpenExisting.
  QFile(fileName).open(QIODevice::WriteOnly);
  // The handle belongs to the caller, so the file stays open after this returns, until the test
  // calls Close. A failed assertion ends only this helper, not the test that called it.
  ASSERT_EQ(handle.Open(QFile::encodeName(fileName).toStdString(), platform::TFileAccess::ReadWrite,
                        platform::TFileShare::ReadWrite, platform::TFileCreation::OpenExisting),
            platform::kErrorSuccess);
}

// The tests use TEST and build this class as a local variable rather than as a fixture, so one
// test can make two worlds, one after the other.
class DataFileCommands : public test::TMainWindowWorld {};

TEST(DataFileCommandsTest, FirstStartOnAnEmptyHomeMakesDefaultAndSaysSo) {
  DataFileCommands world;
  bool started = false;
  {
    // The script lives only in this inner block, so the one expected box has to come while Start
    // runs; the checks follow after the script is gone.
    TModalScript script{Box(QStringLiteral("New database file created"))};
    started = world.Start();
  }
  ASSERT_TRUE(started);
  const QString made = world.window->DataFileName();
  EXPECT_EQ(QFileInfo(made).fileName(), QStringLiteral("Default.zlv"));
  EXPECT_TRUE(QFileInfo::exists(made));
  EXPECT_EQ(world.window->windowTitle(), QStringLiteral("Zelvane - Default.zlv"));
  EXPECT_EQ(world.window->MRUList.Items().value(0), made);
}

TEST(DataFileCommandsTest, StartUpDialogAnswersUntilAFileLoads) {
  DataFileCommands world;
  const QString damaged = world.File("damaged.zlv");
  const QString good = world.File("good.zlv");
  world.MakeDamagedFile(damaged);
  // The single note marks this file: a count of 1 at the end shows that its data was loaded, not
  // just its name taken over.
  world.MakeDataFile(good, {"INSERT INTO TNote (Content) VALUES ('n')"});
  bool started = false;
  {
    // Nine answers in order. The damaged file is tried twice, at the start and on TryAgain, and
    // each try brings a reason box before the dialog. A cancelled file dialog tries no file, so
    // the start-up dialog returns without a new box. Only the last answer names a file that loads.
    TModalScript script{
        Box(QString()),  // the engine's reason
        StartUp(damaged, TfrmOpenTasks::TryAgain),
        Box(QString()),
        StartUp(damaged, TfrmOpenTasks::OpenOther),
        FileDialog("ODDB"),  // cancelled: back to the dialog
        StartUp(damaged, TfrmOpenTasks::CreateNew),
        FileDialog("SDDB"),  // cancelled: back to the dialog
        StartUp(damaged, TfrmOpenTasks::OpenOther),
        FileDialog("ODDB", good),
    };
    started = world.Start(damaged);
  }
  ASSERT_TRUE(started);
  EXPECT_EQ(world.window->DataFileName(), good);
  EXPECT_EQ(world.window->QuickNotes().Count(), 1);
  // Start must leave this flag cleared once a file has loaded, even after several failed rounds.
  EXPECT_FALSE(world.window->StartingUp);
}

TEST(DataFileCommandsTest, StartUpDialogCreatesANewFileOrEndsTheProgram) {
  {
    // Each way out gets its own world in its own block; the first is destroyed before the second
    // is built.
    DataFileCommands world;
    const QString damaged = world.File("damaged.zlv");
    world.MakeDamagedFile(damaged);
    bool started = false;
    {
      TModalScript script{Box(QString()), StartUp(damaged, TfrmOpenTasks::CreateNew),
                          FileDialog("SDDB", world.File("fresh.zlv"))};
      started = world.Start(damaged);
    }
    ASSERT_TRUE(started);
    EXPECT_EQ(world.window->DataFileName(), world.File("fresh.zlv"));
    EXPECT_EQ(world.window->windowTitle(), QStringLiteral("Zelvane - fresh.zlv"));
  }
  {
    DataFileCommands world;
    const QString damaged = world.File("damaged.zlv");
    world.MakeDamagedFile(damaged);
    // Starts as true, so the check below passes only if Start itself returned false.
    bool started = true;
    {
      TModalScript script{Box(QString()), StartUp(damaged, TfrmOpenTasks::Terminate)};
      started = world.Start(damaged);
    }
    EXPECT_FALSE(started);
    // The window object still exists after a refused start, which lets the test ask it for its
    // state; it must be marked as terminated and never be left showing.
    EXPECT_TRUE(world.window->Terminated());
    EXPECT_FALSE(world.window->isVisible());
  }
}

TEST(DataFileCommandsTest, ALaterFailureFallsBackToThePreviousFileWithoutADialog) {
  DataFileCommands world;
  world.MakeDataFile(world.File("a.zlv"));
  world.MakeDamagedFile(world.File("bad.zlv"));
  // A file has to be open first, since it is the one the window returns to when the next one
  // fails.
  ASSERT_TRUE(world.Start(world.File("a.zlv")));
  {
    TModalScript script{Box(QString())};  // only the reason, no start-up dialog
    world.window->OpenDataFile(world.File("bad.zlv"));
  }
  EXPECT_EQ(world.window->DataFileName(), world.File("a.zlv"));
  // The name alone could be restored without the database being open again, so the connection is
  // checked too.
  EXPECT_EQ(world.Dm().DB->Connected(), true);
}

TEST(DataFileCommandsTest, SaveAsCopiesAndSwitchesOrRefusesAndReportsWithTheCurrentFileStillOpen) {
  DataFileCommands world;
  const QString current = world.File("a.zlv");
  world.MakeDataFile(current, {"INSERT INTO TNote (Content) VALUES ('kept')"});
  ASSERT_TRUE(world.Start(current));
  TfrmZLVMain& window = *world.window;

  // A target another handle has open is refused: nothing is written.
  const QString busy = world.File("busy.zlv");
  platform::TFileHandle other;
  OpenElsewhere(busy, other);
  {
    // The file already exists, so the replace question comes first and is answered with yes; the
    // refusal follows only after that.
    TModalScript script{FileDialog("SDDB", busy), ReplaceYes(),
                        Box(QStringLiteral("is open in another program"))};
    window.ASaveAsDB->trigger();
  }
  other.Close();
  // Still the 0 bytes OpenElsewhere left; a copy of the current file, which holds a note, would
  // have made it larger.
  EXPECT_EQ(QFileInfo(busy).size(), 0);
  EXPECT_EQ(window.DataFileName(), current);

  // A copy that fails: the system's reason, no half file, the file still open.
  const QString target = world.File("copy.zlv");
  // The fault is set on the copy's temporary name, not on the target, so it strikes while the data
  // is being written and before anything bears the target's name.
  platform::FileFaults::FailNext(QFile::encodeName(CopyTempName(target)).toStdString(), platform::TFileOp::Write,
                                 112);
  {
    TModalScript script{FileDialog("SDDB", target), Box(QStringLiteral("could not be copied"))};
    window.ASaveAsDB->trigger();
  }
  // The next step saves to the same target, so no injected fault may remain.
  platform::FileFaults::Reset();
  EXPECT_FALSE(QFileInfo::exists(target));
  EXPECT_FALSE(QFileInfo::exists(CopyTempName(target)));
  EXPECT_EQ(window.DataFileName(), current);
  EXPECT_TRUE(world.Dm().DB->Connected());

  // The copy works: the window switches to it, with the same data.
  {
    // No replace question is expected here, because the failed attempt left no file under this
    // name.
    TModalScript script{FileDialog("SDDB", target)};
    window.ASaveAsDB->trigger();
  }
  EXPECT_EQ(window.DataFileName(), target);
  EXPECT_EQ(window.QuickNotes().Count(), 1);
  // The file switched to goes to the top of the list and the one just left moves to second place.
  EXPECT_EQ(window.MRUList.Items().value(0), target);
  EXPECT_EQ(window.MRUList.Items().value(1), current);

  // Its own name: nothing happens.
  {
    // The target is now the open file and exists on disk, so the replace question is asked, but no
    // further box may follow.
    TModalScript script{FileDialog("SDDB", target), ReplaceYes()};
    window.ASaveAsDB->trigger();
  }
  EXPECT_EQ(window.DataFileName(), target);
}

TEST(DataFileCommandsTest, NewDatabaseMakesAnEmptyFileAndRefusesOneInUse) {
  DataFileCommands world;
  const QString current = world.File("a.zlv");
  world.MakeDataFile(current, {"INSERT INTO TNote (Content) VALUES ('n')"});
  ASSERT_TRUE(world.Start(current));
  TfrmZLVMain& window = *world.window;

  const QString busy = world.File("busy.zlv");
  platform::TFileHandle other;
  OpenElsewhere(busy, other);
  {
    TModalScript script{FileDialog("SDDB", busy), ReplaceYes(), Box(QStringLiteral("is open in another program"))};
    window.ANewDB->trigger();
  }
  other.Close();
  // An unchanged size of 0 shows that no new database was written over the file in use.
  EXPECT_EQ(QFileInfo(busy).size(), 0);
  EXPECT_EQ(window.DataFileName(), current);
  EXPECT_TRUE(world.Dm().DB->Connected());

  // A free name: a new, empty file, opened at once.
  {
    TModalScript script{FileDialog("SDDB", world.File("new.zlv"))};
    window.ANewDB->trigger();
  }
  EXPECT_EQ(window.DataFileName(), world.File("new.zlv"));
  // The file open before had one note, so 0 shows that the new file is not a copy of it.
  EXPECT_EQ(window.QuickNotes().Count(), 0);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Zelvane - new.zlv"));
}

TEST(DataFileCommandsTest, DatabaseShortcutOpensTheQuotedFile) {
  DataFileCommands world;
  world.MakeDataFile(world.File("a.zlv"));
  world.MakeDataFile(world.File("b.zlv"));
  ASSERT_TRUE(world.Start(world.File("a.zlv")));
  // The path is stored in double quotes under the key ending in 5, the number passed below. The
  // final check compares with the bare path, so the quotes must be gone by the time the file is
  // opened.
  world.window->RC.Values().SetValue(QStringLiteral("CtrlF5"), QLatin1Char('"') + world.File("b.zlv") + '"');
  world.window->OpenDatabaseShortcut(5);
  EXPECT_EQ(world.window->DataFileName(), world.File("b.zlv"));
}

}  // namespace
}  // namespace zelvane
