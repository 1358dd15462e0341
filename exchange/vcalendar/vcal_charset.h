// exchange/vcalendar/vcal_charset.h
// Text of a calendar file, in and out: Windows-1252 (the form every older
// calendar file of this program has) or UTF-8.
//
//  * EncodeVCalText gives Windows-1252 bytes when every character of the text
//    has one, else UTF-8 bytes (utf8 set), for the writer to mark with
//    CHARSET=UTF-8: no character is ever replaced. Windows-1252 bytes that
//    would also be valid UTF-8 ("Ã©" is C3 A9, UTF-8 for "é") are given as
//    UTF-8 too, so that a reader that takes such a file for UTF-8 still reads
//    the text as written.
//  * DecodeVCalText reads bytes as UTF-8 when asked to and they are valid
//    UTF-8, and as Windows-1252 otherwise, which every byte decodes in: no
//    byte is ever lost.
//  * IsValidUtf8 (exchange/files/text_encoding.h) tells UTF-8 apart.
// Threads: pure functions.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "exchange/files/text_encoding.h"

namespace zelvane {

struct VCalBytes {
  std::string bytes;
  bool utf8 = false;
};

VCalBytes EncodeVCalText(const QString& text);
QString DecodeVCalText(std::string_view bytes, bool asUtf8);

}  // namespace zelvane
