#include "exchange/notes/notes_text.h"

#include "data/items/item_text.h"
#include "data/rtf/plain_text_rtf.h"
#include "data/shared/text_routines.h"

namespace zelvane {

QStringList NotesLinesFromText(const QString& text) {
  QStringList lines;
  // Rich text and plain text alike go in as they are when the column's
  // Windows-1252 holds them whole.
  if (AnsiText(text) == text) {
    TextToStrings(text, lines);
    return lines;
  }
  return NotesFromBytes(PlainTextToRtf(text));
}

QString NotesPlainTextForFile(const QStringList& lines) {
  QString text = NotesPlainText(lines);
  if (text.endsWith(QLatin1String("\r\n"))) text.chop(2);
  return text;
}

}  // namespace zelvane
