/*
 * Converts calendar text between QString and file bytes, preferring Windows-1252 on writing and
 * falling back to it on reading.
 */
#include "exchange/vcalendar/vcal_charset.h"

#include <algorithm>

#include "exchange/files/text_encoding.h"
#include "platform/code_page.h"

namespace zelvane {

VCalBytes EncodeVCalText(const QString& text) {
  const std::u16string wide = text.toStdU16String();
  if (std::all_of(wide.begin(), wide.end(), platform::IsCp1252Char)) {
    std::string bytes = platform::Utf16ToCp1252(wide);
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
    // ASCII bytes are the same in both encodings, so they need no UTF-8 mark even though they are
    // valid UTF-8.
    if (ascii || !IsValidUtf8(bytes)) return {std::move(bytes), false};
  }
  const QByteArray utf8 = text.toUtf8();
  return {std::string(utf8.constData(), static_cast<std::size_t>(utf8.size())), true};
}

QString DecodeVCalText(std::string_view bytes, bool asUtf8) {
  // The caller's flag is not enough: decoding invalid UTF-8 would put replacement characters into
  // the text.
  if (asUtf8 && IsValidUtf8(bytes)) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  }
  return QString::fromStdU16String(platform::Cp1252ToUtf16(bytes));
}

}  // namespace zelvane
