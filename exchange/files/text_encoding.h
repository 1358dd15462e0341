// exchange/files/text_encoding.h
// Text files other programs write, in and out.
//
//  * DecodeTextFile: the bytes of a whole file as text, by its first bytes:
//    FF FE is UTF-16 little-endian, FE FF UTF-16 big-endian, EF BB BF UTF-8
//    (the mark is not part of the text); without a mark the bytes are UTF-8
//    when they are valid UTF-8 and Windows-1252 otherwise, in which every
//    byte is a character. No byte is lost: invalid UTF-16 units and a last
//    odd byte become U+FFFD.
//  * EncodeUtf16LeWithMark: the text as UTF-16 little-endian after the mark
//    FF FE.
//  * IsValidUtf8: well-formed UTF-8 (no overlong forms, surrogates or
//    truncated sequences).
// Threads: pure functions.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace zelvane {

QString DecodeTextFile(std::string_view bytes);
std::string EncodeUtf16LeWithMark(const QString& text);
bool IsValidUtf8(std::string_view bytes);

}  // namespace zelvane
