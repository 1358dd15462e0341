/*
 * Converts between texts and string lists, strips CSV quoting, decodes bytes and splits lines into
 * fields. The routines share no state; TextToStrings replaces the list it is given, while
 * ExtractWideFields adds to it.
 */
#include "data/shared/text_routines.h"

#include <QStringDecoder>

#include "platform/code_page.h"

namespace zelvane {

QString StringsToText(const QStringList& strings) {
  QString text;
  for (const QString& line : strings) text += line + QStringLiteral("\r\n");
  return text;
}

void TextToStrings(const QString& text, QStringList& strings) {
  strings.clear();
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n')) continue;
    strings << text.mid(start, i - start);
    // Skips the LF of a CR LF pair, so it counts as one break: "a\r\n\r\nb" gives "a", "" and "b".
    if (text[i] == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
    start = i + 1;
  }
  if (start < text.size()) strings << text.mid(start);
}

QString UnquoteCsvField(const QString& text) {
  QString result = text;
  // The outer quotes go before the pairs shrink: four quotes alone become two, then one. Shrinking
  // first would leave two, and stripping those would lose the character.
  if (result.startsWith(QLatin1Char('"'))) result.remove(0, 1);
  if (result.endsWith(QLatin1Char('"'))) result.chop(1);
  result.replace(QStringLiteral("\"\""), QStringLiteral("\""));
  return result;
}

QString DecodeUtf8OrCp1252(const QByteArray& bytes, bool keepInitialBom) {
  QStringDecoder utf8(QStringDecoder::Utf8, keepInitialBom
                                                ? QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom
                                                : QStringDecoder::Flag::Stateless);
  // decode is lazy and runs on assignment to the QString, so hasError means something only after
  // this line. Stateless makes a sequence cut off at the end count as an error too.
  QString text = utf8.decode(bytes);
  if (!utf8.hasError()) return text;
  return QString::fromStdU16String(
      platform::Cp1252ToUtf16(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
}

int ExtractWideFields(const QString& separators, const QString& whiteSpace, const QString& text,
                      QStringList& strings) {
  if (text.isEmpty()) return 0;
  auto isSeparator = [&](QChar c) {
    // CR and LF each separate, so a CR LF pair yields an empty field between them.
    return c == QLatin1Char('\r') || c == QLatin1Char('\n') || separators.contains(c);
  };
  int count = 0;
  qsizetype pos = 0;
  const qsizetype length = text.size();
  while (true) {
    while (pos < length && whiteSpace.contains(text[pos]) && !isSeparator(text[pos])) ++pos;
    const qsizetype start = pos;
    // Null means no quote is open; while one is, the other kind of quote is ordinary text.
    QChar quote;
    while (pos < length) {
      const QChar c = text[pos];
      if (!quote.isNull()) {
        if (c == quote) quote = QChar();
      } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
        quote = c;
      } else if (isSeparator(c)) {
        break;
      }
      ++pos;
    }
    const QString field = text.mid(start, pos - start);
    strings << field;
    if (!field.isEmpty()) ++count;
    if (pos >= length) break;
    // With ";" as separator, a;"b;c"; gives three fields, the last one empty, and a count of 2.
    ++pos;  // past the separator: a field follows, even an empty last one
  }
  return count;
}

}  // namespace zelvane
