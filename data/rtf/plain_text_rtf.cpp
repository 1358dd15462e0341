/*
 * Lets a scratch document split the normalised text into paragraphs for the RTF writer.
 */
#include "data/rtf/plain_text_rtf.h"

#include <QTextDocument>

#include "data/rtf/rtf_writer.h"

namespace zelvane {

QByteArray PlainTextToRtf(const QString& text) {
  QString paragraphs = text;
  // CR LF goes first, or its CR would become a second break.
  paragraphs.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  if (paragraphs.endsWith(QLatin1Char('\n'))) paragraphs.chop(1);
  QTextDocument document;
  document.setPlainText(paragraphs);
  return WriteRtf(document);
}

}  // namespace zelvane
