/*
 * Converts the backup folder's name between a QString and the bytes of a database field. Writing
 * and checking both go through StoredForm, so they refuse the same names. Reading reverses its
 * choice of encoding from the bytes alone, which works only while both sides use the same
 * Windows-1252 test.
 */
#include "exchange/backup/backup_folder_column.h"

#include <algorithm>
#include <string>

#include "exchange/exchange_error.h"
#include "exchange/files/text_encoding.h"
#include "platform/code_page.h"
#include "platform/data_access/field.h"

namespace zelvane {
namespace {

bool Windows1252Holds(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return platform::IsCp1252Char(c.unicode()); });
}

std::string StoredForm(const platform::TField& field, const QString& folder) {
  std::string bytes;
  if (Windows1252Holds(folder)) {
    bytes = platform::Utf16ToCp1252(folder.toStdU16String());
  } else {
    const QByteArray utf8 = folder.toUtf8();
    bytes.assign(utf8.constData(), static_cast<std::size_t>(utf8.size()));
  }
  // Counts bytes, not characters: 126 Cyrillic letters take 252 bytes and do not fit 250. A field
  // size of 0 sets no limit.
  if (field.Size() > 0 && bytes.size() > static_cast<std::size_t>(field.Size())) {
    throw EExchangeError("The backup folder's name is too long to be stored (" + std::to_string(bytes.size()) +
                         " bytes, at most " + std::to_string(field.Size()) + "): \"" + folder.toStdString() + "\"");
  }
  return bytes;
}

}  // namespace

QString BackupFolderFromColumn(const platform::TField& field) {
  if (field.IsNull()) return {};
  const std::string bytes = field.GetAsString();
  if (IsValidUtf8(bytes)) {
    const QString utf8 = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // The stored bytes C3 BC are valid UTF-8 for "ü", but Windows-1252 holds that letter, so they
    // are read as "Ã¼".
    if (!Windows1252Holds(utf8)) return utf8;
  }
  return QString::fromStdU16String(platform::Cp1252ToUtf16(bytes));
}

void SetBackupFolderColumn(platform::TField& field, const QString& folder) {
  field.SetAsString(StoredForm(field, folder));
}

void CheckBackupFolderColumn(const platform::TField& field, const QString& folder) {
  (void)StoredForm(field, folder);
}

}  // namespace zelvane
