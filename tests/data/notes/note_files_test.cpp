// Load Note and Save Note As: rich text keeps its formatting, text is read
// as UTF-8 or Windows-1252, and a save is all or nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "data/notes/note_files.h"
#include "data/rtf/rtf_reader.h"
#include "data/rtf/rtf_writer.h"
#include "tests/data/qstring_printer.h"

namespace zelvane {
namespace {

// Gives each test its own temporary folder, deleted with the fixture, and helpers that move raw
// bytes in and out of it. Load tests write exact bytes, pass the path to AppendNoteFile and look
// at the document; save tests call SaveNoteFile and check the bytes or parse them back with
// ReadRtf.
class NoteFilesTest : public ::testing::Test {
 protected:
  // The QFile closes when it goes out of scope, so the bytes are on disk before the caller opens
  // the path.
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  // A file that cannot be opened gives the same empty array as an empty one, so callers must
  // compare with real content.
  static QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QTemporaryDir folder;
};

// Windows-1252 holds the first three characters but not the Japanese ones, so only a Unicode save
// keeps this text whole.
const QString kWorld = QStringLiteral("é € ž 日本");

TEST_F(NoteFilesTest, AnRtfFileIsAppendedWithItsFormatting) {
  QTextDocument document;
  document.setPlainText("Before");
  AppendNoteFile(document, Write("a.RTF", "{\\rtf1\\ansi {\\b Bold} plain\\par}"));
  EXPECT_EQ(document.toPlainText(), "Before\nBold plain");
  const QTextBlock last = document.lastBlock();
  EXPECT_TRUE(last.begin().fragment().charFormat().font().bold());
}

TEST_F(NoteFilesTest, TextIsUtf8WhenValidAndWindows1252Otherwise) {
  // In cp1252.txt, 0xE9 would open a three-byte UTF-8 sequence but a space follows, so the bytes
  // are not valid UTF-8 and are read as Windows-1252.
  const struct {
    const char* name;
    QByteArray bytes;
    QString text;
  } cases[] = {
      {"utf8.txt", kWorld.toUtf8(), kWorld},
      {"bom.txt", "\xEF\xBB\xBF" + QStringLiteral("ž").toUtf8(), QStringLiteral("ž")},
      {"cp1252.txt", "\xE9 \x80 \x9E", QStringLiteral("é € ž")},
      {"lines.txt", "one\r\ntwo\rthree\n", "one\ntwo\nthree"},
      // An RTF name with text inside is text; RTF inside a ".txt" is text too.
      {"plain.rtf", "not rich", "not rich"},
      {"markup.txt", "{\\rtf1 x}", "{\\rtf1 x}"},
  };
  for (const auto& c : cases) {
    QTextDocument document;
    AppendNoteFile(document, Write(c.name, c.bytes));
    EXPECT_EQ(document.toPlainText(), c.text) << c.name;
  }
}

TEST_F(NoteFilesTest, UnreadableAndOversizedFilesAreRefused) {
  QTextDocument document;
  document.setPlainText("kept");
  EXPECT_THROW(AppendNoteFile(document, folder.filePath("missing.txt")), ENoteFileError);
  QFile big(folder.filePath("big.txt"));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  // One byte over the limit is the smallest size that must be refused.
  ASSERT_TRUE(big.resize(kMaxNoteFileSize + 1));
  big.close();
  try {
    AppendNoteFile(document, big.fileName());
    FAIL();
  } catch (const ENoteFileError& error) {
    EXPECT_EQ(error.Fault(), TNoteFileFault::TooLarge);
  }
  // Both refusals must come before the document is touched.
  EXPECT_EQ(document.toPlainText(), "kept");
}

TEST_F(NoteFilesTest, SavingWritesRtfOrUtf8TextByTheName) {
  QTextDocument document;
  QTextCursor cursor(&document);
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  cursor.insertText("Bold", bold);
  // The explicit plain format ends the bold run; without it the cursor would go on in bold.
  cursor.insertText(" " + kWorld, QTextCharFormat());

  const QString rtf = folder.filePath("n.Rtf");
  SaveNoteFile(document, rtf);
  const QByteArray rich = Read(rtf);
  EXPECT_TRUE(rich.startsWith("{\\rtf1"));
  QTextDocument back;
  ReadRtf(rich, back);
  EXPECT_EQ(back.toPlainText(), "Bold " + kWorld);
  EXPECT_TRUE(back.begin().begin().fragment().charFormat().font().bold());

  const QString text = folder.filePath("n.txt");
  SaveNoteFile(document, text);
  EXPECT_EQ(Read(text), ("Bold " + kWorld + "\n").toUtf8());
}

TEST_F(NoteFilesTest, AFailedSaveLeavesNoFileBehind) {
  QTextDocument document;
  document.setPlainText("x");
  const QString target = folder.filePath("missing/folder/n.txt");
  EXPECT_THROW(SaveNoteFile(document, target), ENoteFileError);
  // Neither the missing folders nor a temporary file may remain.
  EXPECT_TRUE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

}  // namespace
}  // namespace zelvane
