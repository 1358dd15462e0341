// Backup archives: names by the clash rule through a fixed clock, the zip
// read back by an independent reader, and failures that leave nothing.
#include "exchange/backup/backup_archive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include "platform/exception.h"
#include "tests/platform/child_process.h"

namespace zelvane {
namespace {

// Exercises the naming and writing of backup zips against real files below a temporary directory
// held by the fixture. Tests pass the clock in as a callable built on At, so the expected names
// can be spelled out literally. The data file lies beside the backup folder, not in it, so a
// listing of that folder shows just what the writer left there. The fixture only computes the
// folder's path: a test makes the folder before it puts anything in it.
QDateTime At(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

class BackupArchiveTest : public ::testing::Test {
 protected:
  QString Folder() const { return QString::fromStdString(dir.File("backups")); }
  // The QFile destructor flushes and closes on return, so the bytes are written out before the
  // path is used.
  QString DataFile(const QString& name, const QByteArray& bytes) const {
    const QString path = QString::fromStdString(dir.File(name.toStdString()));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  void Touch(const QString& name) const {
    QFile file(QDir(Folder()).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // Hidden files are listed too, so a leftover temporary with a leading dot would also show.
  QStringList FolderEntries() const {
    return QDir(Folder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }
  testing_support::TempDir dir;
};

TEST(BackupTimeStampTest, FormatsTheMomentWithoutMilliseconds) {
  // The 999 ms are cut off, not rounded up to second 04; the next check needs the year padded to
  // four digits.
  EXPECT_EQ(BackupTimeStamp(At(2024, 2, 1, 9, 5, 3, 999)), QStringLiteral("2024-02-01 090503"));
  EXPECT_EQ(BackupTimeStamp(At(987, 12, 31, 23, 59, 59)), QStringLiteral("0987-12-31 235959"));
}

TEST_F(BackupArchiveTest, NamesFollowTheClashRule) {
  ASSERT_TRUE(QDir().mkpath(Folder()));
  int tick = 0;
  // Each call of the clock is one second later, so every stamp differs.
  const auto clock = [&tick] { return At(2024, 2, 1, 9, 5, 3).addSecs(tick++); };
  // A taken name is extended, not replaced: with "Default 2024-02-01 090503" present, the clock is
  // read again and its new stamp plus _1 is appended; if that is taken too, the third reading adds
  // 090505_2. Only the last suffix of the data file is dropped, so my.data.zlv keeps "my.data".
  struct Case {
    const char* dataFile;
    QStringList existing;
    const char* expected;
  } cases[] = {
      {"/x/Default.zlv", {}, "Default 2024-02-01 090503.zip"},
      {"/x/Default.zlv", {"Default 2024-02-01 090503"}, "Default 2024-02-01 090503 2024-02-01 090504_1.zip"},
      {"/x/Default.zlv",
       {"Default 2024-02-01 090503", "Default 2024-02-01 090503 2024-02-01 090504_1"},
       "Default 2024-02-01 090503 2024-02-01 090504_1 2024-02-01 090505_2.zip"},
      {"/x/Plain", {}, "Plain 2024-02-01 090503.zip"},
      {"/x/my.data.zlv", {}, "my.data 2024-02-01 090503.zip"},
      {"/x/Tâches été.zlv", {"Tâches été 2024-02-01 090503"}, "Tâches été 2024-02-01 090503 2024-02-01 090504_1.zip"},
  };
  for (const Case& c : cases) {
    QDir(Folder()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(Folder()));
    for (const QString& name : c.existing) Touch(name + QStringLiteral(".zip"));
    // Restarts the clock so that the case's first stamp is 090503 again.
    tick = 0;
    EXPECT_EQ(BackupArchiveName(Folder(), QString::fromUtf8(c.dataFile), clock), QString::fromUtf8(c.expected))
        << c.dataFile << " with " << c.existing.size() << " taken";
  }
}

TEST_F(BackupArchiveTest, ArchiveHoldsExactlyTheDataFileForAnIndependentReader) {
  QByteArray bytes;
  // The product outgrows a 32-bit int (299999 * 7919 is 2375692081), hence the long long.
  for (int i = 0; i < 300000; ++i) bytes += QByteArray::number(static_cast<long long>(i) * 7919 % 1000003) + ' ';
  const QString data = DataFile(QStringLiteral("Données.zlv"), bytes);
  ASSERT_TRUE(QDir().mkpath(Folder()));
  std::vector<int> percents;
  const QString archive = WriteBackupArchive(data, Folder(), [] { return At(2024, 2, 1, 9, 5, 3); },
                                             [&](int percent) { percents.push_back(percent); });
  EXPECT_EQ(archive, QDir(Folder()).filePath(QStringLiteral("Données 2024-02-01 090503.zip")));
  EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("Données 2024-02-01 090503.zip")});
  ASSERT_FALSE(percents.empty());
  EXPECT_EQ(percents.front(), 0);
  EXPECT_EQ(percents.back(), 100);
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));

  // With -c, sys.argv[0] is "-c" itself, so the archive, data file and entry name arrive as 1 to
  // 3. testzip checks the CRCs, and bit 0x800 marks the entry name as UTF-8, without which a
  // reader may decode the é wrongly. A failed assert gives a nonzero exit code.
  const QString script = QStringLiteral(
      "import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "assert z.testzip() is None\n"
      "names = z.namelist()\n"
      "assert names == [sys.argv[3]], names\n"
      "assert z.infolist()[0].flag_bits & 0x800\n"
      "assert z.read(names[0]) == open(sys.argv[2], 'rb').read()\n");
  QProcess python;
  python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, archive, data, QStringLiteral("Données.zlv")});
  ASSERT_TRUE(python.waitForFinished(60000));
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
}

TEST_F(BackupArchiveTest, AFullDiskLeavesNoArchiveAndNoTemporaryFile) {
  QByteArray bytes;
  for (int i = 0; i < 200000; ++i) bytes += QByteArray::number(static_cast<long long>(i) * 104729 % 999983);
  const QString data = DataFile(QStringLiteral("Default.zlv"), bytes);
  ASSERT_TRUE(QDir().mkpath(Folder()));
  // Two limits, so that the failure is tried at an earlier and a later point of the write.
  for (const std::int64_t limit : {std::int64_t{200}, std::int64_t{50000}}) {
    TScopedBackupWriteLimit full(limit);
    EXPECT_THROW(WriteBackupArchive(data, Folder(), [] { return At(2024, 2, 1, 9, 5, 3); }), platform::EOSError)
        << limit;
    EXPECT_TRUE(FolderEntries().isEmpty()) << limit << ": " << FolderEntries().join(", ").toStdString();
  }
}

TEST_F(BackupArchiveTest, AReadOnlyFolderOrAMissingDataFileLeavesNothing) {
  const QString data = DataFile(QStringLiteral("Default.zlv"), "bytes");
  ASSERT_TRUE(QDir().mkpath(Folder()));
  const auto clock = [] { return At(2024, 2, 1, 9, 5, 3); };
  EXPECT_THROW(WriteBackupArchive(data + QStringLiteral(".gone"), Folder(), clock), platform::EOSError);
  EXPECT_TRUE(FolderEntries().isEmpty());
  // Root bypasses the permission bits, so mode 0555 would not stop the write; the missing-file
  // half has already run by here.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  ASSERT_EQ(::chmod(QFile::encodeName(Folder()).constData(), 0555), 0);
  // A non-fatal check, so the chmod that restores the mode runs even when this one fails.
  EXPECT_THROW(WriteBackupArchive(data, Folder(), clock), platform::EOSError);
  ::chmod(QFile::encodeName(Folder()).constData(), 0755);
  EXPECT_TRUE(FolderEntries().isEmpty());
}

TEST_F(BackupArchiveTest, AnEmptyDataFileMakesAnArchiveOfOneEmptyEntry) {
  const QString data = DataFile(QStringLiteral("Empty.zlv"), QByteArray());
  ASSERT_TRUE(QDir().mkpath(Folder()));
  const QString archive = WriteBackupArchive(data, Folder(), [] { return At(2024, 2, 1, 9, 5, 3); });
  EXPECT_TRUE(QFile::exists(archive));
  EXPECT_EQ(FolderEntries().size(), 1);
}

}  // namespace
}  // namespace zelvane
