// exchange/vcalendar/vcal_line_text.h
// The small text routines a calendar file's lines are read and written with.
// All work on the file's bytes (Windows-1252 or UTF-8; every byte they look
// at is ASCII, so both pass through unchanged).
//
// Quoted-printable, in the narrow form this program writes:
//  * EncodeQuotedPrintable replaces every "=" by "=3D", then every LF by
//    "=0A", then every CR by "=0D"; nothing else, and lines are not limited
//    in length.
//  * DecodeQuotedPrintable undoes exactly that: every "=0D" becomes CR, then
//    every "=0A" LF, then every "=3D" "=". Other "=" sequences stay as they
//    are, so text from a file that never meant to encode survives.
//  * DecodeQuotedPrintableFully is the whole encoding, for values that other
//    programs declare quoted-printable: every "=" followed by two hexadecimal
//    digits (either case) is that byte; any other "=" stays (a soft line
//    break at the end of a line included, which the reader looks for).
//    Decoding what EncodeQuotedPrintable wrote gives the same text as
//    DecodeQuotedPrintable.
// Blanks are spaces and tabs.
//  * RemoveBlanks: the text without any blanks.
//  * PropertyValue: the text after the first ":", leading blanks removed;
//    empty when there is no ":".
//  * LastChar: the last byte, or '\0' for an empty text.
//  * RemoveSoftBreak: the text without one trailing "=".
// Threads: pure functions.
#pragma once

#include <string>
#include <string_view>

namespace zelvane {

std::string EncodeQuotedPrintable(std::string_view text);
std::string DecodeQuotedPrintable(std::string_view text);
std::string DecodeQuotedPrintableFully(std::string_view text);

std::string RemoveBlanks(std::string_view text);
std::string PropertyValue(std::string_view line);
char LastChar(std::string_view text);
std::string RemoveSoftBreak(std::string_view text);

bool IsBlank(char c);
bool StartsWithBlank(std::string_view text);
std::string_view TrimLeftBlanks(std::string_view text);
std::string_view TrimBlanks(std::string_view text);
// ASCII letters upper-cased; every other byte kept.
std::string AsciiUpperCase(std::string_view text);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

}  // namespace zelvane
