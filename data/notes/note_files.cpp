/*
 * Moves note text between files and a document; the name picks rich or plain text on saving, name
 * and content together on loading. Loading holds the whole file in memory before the document is
 * touched, so a refused file leaves the note as it was. Saving builds every byte before opening
 * the target.
 */
#include "data/notes/note_files.h"

#include <QFile>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include "data/rtf/rtf_reader.h"
#include "data/rtf/rtf_writer.h"
#include "data/shared/text_routines.h"

namespace zelvane {

namespace {

const char* FaultText(TNoteFileFault fault) {
  switch (fault) {
    case TNoteFileFault::CannotRead:
      return "The file cannot be read";
    case TNoteFileFault::TooLarge:
      return "The file is too large for a note";
    case TNoteFileFault::CannotWrite:
      return "The file cannot be written";
  }
  return "";
}

QByteArray ReadWhole(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.isSequential()) throw ENoteFileError(TNoteFileFault::CannotRead, path);
  if (file.size() > kMaxNoteFileSize) throw ENoteFileError(TNoteFileFault::TooLarge, path);
  // Asking for one byte above the limit exposes a file that grew after the size check, which would
  // otherwise be cut short unnoticed.
  QByteArray bytes = file.read(kMaxNoteFileSize + 1);
  if (bytes.size() > kMaxNoteFileSize) throw ENoteFileError(TNoteFileFault::TooLarge, path);
  if (file.error() != QFileDevice::NoError) throw ENoteFileError(TNoteFileFault::CannotRead, path);
  return bytes;
}

}  // namespace

ENoteFileError::ENoteFileError(TNoteFileFault fault, const QString& path)
    : platform::Exception(std::string(FaultText(fault)) + ": " + path.toStdString()), m_fault(fault), m_path(path) {}

bool IsRtfFileName(const QString& path) { return path.endsWith(QStringLiteral(".rtf"), Qt::CaseInsensitive); }

void AppendNoteFile(QTextDocument& document, const QString& path) {
  const QByteArray bytes = ReadWhole(path);
  QTextCursor cursor(&document);
  cursor.movePosition(QTextCursor::End);
  // Taken before any insertion: an empty document receives the text in its existing block, any
  // other needs a new block so that its last paragraph does not run into the loaded text.
  const bool startsEmpty = document.isEmpty();
  if (IsRtfFileName(path) && IsRtf(bytes)) {
    QTextDocument loaded;
    loaded.setDefaultFont(document.defaultFont());
    ReadRtf(bytes, loaded);
    if (!startsEmpty) cursor.insertBlock();
    cursor.insertFragment(QTextDocumentFragment(&loaded));
    return;
  }
  QByteArray text = bytes;
  if (text.startsWith("\xEF\xBB\xBF")) text.remove(0, 3);
  QString plain = DecodeUtf8OrCp1252(text);
  // Pairs go first, or each CR LF would become two line ends. With one final LF cut below, "a CR
  // LF b CR LF" gives two paragraphs and no empty third.
  plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  if (plain.endsWith(QLatin1Char('\n'))) plain.chop(1);
  if (!startsEmpty) cursor.insertBlock();
  cursor.insertText(plain);
}

void SaveNoteFile(const QTextDocument& document, const QString& path) {
  QByteArray bytes;
  if (IsRtfFileName(path)) {
    bytes = WriteRtf(document);
  } else {
    QString text = document.toPlainText();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n'))) text += QLatin1Char('\n');
    bytes = text.toUtf8();
  }
  QSaveFile file(path);
  // Without a successful commit() the temporary file is discarded when the QSaveFile goes out of
  // scope.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    throw ENoteFileError(TNoteFileFault::CannotWrite, path);
  }
}

}  // namespace zelvane
