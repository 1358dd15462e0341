#include "data/rtf/rich_text.h"

#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "data/rtf/rtf_code_page.h"
#include "data/rtf/rtf_reader.h"

namespace zelvane {
namespace {

const QString kLineBreak = QStringLiteral("\r\n");

// Lines of plain text; a break at the very end closes the last line. A NUL
// (the terminator some writers store with the text) is no character.
QStringList SplitPlainLines(const QString& text) {
  QString normalized = text;
  normalized.remove(QChar(0)).replace(kLineBreak, QStringLiteral("\n")).replace(u'\r', u'\n');
  QStringList lines = normalized.split(u'\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

}  // namespace

QString DocumentToPlainLines(const QTextDocument& document) {
  if (document.isEmpty()) return {};
  QString text;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    QString blockText = block.text();
    blockText.remove(QChar::ObjectReplacementCharacter);
    for (const QString& line : blockText.split(QChar::LineSeparator)) text.append(line).append(kLineBreak);
  }
  return text;
}

void LoadRichText(QByteArrayView richText, QTextDocument& document) {
  if (IsRtf(richText)) {
    ReadRtf(richText, document);
    return;
  }
  document.clear();
  QTextCursor cursor(&document);
  const QStringList lines = SplitPlainLines(Windows1252ToUnicode(richText.toByteArray()));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (i > 0) cursor.insertBlock();
    QString line = lines[i];
    // Characters the document would take for structure stay out of the text.
    line.replace(QChar::ParagraphSeparator, QChar::LineSeparator);
    line.remove(QChar(0xFDD0)).remove(QChar(0xFDD1)).remove(QChar::ObjectReplacementCharacter);
    cursor.insertText(line);
  }
}

QString RtfToPlainText(QByteArrayView richText) {
  if (!IsRtf(richText)) {
    QString text;
    for (const QString& line : SplitPlainLines(Windows1252ToUnicode(richText.toByteArray()))) {
      text.append(line).append(kLineBreak);
    }
    return text;
  }
  QTextDocument document;
  ReadRtf(richText, document);
  return DocumentToPlainLines(document);
}

}  // namespace zelvane
