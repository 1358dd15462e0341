/*
 * Decodes whole text files by trying byte order marks first, then UTF-8, then Windows-1252, and
 * encodes text as marked UTF-16. The order matters: Windows-1252 accepts any bytes, so it can only
 * come last.
 */
#include "exchange/files/text_encoding.h"

#include <QStringDecoder>

#include "platform/code_page.h"

namespace zelvane {
namespace {

QString Decode(QStringDecoder::Encoding encoding, std::string_view bytes) {
  QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
  return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

bool StartsWith(std::string_view bytes, std::string_view mark) {
  return bytes.substr(0, mark.size()) == mark;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The decoder does its work when the result is converted to QString, so this unused variable is
  // what makes hasError meaningful.
  const QString ignored = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  return !decoder.hasError();
}

QString DecodeTextFile(std::string_view bytes) {
  if (StartsWith(bytes, "\xFF\xFE")) return Decode(QStringDecoder::Utf16LE, bytes.substr(2));
  if (StartsWith(bytes, "\xFE\xFF")) return Decode(QStringDecoder::Utf16BE, bytes.substr(2));
  if (StartsWith(bytes, "\xEF\xBB\xBF")) return Decode(QStringDecoder::Utf8, bytes.substr(3));
  // A lone E9 byte is not valid UTF-8 and so goes on to Windows-1252, where it is "é".
  if (IsValidUtf8(bytes)) return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  return QString::fromStdU16String(platform::Cp1252ToUtf16(bytes));
}

std::string EncodeUtf16LeWithMark(const QString& text) {
  std::string bytes;
  bytes.reserve(2 + static_cast<std::size_t>(text.size()) * 2);
  bytes += "\xFF\xFE";
  for (const QChar c : text) {
    const char16_t unit = c.unicode();
    // Shifting gives the low byte first on any machine: "A" becomes 41 00.
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

}  // namespace zelvane
