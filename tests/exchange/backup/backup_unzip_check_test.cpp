// Backups checked with an independent reader, the `unzip` tool: each run of
// the backup over a data file the program made writes one archive, named by
// the data file and the run's moment (a clash adds a second stamp and a
// counter), holding exactly one entry, the data file under its bare name,
// byte for byte as it was while the backup had it closed. The folder the run
// stores comes back as it was given, whatever its characters.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "data/dm/data_module.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/table.h"
#include "exchange/backup/backup_folder_column.h"
#include "exchange/backup/backup_run.h"
#include "exchange/exchange_error.h"
#include "engine/sql/components/query.h"
#include "platform/data_access/field.h"
#include "tests/data/dm/peer_process.h"
#include "tests/data/items/item_file_fixture.h"
#include "tests/exchange/backup/unzip_tool.h"

namespace zelvane {
namespace {

using backuptest::TUnzip;

class BackupUnzipCheckTest : public itemtest::ItemFileTest {
 protected:
  void SetUp() override {
    ItemFileTest::SetUp();
    if (!TUnzip::Present()) GTEST_SKIP() << "no unzip tool";
  }
  QString Folder() const { return QString::fromStdString(dir.File("backups")); }
  // The system row's folder as a new look at the file reads it.
  QString FolderReadAfresh() {
    dm->T_System->Close();
    dm->T_System->Open();
    return BackupFolderFromColumn(*dm->T_System->FieldByName("BackupPath"));
  }
  QStringList Archives(const QString& folder) const {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }
  static QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // A backup run whose clock stands at `moment`; the data file's bytes as
  // the archive read them (the database is closed while it reports).
  QString Run(const QString& folder, const QDateTime& moment, QByteArray* whileClosed = nullptr) {
    const QString data = QFile::decodeName(QByteArray::fromStdString(dm->DB->DatabaseFileName()));
    return RunBackup(*dm, TBackupRun{folder, true, 3}, [moment] { return moment; }, [&](int percent) {
      if (percent == 0 && whileClosed != nullptr) {
        EXPECT_FALSE(dm->DB->Connected());
        *whileClosed = Bytes(data);
      }
    });
  }
};

TEST_F(BackupUnzipCheckTest, TheArchiveHoldsTheDataFileByteForByte) {
  for (int i = 0; i < 200; ++i) Exec("INSERT INTO TTask (Description, Deleted, IsATask, Recurring, Remind) VALUES ('Task " + std::to_string(i) + "', FALSE, TRUE, FALSE, FALSE)");
  QByteArray whileClosed;
  const QDateTime moment(QDate(2024, 2, 1), QTime(9, 5, 3));
  const QString archive = Run(Folder(), moment, &whileClosed);
  EXPECT_EQ(QFileInfo(archive).fileName(), QStringLiteral("test 2024-02-01 090503.zip"));
  EXPECT_EQ(Archives(Folder()), QStringList{QStringLiteral("test 2024-02-01 090503.zip")});
  EXPECT_TRUE(TUnzip::Tests(archive));
  EXPECT_EQ(TUnzip::Names(archive), QStringList{QStringLiteral("test.zlv")});
  ASSERT_FALSE(whileClosed.isEmpty());
  EXPECT_EQ(TUnzip::Entry(archive, QStringLiteral("test.zlv")), whileClosed);
  EXPECT_TRUE(dm->DB->Connected());
  EXPECT_EQ(Count("TTask"), 200);
}

// Runs in the same second and in later ones: one archive each, never one
// replaced, the names by the clash rule; each holds the file as it was at
// its own run.
TEST_F(BackupUnzipCheckTest, EveryRunAddsOneArchiveNamedByTheClashRule) {
  const QDateTime first(QDate(2024, 12, 31), QTime(23, 59, 59));
  const QDateTime later(QDate(2025, 1, 1), QTime(0, 0, 0));
  struct TStep {
    QDateTime moment;
    const char* name;
  };
  const std::vector<TStep> steps = {
      {first, "test 2024-12-31 235959.zip"},
      {first, "test 2024-12-31 235959 2024-12-31 235959_1.zip"},
      {first, "test 2024-12-31 235959 2024-12-31 235959_1 2024-12-31 235959_2.zip"},
      {later, "test 2025-01-01 000000.zip"},
  };
  std::vector<QByteArray> contents;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    Exec("INSERT INTO TTask (Description, Deleted, IsATask, Recurring, Remind) VALUES ('Run " + std::to_string(i) +
         "', FALSE, TRUE, FALSE, FALSE)");
    QByteArray whileClosed;
    const QString archive = Run(Folder(), steps[i].moment, &whileClosed);
    EXPECT_EQ(QFileInfo(archive).fileName(), QString::fromUtf8(steps[i].name));
    contents.push_back(whileClosed);
  }
  QStringList expected;
  for (const TStep& step : steps) expected << QString::fromUtf8(step.name);
  expected.sort();
  EXPECT_EQ(Archives(Folder()), expected);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const QString archive = QDir(Folder()).filePath(QString::fromUtf8(steps[i].name));
    EXPECT_EQ(TUnzip::Names(archive), QStringList{QStringLiteral("test.zlv")});
    EXPECT_EQ(TUnzip::Entry(archive, QStringLiteral("test.zlv")), contents[i]) << steps[i].name;
  }
  EXPECT_NE(contents.front(), contents.back());
}

// Another instance has the file open and has written to it: the backup
// takes exclusive access (as the dialog does), and the archive's entry,
// opened as a data file, holds what the other instance wrote.
TEST_F(BackupUnzipCheckTest, WhatAnotherInstanceWroteIsInTheArchive) {
  dmtest::TPeerProcess peer;
  peer.Ok("timings 200 100 20 3 1");
  peer.Ok("open " + FileName().toStdString());
  peer.Ok("addtask Written by the other instance");
  ASSERT_TRUE(dm->RequestExclusiveLock(QStringLiteral("Backup data..."), 10));
  QByteArray whileClosed;
  const QString archive = Run(Folder(), QDateTime(QDate(2024, 2, 1), QTime(9, 5, 3)), &whileClosed);
  dm->ReleaseExclusiveLock(true);
  EXPECT_EQ(TUnzip::Entry(archive, QStringLiteral("test.zlv")), whileClosed);

  const QString restored = QString::fromStdString(dir.File("restored.zlv"));
  {
    QFile file(restored);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(whileClosed);
  }
  vsx::TVSXDatabase database(nullptr);
  database.SetDatabaseName("RESTORED");
  database.SetDatabaseFileName(restored.toStdString());
  database.Open();
  {
    vsx::TVSXQuery query(nullptr);
    query.SetDatabaseName("RESTORED");
    query.SetSQLText("SELECT Description FROM TTask");
    query.Open();
    QStringList descriptions;
    for (; !query.Eof(); query.Next())
      descriptions << QString::fromStdU16String(query.FieldByName("Description")->GetAsWideString());
    EXPECT_EQ(descriptions, QStringList{QStringLiteral("Written by the other instance")});
  }
  database.Close();
  EXPECT_TRUE(peer.WaitFor("overlay-hidden", 5000));
  EXPECT_EQ(peer.Ok("names"), "Written by the other instance");
  EXPECT_EQ(peer.Quit(), 0);
}

// A data file and a backup folder whose names hold characters Windows-1252
// lacks: the archive and its entry carry the names, and the folder the run
// remembers is the folder it used, so the next run goes there again.
TEST_F(BackupUnzipCheckTest, NonLatinNamesAndFoldersComeBackAsGiven) {
  dm->CreateDataFile(QString::fromStdString(dir.File("Задачи 東京.zlv")));
  dm->RefreshAllDatasets();
  const QString folder = QString::fromStdString(dir.File("Резервные копии/備份"));
  const QString archive = Run(folder, QDateTime(QDate(2024, 2, 1), QTime(9, 5, 3)));
  EXPECT_EQ(QFileInfo(archive).fileName(), QString::fromUtf8("Задачи 東京 2024-02-01 090503.zip"));
  EXPECT_EQ(QFileInfo(archive).absolutePath(), folder);
  EXPECT_EQ(TUnzip::Names(archive), QStringList{QString::fromUtf8("Задачи 東京.zlv")});
  // Extracted, it is the data file under its own name, with its permissions.
  const QString extracted = QString::fromStdString(dir.File("extracted"));
  TUnzip::Run({QStringLiteral("-q"), archive, QStringLiteral("-d"), extracted});
  const QFileInfo file(QDir(extracted).filePath(QString::fromUtf8("Задачи 東京.zlv")));
  ASSERT_TRUE(file.isFile());
  const QString data = QString::fromStdString(dir.File("Задачи 東京.zlv"));
  EXPECT_EQ(file.permissions(), QFileInfo(data).permissions());
  EXPECT_EQ(FolderReadAfresh(), folder);
  StoreBackupSettings(*dm, folder + QStringLiteral("/2"), 0);
  EXPECT_EQ(FolderReadAfresh(), folder + QStringLiteral("/2"));
}

// A folder whose name the column cannot hold whole is refused before the
// file is closed or anything written, rather than stored cut short (the next
// run would go to another folder); without "Remember last path" it is used.
TEST_F(BackupUnzipCheckTest, AFolderTooLongForTheColumnIsRefusedUnlessItIsNotRemembered) {
  QString folder = Folder();
  while (folder.toUtf8().size() <= 250) folder += QStringLiteral("/a-folder-with-a-long-name");
  const std::vector<std::string> before = Column("SELECT BackupPath, LastBackup FROM TSystem", "LastBackup");
  EXPECT_THROW(Run(folder, QDateTime(QDate(2024, 2, 1), QTime(9, 5, 3))), EExchangeError);
  EXPECT_FALSE(QDir(folder).exists());
  EXPECT_TRUE(dm->DB->Connected());
  EXPECT_EQ(Column("SELECT BackupPath, LastBackup FROM TSystem", "LastBackup"), before);
  EXPECT_THROW(StoreBackupSettings(*dm, folder, 0), EExchangeError);
  EXPECT_EQ(dm->T_System->State(), platform::dsBrowse);

  const QString archive = RunBackup(*dm, TBackupRun{folder, false, 3},
                                    [] { return QDateTime(QDate(2024, 2, 1), QTime(9, 5, 3)); });
  EXPECT_EQ(QFileInfo(archive).absolutePath(), folder);
  EXPECT_EQ(TUnzip::Names(archive), QStringList{QStringLiteral("test.zlv")});
}

// Folders the column has always held read back as before: Windows-1252
// text, and an empty one.
TEST_F(BackupUnzipCheckTest, FoldersInTheColumnsOwnCodePageReadAsBefore) {
  struct TCase {
    const char* folder;
    std::string column;  // the bytes the column holds
  };
  const std::vector<TCase> cases = {
      {"/home/ann/Zelvane Backups", "/home/ann/Zelvane Backups"},
      {"/home/josé/Sauvegardes été €", "/home/jos\xE9/Sauvegardes \xE9t\xE9 \x80"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.folder);
    StoreBackupSettings(*dm, QString::fromUtf8(c.folder), 0);
    EXPECT_EQ(Column("SELECT BackupPath FROM TSystem", "BackupPath").at(0), c.column);
    Exec("UPDATE TSystem SET BackupPath = NULL");
    EXPECT_EQ(FolderReadAfresh(), QString());
    Exec("UPDATE TSystem SET BackupPath = '" + c.column + "'");
    EXPECT_EQ(FolderReadAfresh(), QString::fromUtf8(c.folder));
  }
}

}  // namespace
}  // namespace zelvane
