// Embedded attachments opened in other programs: private copies, programs
// never opened, and changes asked about when the window closes.
#include <gtest/gtest.h>

#include <QFileDevice>
#include <QFileInfo>
#include <QStringList>

#include "data/attachments/attachment_names.h"
#include "data/attachments/opened_attachments.h"
#include "tests/data/attachments/attachment_file_fixture.h"

namespace zelvane::attachmenttest {
namespace {

class OpenedAttachmentsTest : public AttachmentFileTest {
 protected:
  // Adds an embedded row under a stored name and gives its request.
  TOpenedAttachments::TCopyRequest Embed(TAttachmentStore& store, const QByteArray& bytes, const QString& name) {
    store.AddEmbeddedFile(WriteFile(QStringLiteral("source"), bytes), false);
    store.Rename(name);
    const TAttachmentRow row = store.CurrentRow();
    return {row.ID, 2, 7, row.Filename};
  }
  static void Overwrite(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }
};

TEST_F(OpenedAttachmentsTest, ACopyLiesAloneInAPrivateFolderUnderItsSafeName) {
  TAttachmentStore store(*dm->Q_Attachment);
  const auto request = Embed(store, "report", "../x");
  TOpenedAttachments opened;
  QStringList openedPaths;
  const QString path = opened.Open(store, request, [&](const QString& p) {
    openedPaths.push_back(p);
    return true;
  });
  EXPECT_EQ(openedPaths, QStringList{path});
  const QFileInfo copy(path);
  EXPECT_EQ(ReadFile(path), "report");
  EXPECT_TRUE(copy.fileName().endsWith(QStringLiteral(" x")));
  EXPECT_EQ(copy.fileName().size(), 8);  // "~abcde x"
  EXPECT_TRUE(copy.fileName().startsWith(u'~'));
  const QFileInfo folder(copy.absolutePath());
  // The folder is the copy's own, inside the program's temporary folder.
  EXPECT_TRUE(folder.absoluteFilePath().startsWith(QFileInfo(GetTempFolder()).absoluteFilePath()));
  EXPECT_EQ(QDir(folder.absoluteFilePath()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 1);
  // Nothing for the group or others (0700 and 0600).
  const auto groupAndOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                              QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
  EXPECT_EQ(folder.permissions() & groupAndOthers, 0);
  EXPECT_EQ(copy.permissions() & groupAndOthers, 0);
  EXPECT_TRUE(folder.permissions().testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
  EXPECT_FALSE(copy.permissions().testFlag(QFileDevice::ExeOwner));

  opened.Finish(store, {});
  EXPECT_FALSE(QFileInfo::exists(folder.absoluteFilePath()));
}

TEST_F(OpenedAttachmentsTest, AProgramIsNeverOpenedAndLeavesNoCopy) {
  TAttachmentStore store(*dm->Q_Attachment);
  TOpenedAttachments opened;
  int opens = 0;
  const TFileOpener opener = [&](const QString&) { return ++opens > 0; };
  for (const auto& [bytes, name] : {std::pair<QByteArray, QString>{"\x7f" "ELF\x02\x01", "tool"},
                                    {"#!/bin/sh\nrm -rf ~", "notes.txt"},
                                    {"[Desktop Entry]", "start.desktop"}}) {
    const auto request = Embed(store, bytes, name);
    EXPECT_THROW(opened.Open(store, request, opener), EAttachmentRefused) << name.toStdString();
  }
  EXPECT_EQ(opens, 0);
  EXPECT_EQ(opened.Count(), 0);
  EXPECT_TRUE(QDir(GetTempFolder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(OpenedAttachmentsTest, ChangedCopiesAreAskedAboutAndStoredInTheSameRow) {
  TAttachmentStore store(*dm->Q_Attachment);
  const auto changedRequest = Embed(store, "version 1", "plan.odt");
  const auto untouchedRequest = Embed(store, "same", "same.txt");
  const auto declinedRequest = Embed(store, "keep me", "keep.txt");
  TOpenedAttachments opened;
  const QString changed = opened.Open(store, changedRequest, {});
  opened.Open(store, untouchedRequest, {});
  const QString declined = opened.Open(store, declinedRequest, {});
  Overwrite(changed, "version 2, longer");
  Overwrite(declined, "edited");
  EXPECT_EQ(opened.ChangedPaths(), (QStringList{changed, declined}));

  QStringList asked;
  opened.Finish(store, {[&](const QString& name) {
                          asked.push_back(name);
                          return name == "plan.odt";
                        },
                        [](const QString&) { return true; }});
  EXPECT_EQ(asked, (QStringList{"plan.odt", "keep.txt"}));
  EXPECT_EQ(Content(store, changedRequest.RowID), "version 2, longer");
  EXPECT_EQ(Content(store, declinedRequest.RowID), "keep me");
  EXPECT_EQ(Count("TAttachment"), 3);
  EXPECT_EQ(opened.Count(), 0);
  EXPECT_FALSE(QFileInfo::exists(changed));
}

TEST_F(OpenedAttachmentsTest, ACopyWhoseRowWasDeletedMayBeAddedAgainUnderItsOwnName) {
  TAttachmentStore store(*dm->Q_Attachment);
  const auto request = Embed(store, "one", "letter.txt");
  TOpenedAttachments opened;
  const QString path = opened.Open(store, request, {});
  store.DeleteCurrent();
  Overwrite(path, "two");
  int addQuestions = 0;
  opened.Finish(store, {[](const QString&) { return true; },
                        [&](const QString&) {
                          ++addQuestions;
                          return true;
                        }});
  EXPECT_EQ(addQuestions, 1);
  const auto rows = store.Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Filename, "letter.txt");
  EXPECT_EQ(Content(store, rows[0].ID), "two");
}

TEST_F(OpenedAttachmentsTest, ACopyThatCannotBeStoredIsKeptOnDisk) {
  TAttachmentStore store(*dm->Q_Attachment);
  const auto request = Embed(store, "one", "a.txt");
  TOpenedAttachments opened;
  const QString path = opened.Open(store, request, {});
  Overwrite(path, "two");
  // Replaced by a folder: it can no longer be read as a file.
  ASSERT_TRUE(QFile::remove(path));
  ASSERT_TRUE(QDir().mkdir(path));
  QFile inside(QDir(path).filePath("x"));
  ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
  inside.close();
  // A folder is "changed" only when its hash differs: force the question.
  EXPECT_THROW(opened.Finish(store, {[](const QString&) { return true; }, {}}), EAttachmentError);
  EXPECT_EQ(opened.Kept(), QStringList{path});
  EXPECT_TRUE(QFileInfo::exists(path));
  QDir(QFileInfo(path).absolutePath()).removeRecursively();
}

TEST_F(OpenedAttachmentsTest, DiscardRemovesEveryCopyWithoutAsking) {
  TAttachmentStore store(*dm->Q_Attachment);
  TOpenedAttachments opened;
  const QString path = opened.Open(store, Embed(store, "x", "x.txt"), {});
  Overwrite(path, "y");
  opened.Discard();
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_EQ(Content(store, store.CurrentRow().ID), "x");
}

TEST_F(OpenedAttachmentsTest, EveryLiveInstanceIsListedForTheProgramsEnd) {
  const std::size_t before = TOpenedAttachments::All().size();
  {
    TOpenedAttachments first;
    TOpenedAttachments second;
    EXPECT_EQ(TOpenedAttachments::All().size(), before + 2);
  }
  EXPECT_EQ(TOpenedAttachments::All().size(), before);
}

}  // namespace
}  // namespace zelvane::attachmenttest
