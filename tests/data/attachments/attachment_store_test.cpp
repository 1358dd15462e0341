// The attachment commands on a real data file: linked and embedded files,
// conversions, saving, renaming and the rows an editor must hear of.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFileInfo>
#include <random>

#include "data/attachments/attachment_store.h"
#include "tests/data/attachments/attachment_file_fixture.h"

namespace zelvane::attachmenttest {
namespace {

class AttachmentStoreTest : public AttachmentFileTest {};

QByteArray RandomBytes(int size, unsigned seed) {
  std::mt19937 random(seed);
  QByteArray bytes(size, Qt::Uninitialized);
  for (char& b : bytes) b = static_cast<char>(random());
  return bytes;
}

TEST_F(AttachmentStoreTest, LinkedAndEmbeddedRowsBelongToTheItemTheQueryIsOpenFor) {
  TAttachmentStore store(*dm->Q_Attachment);
  const QString linked = WriteFile("linked.txt", "linked");
  const QByteArray bytes = RandomBytes(300000, 1);  // three BLOB blocks
  const QString embedded = WriteFile(QStringLiteral("Plán 日本.bin"), bytes);
  store.AddLinkedFile(linked);
  store.AddEmbeddedFile(embedded, false);
  store.AddLinkedFile(files.path());  // a folder is linked like a file

  const std::vector<TAttachmentRow> rows = store.Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(Count("TAttachment", "ItemType = 2 AND ID_Item = 7"), 3);
  const auto find = [&](const QString& name) {
    return *std::find_if(rows.begin(), rows.end(), [&](const TAttachmentRow& r) { return r.Filename == name; });
  };
  const TAttachmentRow stored = find(QStringLiteral("Plán 日本.bin"));
  EXPECT_TRUE(stored.Embedded);
  EXPECT_EQ(stored.Size, bytes.size());
  EXPECT_EQ(Content(store, stored.ID), bytes);
  EXPECT_FALSE(find(linked).Embedded);
  EXPECT_EQ(find(linked).Size, 0);

  // Another item's rows are not shown.
  dm->OpenAttachments(2, 8);
  EXPECT_TRUE(store.Rows().empty());
}

TEST_F(AttachmentStoreTest, TooLongPathsAndNonRegularFilesAreRefusedBeforeAnythingIsWritten) {
  TAttachmentStore store(*dm->Q_Attachment);
  int adds = 0;
  store.SetHooks({[&] { ++adds; }, {}});
  const QString deep = QDir(files.path()).filePath(QString(260, QChar(u'd')));
  try {
    store.AddLinkedFile(deep);
    FAIL() << "a path longer than the column was stored";
  } catch (const EAttachmentError& error) {
    EXPECT_EQ(error.Fault(), TAttachmentFault::PathTooLong);
    EXPECT_EQ(error.Path(), deep);
  }
  const QString fifo = QDir(files.path()).filePath("pipe");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const struct {
    QString path;
    TAttachmentFault fault;
  } refused[] = {
      {fifo, TAttachmentFault::NotAFile},
      {files.path(), TAttachmentFault::NotAFile},
      {"/dev/null", TAttachmentFault::NotAFile},
      {QDir(files.path()).filePath("missing"), TAttachmentFault::Missing},
  };
  for (const auto& c : refused) {
    try {
      store.AddEmbeddedFile(c.path, false);
      ADD_FAILURE() << c.path.toStdString() << " was embedded";
    } catch (const EAttachmentError& error) {
      EXPECT_EQ(error.Fault(), c.fault) << c.path.toStdString();
    }
  }
  EXPECT_EQ(adds, 0);
  EXPECT_EQ(Count("TAttachment"), 0);
  EXPECT_EQ(dm->Q_Attachment->State(), platform::dsBrowse);
}

TEST_F(AttachmentStoreTest, ConvertingEmbedsALinkedFileAndLinksAnEmbeddedOne) {
  TAttachmentStore store(*dm->Q_Attachment);
  const QByteArray bytes = RandomBytes(150000, 2);
  const QString original = WriteFile("data.bin", bytes);
  store.AddLinkedFile(original);
  std::vector<std::int32_t> changed;
  store.SetHooks({{}, [&](std::int32_t id) { changed.push_back(id); }});
  store.ConvertToEmbedded();
  TAttachmentRow row = store.CurrentRow();
  EXPECT_TRUE(row.Embedded);
  EXPECT_EQ(row.Filename, "data.bin");
  EXPECT_EQ(Content(store, row.ID), bytes);
  EXPECT_EQ(changed, std::vector<std::int32_t>{row.ID});

  const QString target = QDir(files.path()).filePath("out/copy.bin");
  QDir().mkpath(QFileInfo(target).absolutePath());
  store.ConvertToLinked(target);
  row = store.CurrentRow();
  EXPECT_FALSE(row.Embedded);
  EXPECT_EQ(row.Filename, target);
  EXPECT_EQ(row.Size, 0);
  EXPECT_EQ(ReadFile(target), bytes);
}

TEST_F(AttachmentStoreTest, ASaveThatFailsLeavesTheEmbeddedRowAndNoHalfFile) {
  TAttachmentStore store(*dm->Q_Attachment);
  store.AddEmbeddedFile(WriteFile("a.txt", "content"), false);
  const QString target = QDir(files.path()).filePath("no/such/folder/a.txt");
  EXPECT_THROW(store.ConvertToLinked(target), EAttachmentError);
  EXPECT_TRUE(store.CurrentRow().Embedded);
  EXPECT_FALSE(QFileInfo::exists(target));

  // Saving over an existing file replaces it whole.
  const QString existing = WriteFile("existing.txt", "old old old old");
  store.SaveContentToFile(existing);
  EXPECT_EQ(ReadFile(existing), "content");
}

TEST_F(AttachmentStoreTest, RenameAndDeleteTellTheHooksFirst) {
  TAttachmentStore store(*dm->Q_Attachment);
  store.AddEmbeddedFile(WriteFile("a.txt", "x"), false);
  const std::int32_t id = store.CurrentRow().ID;
  std::vector<std::int32_t> changed;
  store.SetHooks({{}, [&](std::int32_t row) {
                    changed.push_back(row);
                    // The row still holds what it held.
                    EXPECT_EQ(Count("TAttachment", "ID = " + std::to_string(row)), 1);
                  }});
  store.Rename(QStringLiteral("b ž.txt"));
  EXPECT_EQ(store.CurrentRow().Filename, QStringLiteral("b ž.txt"));
  EXPECT_THROW(store.Rename(QString(256, QChar(u'n'))), EAttachmentError);
  EXPECT_EQ(store.CurrentRow().Filename, QStringLiteral("b ž.txt"));
  store.DeleteCurrent();
  EXPECT_EQ(changed, (std::vector<std::int32_t>{id, id}));
  EXPECT_EQ(Count("TAttachment"), 0);
}

TEST_F(AttachmentStoreTest, ChangedBytesGoIntoTheSameRowOrANewOneWhenTheRowIsGone) {
  TAttachmentStore store(*dm->Q_Attachment);
  store.AddEmbeddedFile(WriteFile("note.txt", "first"), false);
  const std::int32_t id = store.CurrentRow().ID;
  // The query shows another item meanwhile: the row is still found by ID.
  dm->OpenAttachments(1, 99);
  EXPECT_TRUE(store.StoreFileInRow(id, WriteFile("~abcde note.txt", "second")));
  EXPECT_EQ(Content(store, id), "second");
  EXPECT_EQ(Count("TAttachment"), 1);

  Exec("DELETE FROM TAttachment WHERE ID = " + std::to_string(id));
  EXPECT_FALSE(store.StoreFileInRow(id, QDir(files.path()).filePath("~abcde note.txt")));
  store.AddFileAsNew(2, 7, QDir(files.path()).filePath("~abcde note.txt"), true);
  dm->OpenAttachments(2, 7);
  const auto rows = store.Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Filename, "note.txt");
  EXPECT_EQ(Content(store, rows[0].ID), "second");
}

}  // namespace
}  // namespace zelvane::attachmenttest
