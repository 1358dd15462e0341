// platform/collation.h
// The one text order and case mapping of the whole system: our stand-ins for
// the locale comparison (CompareStringA/W with the string-sort flag, with and
// without ignore-case) and for CharUpperBuffW/CharLowerBuffW.
//
// Order (the same on every machine and in every process locale, because index
// order is stored in database files; nothing here reads the C locale):
//  1. Characters are split into collation elements: a base letter, an accent
//     and a case. Precomposed letters take their base and accents from the
//     Unicode decomposition (generated into unicode_tables.cpp); a combining
//     mark joins the accent of the character before it, so "e" + U+0301 and
//     the precomposed letter compare equal; ligatures (ß, æ, œ...) sort as
//     their letters, compatibility forms (superscripts, fractions, no-break
//     space, full-width letters) as what they stand for.
//  2. Level 1 compares the base letters: controls < blanks, punctuation and
//     symbols (by code) < digits < letters (by their lower-case base), so
//     "Ann" < "bob" < "Cid" < "Dee" and "é" sorts beside "e". A text that is a
//     prefix of another sorts first.
//  3. Only when all bases are equal, level 2 compares the accents (none first;
//     another spelling such as "ß" for "ss" or "²" for "2" counts as an
//     accent), then, unless case is ignored, level 3 compares the case: lower
//     before upper, the usual form of a letter before another (long s, final
//     sigma, dotless i, micro sign, the Greek symbol forms).
//  4. Characters still equal after that are told apart last: by their simple
//     upper case ("²" and "₂" upper-case to themselves and differ even when
//     case is ignored; ǆ, ǅ and Ǆ all upper-case to Ǆ), then, unless case is
//     ignored, by case again (title-case ǅ before Ǆ) and by code. So two
//     different characters never compare equal when case matters, and
//     ignoring case equates exactly the characters whose simple upper case is
//     the same: comparing a and b ignoring case agrees with comparing UPPER(a)
//     and UPPER(b) for equality. (U+0345, a combining mark that upper-cases to
//     a letter, stays a mark.) This level only splits what the others leave
//     equal: a text that sorts before another without it still does.
//  Ignoring case never ignores accents: "abc" equals "ABC", "e" differs from
//  "é" and "ß" from "SS".
//  8-bit text is Windows-1252 (platform/code_page.h) and follows exactly the
//  order of its UTF-16 form.
//
// Case mapping is the language-neutral simple Unicode mapping (i <-> I in every
// locale, U+1F80 -> U+1F88); a character without a one-unit mapping stays as it is.
// Threads: the tables are built once, on first use (thread-safe), then read only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The comparison flags the engine passes (their Windows values).
inline constexpr std::uint32_t kNormIgnoreCase = 0x00000001;
inline constexpr std::uint32_t kSortStringSort = 0x00001000;
// The results of CompareStringA/W (their Windows values).
inline constexpr int kCstrLessThan = 1;
inline constexpr int kCstrEqual = 2;
inline constexpr int kCstrGreaterThan = 3;

// Negative, zero or positive as a sorts before, with or after b.
int CollateA(std::string_view a, std::string_view b, bool ignoreCase) noexcept;
int CollateW(std::u16string_view a, std::u16string_view b, bool ignoreCase) noexcept;

// The stand-ins: flags may hold kNormIgnoreCase and kSortStringSort (always in
// effect: every character takes part in the order); the result is
// kCstrLessThan, kCstrEqual or kCstrGreaterThan.
int CompareStringA(std::uint32_t flags, std::string_view a, std::string_view b) noexcept;
int CompareStringW(std::uint32_t flags, std::u16string_view a, std::u16string_view b) noexcept;

// The same over zero-terminated buffers, as the engine's value buffers hold
// text: a count of -1 means up to the terminating zero; any other count means
// at most that many characters, stopping early at a zero, so a count longer
// than the text never reads past its terminator.
int CompareStringA(std::uint32_t flags, const char* a, int countA, const char* b, int countB) noexcept;
int CompareStringW(std::uint32_t flags, const char16_t* a, int countA, const char16_t* b,
                   int countB) noexcept;

// The two texts by their base letters alone (level 1): negative, zero or
// positive at the first place where they differ, or, when one text's
// letters end first, for the shorter one with ended set. The order of two
// prefixes holds for the whole texts only where it is decided here: prefixes
// that differ only in accents or case may be overruled by base letters
// further on ("abc-1" < "ABC-1" < "abc-10").
int CompareBaseLettersA(std::string_view a, std::string_view b, bool& ended) noexcept;
int CompareBaseLettersW(std::u16string_view a, std::u16string_view b, bool& ended) noexcept;

// Base-letter keys, for sorting many texts (an index build compares each
// text some twenty times): the base letters (level 1) of a text's first
// elements, at most maxElements of them, packed kBaseKeyElementsPerWord to a
// word, the first in the high bits; the words after the text's last element
// are zero. For any two texts whose keys differ (compared word by word as
// unsigned numbers), CollateA/W orders them the same way, with case or
// without: the first differing base letter, or the text whose letters end
// first, decides at level 1. Equal keys decide nothing (the texts may differ
// further on, or in accents and case).
inline constexpr std::size_t kBaseKeyElementsPerWord = 3;
void BaseLetterKeyA(std::string_view text, std::uint64_t* words, std::size_t wordCount,
                    std::size_t maxElements) noexcept;
void BaseLetterKeyW(std::u16string_view text, std::uint64_t* words, std::size_t wordCount,
                    std::size_t maxElements) noexcept;

// Whether CollateA(a, b, true) is 0, without building elements: ignoring
// case equates exactly the texts whose characters have the same simple upper
// case, one by one (level 4 above), so texts of different lengths never
// are. Names looked up in lists (fields, parameters) are compared so.
bool SameTextIgnoringCaseA(std::string_view a, std::string_view b) noexcept;

// Whether two single characters compare equal (the LIKE matchers' test).
bool SameCharA(char a, char b, bool ignoreCase) noexcept;
bool SameCharW(char16_t a, char16_t b, bool ignoreCase) noexcept;

char16_t UpperCaseChar(char16_t c) noexcept;
char16_t LowerCaseChar(char16_t c) noexcept;
// Convert Length code units in place; return Length.
std::size_t CharUpperBuffW(char16_t* text, std::size_t length) noexcept;
std::size_t CharLowerBuffW(char16_t* text, std::size_t length) noexcept;

// Windows-1252 case mapping: a byte whose mapped character has no
// Windows-1252 byte (µ, ß) stays as it is.
char AnsiUpperChar(char c) noexcept;
char AnsiLowerChar(char c) noexcept;
std::string AnsiUpperCase(std::string_view text);
std::string AnsiLowerCase(std::string_view text);

}  // namespace platform
