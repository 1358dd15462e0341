/*
 * Converts item texts between UTF-16 and Windows-1252 bytes, and builds the notes helpers on that
 * pair of functions.
 */
#include "data/items/item_text.h"

#include <string>
#include <string_view>

#include "data/items/note.h"
#include "data/rtf/rich_text.h"
#include "data/shared/text_routines.h"
#include "platform/code_page.h"

namespace zelvane {

QByteArray ToWindows1252(const QString& text) {
  // The length is passed along with the pointer, so a zero character inside the text does not end
  // it.
  const std::string bytes = platform::Utf16ToCp1252(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString FromWindows1252(const QByteArray& bytes) {
  const std::u16string text =
      platform::Cp1252ToUtf16(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Going through the bytes and back shows what storage would keep: a Greek letter in the text comes
// back as '?', while plain Latin letters are unchanged.
QString AnsiText(const QString& text) {
  return FromWindows1252(ToWindows1252(text));
}

QByteArray NotesToBytes(const QStringList& lines) {
  return ToWindows1252(StringsToText(lines));
}

QStringList NotesFromBytes(const QByteArray& bytes) {
  QStringList lines;
  TextToStrings(FromWindows1252(bytes), lines);
  return lines;
}

QString NotesPlainText(const QStringList& lines) {
  return RtfToPlainText(NotesToBytes(lines));
}

// Content is one whole text, so it is encoded directly, without the line joining that NotesToBytes
// does.
QString NotePlainText(const TNote& note) {
  return RtfToPlainText(ToWindows1252(note.Content));
}

}  // namespace zelvane
