// data/rtf/rtf_code_page.h
// The 8-bit code pages that rich text names for its "\'hh" bytes.
//
// Windows-1252 goes through the platform's code page (platform/code_page.h):
// the unassigned 0x81, 0x8D, 0x8F, 0x90 and 0x9D map to the C1 control of the
// same value, as the system converter does.
// Other code pages (a font's \fcharset or \cpg, a document's \ansicpg, \mac,
// \pc, \pca) are decoded by Qt's ICU converters. ICU has the Macintosh Roman,
// Central European, Cyrillic, Greek and Turkish pages; the other Mac pages
// read through the page ICU has with the same letters in the same places:
// Japanese, Chinese and Korean through Shift_JIS, GB2312, Big5 and EUC-KR,
// which they extend; Hebrew, Arabic and Thai through windows-1255,
// ISO-8859-6 and windows-874; Icelandic, Romanian, Croatian, Ukrainian and
// any other through Mac Roman or Mac Cyrillic (a few letters differ). A code
// page Qt cannot decode falls back to Windows-1252, so no byte is ever lost or
// rejected.
//
// Threads: the free functions are pure; a TRtfByteDecoder belongs to one reader.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <map>
#include <memory>
#include <optional>

namespace zelvane {

inline constexpr int kCodePage1252 = 1252;

// Text of Windows-1252 bytes.
QString Windows1252ToUnicode(const QByteArray& bytes);

// The Windows-1252 byte of a UTF-16 unit, or none when the code page lacks it.
std::optional<unsigned char> UnicodeToWindows1252(char16_t unit);

// The code page a font's \fcharset number stands for: 0 (ANSI) is
// Windows-1252 whatever the document's code page, 77 to 89 the Macintosh
// pages; 0 for "the document's code page" (no \fcharset, the default, symbol
// and unknown sets).
int CodePageOfCharset(int charset);

// Decodes byte runs of any code page; keeps one converter per code page.
class TRtfByteDecoder {
 public:
  QString Decode(const QByteArray& bytes, int codePage);

 private:
  std::map<int, std::unique_ptr<QStringDecoder>> m_decoders;
};

}  // namespace zelvane
