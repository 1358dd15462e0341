// data/notes/note_files.h
// Loading a file into a note and saving a note as a file ("Load Note",
// "Save Note As...").
//
// AppendNoteFile: a file named ".rtf" (any case) whose bytes begin with
// "{\rtf" is read as rich text and appended with its formatting; any other
// file is text, read as UTF-8 when it is valid UTF-8 (a byte-order mark is
// dropped) and as Windows-1252 otherwise, and appended as plain paragraphs
// in the formatting at the document's end. Files larger than
// kMaxNoteFileSize are refused (TooLarge): a note is no place for them.
// SaveNoteFile: ".rtf" (any case) writes the document's rich text (RTF),
// any other name its plain text as UTF-8 with LF line ends. The file is
// written beside its place and put there only when whole, so a failed save
// leaves the old file and never half a file.
// Errors: ENoteFileError naming the fault and the file.
// Threads: user-interface thread (QTextDocument).
#pragma once

#include <QString>
#include <cstdint>

#include "platform/exception.h"

class QTextDocument;

namespace zelvane {

enum class TNoteFileFault { CannotRead, TooLarge, CannotWrite };

class ENoteFileError : public platform::Exception {
 public:
  ENoteFileError(TNoteFileFault fault, const QString& path);
  TNoteFileFault Fault() const noexcept { return m_fault; }
  const QString& Path() const noexcept { return m_path; }

 private:
  TNoteFileFault m_fault;
  QString m_path;
};

inline constexpr std::int64_t kMaxNoteFileSize = 16 * 1024 * 1024;

bool IsRtfFileName(const QString& path);
void AppendNoteFile(QTextDocument& document, const QString& path);
void SaveNoteFile(const QTextDocument& document, const QString& path);

}  // namespace zelvane
