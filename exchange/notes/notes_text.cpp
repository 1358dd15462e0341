#include "exchange/notes/notes_text.h"

#include <QTextDocument>

#include "data/items/item_text.h"
#include "data/rtf/rtf_writer.h"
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
  // A rich edit shows CR LF, CR and LF alike as paragraph breaks.
  QString paragraphs = text;
  paragraphs.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  if (paragraphs.endsWith(QLatin1Char('\n'))) paragraphs.chop(1);
  QTextDocument document;
  document.setPlainText(paragraphs);
  return NotesFromBytes(WriteRtf(document));
}

QString NotesPlainTextForFile(const QStringList& lines) {
  QString text = NotesPlainText(lines);
  if (text.endsWith(QLatin1String("\r\n"))) text.chop(2);
  return text;
}

}  // namespace zelvane
