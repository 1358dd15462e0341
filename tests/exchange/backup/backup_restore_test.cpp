// A backup the program made brings back the same data: the archive's entry,
// unpacked by an independent reader and opened as a data file, holds every
// table row by row, attachments' BLOBs byte for byte, whatever happened to
// the live file since. An entry damaged on its way back (cut short, bytes
// overwritten) is refused with an error when opened, and the data file that
// is open stays as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <map>

#include "engine/sql/components/database.h"
#include "engine/sql/components/query.h"
#include "exchange/backup/backup_run.h"
#include "platform/data_access/fields.h"
#include "tests/data/items/item_file_fixture.h"

namespace zelvane {
namespace {

using TTableRows = std::map<std::string, std::vector<std::vector<std::string>>>;

// Every row of every table of the database named `databaseName`, each
// column as its text (a BLOB as its bytes), in ID order where there is one.
TTableRows Snapshot(const std::string& databaseName, vsx::TVSXDatabase& database) {
  std::vector<std::string> tables;
  database.GetTableNames(tables);
  TTableRows rows;
  for (const std::string& table : tables) {
    vsx::TVSXQuery query(nullptr);
    query.SetDatabaseName(databaseName);
    query.SetSQLText("SELECT * FROM " + table);
    query.Open();
    auto& list = rows[table];
    for (; !query.Eof(); query.Next()) {
      std::vector<std::string> row;
      for (platform::TField* field : query.Fields()) {
        row.push_back(field->FieldName() + "=" + (field->IsNull() ? std::string("NULL") : field->GetAsString()));
      }
      list.push_back(std::move(row));
    }
    std::sort(list.begin(), list.end());
  }
  return rows;
}

class BackupRestoreTest : public itemtest::ItemFileTest {
 protected:
  void Fill() {
    Exec("INSERT INTO TCategory (Name, Color) VALUES ('Work', 255)");
    Exec("INSERT INTO TTask (UID, IsATask, Description, Notes, Recurring, Remind, TaskOrder, BeginDate, Priority) "
         "VALUES ('t1', TRUE, 'Task', '{\\rtf1 notes}', FALSE, FALSE, 1.5, '03/05/2024', 2)");
    Exec("INSERT INTO TTask (UID, IsATask, Description, Recurring, RecurringString, Remind, Duration) "
         "VALUES ('s1', FALSE, 'Weekly', TRUE, 'RRULE:FREQ=WEEKLY', FALSE, 90)");
    Exec("INSERT INTO TContact (UID, FirstName, LastName, Email, Deleted, Assignee) "
         "VALUES ('c1', 'Ann', 'Lee', 'ann@example.org', FALSE, TRUE)");
    Exec("INSERT INTO TNote (UID, Deleted, Content) VALUES ('n1', FALSE, 'A quick note')");
    Exec("INSERT INTO TTaskCategory (ID_Task, ID_Category) VALUES (1, 1)");
    Exec("INSERT INTO TTaskContact (ID_Task, ID_Contact) VALUES (1, 1)");
    // An embedded attachment over several BLOB blocks, part of it noise that
    // does not compress.
    std::string content(300000, '\0');
    std::uint32_t x = 12345;
    for (std::size_t i = 0; i < content.size(); ++i) {
      x = x * 1103515245u + 12345u;
      content[i] = i < 150000 ? static_cast<char>(x >> 24) : static_cast<char>('a' + i % 7);
    }
    vsx::TVSXQuery insert(nullptr);
    insert.SetDatabaseName("DB");
    insert.SetSQLText("INSERT INTO TAttachment (ItemType, ID_Item, Filename, Embedded, FileContent) "
                      "VALUES (0, 1, 'photo.bin', TRUE, :Content)");
    insert.ParamByName("Content")->SetAsBlob(content);
    insert.ExecSQL();
  }

  // The archive's one entry, unpacked by Python's zip reader.
  QString Unpack(const QString& archive, const QString& folder) {
    EXPECT_TRUE(QDir().mkpath(folder));
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\n"
                                 "assert z.testzip() is None\nz.extractall(sys.argv[2])\n"
                                 "sys.stdout.write(z.namelist()[0])"),
                  archive, folder});
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QDir(folder).filePath(QString::fromUtf8(python.readAllStandardOutput()));
  }

  QString Backup() {
    return RunBackup(*dm, TBackupRun{QString::fromStdString(dir.File("backups")), true, 1},
                     [] { return QDateTime(QDate(2031, 5, 6), QTime(7, 8, 9)); });
  }
};

TEST_F(BackupRestoreTest, TheUnpackedBackupHoldsEveryTableAndBlobAsTheyWere) {
  Fill();
  const TTableRows before = Snapshot("DB", *dm->DB);
  ASSERT_EQ(before.size(), 8u);
  ASSERT_EQ(before.at("TAttachment").size(), 1u);
  const QString archive = Backup();
  // The run itself stores LastBackup after the archive: that row is the
  // only one the live file may now hold differently.
  Exec("DELETE FROM TTask");
  Exec("DELETE FROM TAttachment");

  const QString restored = Unpack(archive, QString::fromStdString(dir.File("restored")));
  vsx::TVSXDatabase database(nullptr);
  database.SetDatabaseName("RESTORED");
  database.SetDatabaseFileName(restored.toStdString());
  database.Open();
  TTableRows after = Snapshot("RESTORED", database);
  database.Close();
  TTableRows expected = before;
  expected.erase("TSystem");
  after.erase("TSystem");
  EXPECT_EQ(after, expected);
}

TEST_F(BackupRestoreTest, ADamagedBackupIsRefusedWhenOpenedAndTheOpenFileStaysAsItWas) {
  Fill();
  const QString restored = Unpack(Backup(), QString::fromStdString(dir.File("restored")));
  const TTableRows live = Snapshot("DB", *dm->DB);
  QFile whole(restored);
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QByteArray bytes = whole.readAll();
  whole.close();
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  QByteArray scribbled = bytes;
  for (qsizetype i = 4096; i < scribbled.size(); i += 4096) scribbled[i + 100] = static_cast<char>(scribbled[i + 100] ^ 0x5A);
  const Case cases[] = {
      {"cut short", bytes.left(bytes.size() / 2)},
      {"empty", QByteArray()},
      {"pages overwritten", scribbled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = QString::fromStdString(dir.File("damaged.zlv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(c.bytes);
    file.close();
    vsx::TVSXDatabase database(nullptr);
    database.SetDatabaseName("DAMAGED");
    database.SetDatabaseFileName(path.toStdString());
    try {
      database.Open();
      // A file that opens must still refuse to give damaged rows.
      Snapshot("DAMAGED", database);
      ADD_FAILURE() << "the damaged file read whole";
    } catch (const std::exception& error) {
      EXPECT_STRNE(error.what(), "");
    }
    database.Close();
    EXPECT_EQ(Snapshot("DB", *dm->DB), live);
  }
}

}  // namespace
}  // namespace zelvane
