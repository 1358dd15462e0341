// engine/storage/base/text_match.h
// SQL LIKE matching for 8-bit (Windows-1252) and UTF-16 text, and the wide
// case conversion behind UPPER and LOWER. Characters compare by the system
// collation (platform/collation.h), with or without case.
//
// Pattern rules (both widths alike), which differ from the SQL standard at
// the end of the text:
//  * "%" matches any run of characters, "_" exactly one character.
//  * When HasEscape is set, EscapeChar makes the next pattern character
//    literal ("10!%" with "!" matches "10%"). An escape character that is
//    itself "%" or "_" keeps its wildcard meaning; a trailing escape matches
//    nothing.
//  * A pattern that ends in two or more "%" needs at least one character left
//    for them: "a" LIKE "a%%" is false, "" LIKE "%%" is false, "" LIKE "%" is true.
// The matcher runs in O(text x pattern) steps at worst, without recursion,
// whatever the text length. A NUL inside a view is an ordinary character.
// Threads: pure functions.
#pragma once

#include <string>
#include <string_view>

namespace vsx {

bool MatchLikePattern(std::string_view text, std::string_view pattern, bool hasEscape, char escapeChar,
                      bool ignoreCase);
bool MatchLikePatternW(std::u16string_view text, std::u16string_view pattern, bool hasEscape,
                       char16_t escapeChar, bool ignoreCase);

// A converted copy, every UTF-16 code unit mapped on its own (language-neutral).
std::u16string UnicodeUpperCase(std::u16string_view text);
std::u16string UnicodeLowerCase(std::u16string_view text);

}  // namespace vsx
