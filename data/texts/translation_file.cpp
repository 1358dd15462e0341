/*
 * Converts between translation bytes and maps of sections, keys and texts. The format has "[name]"
 * headers followed by key=text lines, with line breaks, tabs, backslashes and outer blanks
 * escaped. Reading goes from ReadTranslationFile through ParseTranslation to Unescape;
 * WriteTranslation uses Escape for the way back.
 */
#include "data/texts/translation_file.h"

#include <QFile>
#include <QStringList>

namespace zelvane {
namespace {

QString Unescape(QStringView text) {
  QString result;
  result.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    // A backslash at the very end has nothing to escape and is kept.
    if (c != u'\\' || i + 1 >= text.size()) {
      result.append(c);
      continue;
    }
    switch (text[i + 1].unicode()) {
      case u'n':
        result.append(u'\n');
        break;
      case u'r':
        result.append(u'\r');
        break;
      case u't':
        result.append(u'\t');
        break;
      case u's':
        result.append(u' ');
        break;
      case u'\\':
        result.append(u'\\');
        break;
      default:
        result.append(c);
        // Continues the for loop past the ++i below, so the next character is handled in its own
        // turn: \q stays \q.
        continue;  // not an escape: keep the backslash
    }
    // Skips the escape's second character. Without this, two backslashes and an n would not come
    // out as one backslash and an n.
    ++i;
  }
  return result;
}

QString Escape(const QString& text) {
  QString result;
  result.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    switch (c.unicode()) {
      case u'\n':
        result.append(u"\\n");
        break;
      case u'\r':
        result.append(u"\\r");
        break;
      case u'\t':
        result.append(u"\\t");
        break;
      case u'\\':
        result.append(u"\\\\");
        break;
      case u' ':
        // Blanks at either end would be lost to an editor that trims lines.
        result.append(i == 0 || i == text.size() - 1 ? QStringView(u"\\s") : QStringView(u" "));
        break;
      default:
        result.append(c);
        break;
    }
  }
  return result;
}

}  // namespace

TTranslation ParseTranslation(QByteArrayView bytes) {
  // Drops a UTF-8 byte order mark, which would otherwise stick to the first line and hide a header
  // there.
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
  TTranslation translation;
  TTranslationTable* table = nullptr;
  const QString text = QString::fromUtf8(bytes);
  for (QStringView line : QStringView(text).split(u'\n')) {
    if (line.endsWith(u'\r')) line.chop(1);
    const QStringView trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#')) continue;
    if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
      // A section that appears twice adds to the same table, and a repeated key keeps its last
      // text.
      table = &translation[trimmed.sliced(1, trimmed.size() - 2).trimmed().toString()];
      continue;
    }
    // Splits at the first equals sign, so "a=b=c" gives key "a" and text "b=c". Lines before any
    // header are dropped.
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0 || table == nullptr) continue;
    const QString key = line.first(equals).trimmed().toString();
    if (key.isEmpty()) continue;
    (*table)[key] = Unescape(line.sliced(equals + 1));
  }
  return translation;
}

// Only the texts are escaped; section names and keys are written as they are.
QByteArray WriteTranslation(const TTranslation& translation) {
  QString text;
  for (const auto& [name, entries] : translation) {
    text.append(u'[').append(name).append(u"]\n");
    for (const auto& [key, value] : entries)
      text.append(key).append(u'=').append(Escape(value)).append(u'\n');
    text.append(u'\n');
  }
  return text.toUtf8();
}

std::optional<TTranslation> ReadTranslationFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxTranslationFileSize) return std::nullopt;
  // Asks for one byte over the limit, so a file that grew after the size check is still refused.
  // An empty file gives an empty translation, not nullopt.
  const QByteArray bytes = file.read(kMaxTranslationFileSize + 1);
  if (bytes.size() > kMaxTranslationFileSize) return std::nullopt;
  return ParseTranslation(bytes);
}

}  // namespace zelvane
