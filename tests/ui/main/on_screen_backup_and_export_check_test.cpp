// The real window's "&Backup..." and File › Export › To-do commands on a
// display, checked with independent readers: the archive the backup dialog
// writes is read by the `unzip` tool and its entry opened as a data file
// holding the window's tasks; the folder the run used (named in characters
// Windows-1252 lacks) is the one the dialog offers next time; the exported
// file parses as RFC 4180 text (tests/exchange/csv/rfc4180_model.h) with the
// tasks' values.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "data/dm/data_module.h"
#include "data/items/appointment.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/query.h"
#include "exchange/notes/notes_text.h"
#include "platform/data_access/field.h"
#include "tests/exchange/backup/unzip_tool.h"
#include "tests/exchange/csv/rfc4180_model.h"
#include "tests/ui/controls/modal_script.h"
#include "tests/ui/controls/on_screen.h"
#include "tests/ui/main/dialog_answers.h"
#include "tests/ui/main/main_window_world.h"
#include "ui/dialogs/backup_dialog.h"

namespace zelvane {
namespace {

using backuptest::TUnzip;
using test::Box;
using test::FileDialog;
using test::TModalScript;

class OnScreenBackupAndExportCheck : public test::TOnScreenTest {
 protected:
  void Start(const QString& name) {
    world.MakeDataFile(world.File(name));
    ASSERT_TRUE(world.Start(world.File(name)));
    for (const char* description : {"Plan, \"big\" move", "Pack books", "Ανανέωση διαβατηρίου"}) {
      auto* task = new TAppointment(&world.window->Appointments());
      task->SetIsATask(true);
      task->SetDescription(QString::fromUtf8(description));
      task->Notes = NotesLinesFromText(QString::fromUtf8("first\r\nδεύτερη, \"line\""));
      world.window->Appointments().Add(task);
      task->SaveToDataset(*DM->Q_Task);
    }
  }
  // The descriptions of the tasks of a database, by ID.
  static QStringList Descriptions(const std::string& databaseName) {
    vsx::TVSXQuery query(nullptr);
    query.SetDatabaseName(databaseName);
    query.SetSQLText("SELECT Description FROM TTask ORDER BY ID");
    query.Open();
    QStringList descriptions;
    for (; !query.Eof(); query.Next())
      descriptions << QString::fromStdU16String(query.FieldByName("Description")->GetAsWideString());
    return descriptions;
  }

  test::TMainWindowWorld world;
};

TEST_F(OnScreenBackupAndExportCheck, TheBackupCommandsArchiveHoldsTheFileAndItsFolderIsOfferedAgain) {
  if (!TUnzip::Present()) GTEST_SKIP() << "no unzip tool";
  Start(QString::fromUtf8("Задачи.zlv"));
  const QString folder = world.File(QString::fromUtf8("Резервные копии/備份"));
  {
    TModalScript script{[&](QDialog& dialog) {
      auto* form = dynamic_cast<TfrmBackup*>(&dialog);
      ASSERT_NE(form, nullptr) << dialog.objectName().toStdString();
      // Typed through the input method, as a Cyrillic or CJK keyboard
      // types (key events carry Latin keys only).
      QLineEdit& edit = form->AdvDirectoryEdit1();
      edit.setFocus();
      edit.selectAll();
      QInputMethodEvent typed;
      typed.setCommitString(folder);
      QApplication::sendEvent(&edit, &typed);
      ASSERT_EQ(edit.text(), folder);
      form->AdvSpinEdit1().setValue(3);
      QTest::mouseClick(&form->Button1(), Qt::LeftButton);
    }};
    test::Child<QAction>(*world.window, "ABackup").trigger();
  }
  const QStringList archives = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  ASSERT_EQ(archives.size(), 1) << archives.join(", ").toStdString();
  EXPECT_TRUE(archives[0].startsWith(QString::fromUtf8("Задачи "))) << archives[0].toStdString();
  const QString archive = QDir(folder).filePath(archives[0]);
  EXPECT_EQ(QString::fromUtf8(TUnzip::Run({QStringLiteral("-Z1"), archive})).trimmed(), QString::fromUtf8("Задачи.zlv"));

  // The entry, opened as a data file, holds the window's tasks.
  const QString restored = world.File(QStringLiteral("restored.zlv"));
  {
    QFile file(restored);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(TUnzip::Entry(archive, QString::fromUtf8("Задачи.zlv")));
  }
  vsx::TVSXDatabase database(nullptr);
  database.SetDatabaseName("RESTORED");
  database.SetDatabaseFileName(QFile::encodeName(restored).toStdString());
  database.Open();
  EXPECT_EQ(Descriptions("RESTORED"), Descriptions("DB"));
  EXPECT_EQ(Descriptions("RESTORED").size(), 3);
  database.Close();

  // "Backup folder" opens the folder the run used.
  QStringList opened;
  world.window->FolderOpener = [&opened](const QString& path) { opened << path; };
  test::Child<QAction>(*world.window, "ABackupFolder").trigger();
  EXPECT_EQ(opened, QStringList{folder});

  // The dialog opened again offers the folder the run used.
  {
    TModalScript script{[&](QDialog& dialog) {
      auto* form = dynamic_cast<TfrmBackup*>(&dialog);
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->AdvDirectoryEdit1().text(), folder);
      EXPECT_EQ(form->AdvSpinEdit1().value(), 3);
      QTest::mouseClick(&form->Button2(), Qt::LeftButton);
    }};
    test::Child<QAction>(*world.window, "ABackup").trigger();
  }
}

TEST_F(OnScreenBackupAndExportCheck, TheToDoExportParsesAsRfc4180WithTheTasksValues) {
  Start(QStringLiteral("Tasks.zlv"));
  const QString exported = world.File(QStringLiteral("tasks.csv"));
  {
    TModalScript script{Box(QStringLiteral("formatting from notes"), mrYes), FileDialog("SDExport", exported),
                        Box(QStringLiteral("Exporting finished."))};
    test::Child<QAction>(*world.window, "AExportTodo").trigger();
  }
  QFile file(exported);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const std::optional<QString> text = csvmodel::FromUtf16LeWithMark(file.readAll());
  ASSERT_TRUE(text.has_value());
  const csvmodel::TParsed parsed = csvmodel::Parse(*text);
  EXPECT_TRUE(parsed.everyFieldQuoted);
  EXPECT_TRUE(parsed.onlyCrLfBreaks);
  EXPECT_TRUE(parsed.endsWithBreak);
  ASSERT_EQ(parsed.records.size(), 4u);
  EXPECT_EQ(parsed.records[0][2], QStringLiteral("Description"));
  QStringList descriptions;
  for (std::size_t i = 1; i < parsed.records.size(); ++i) {
    ASSERT_EQ(parsed.records[i].size(), 21u);
    descriptions << parsed.records[i][2];
    EXPECT_EQ(parsed.records[i][20], QString::fromUtf8("first\r\nδεύτερη, \"line\""));
  }
  EXPECT_EQ(descriptions, Descriptions("DB"));
}

}  // namespace
}  // namespace zelvane
