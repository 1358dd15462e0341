// platform/code_page.h
// The 8-bit code page of every 8-bit text in the engine and its files:
// Windows-1252, one byte per character.
//
// Contract
//  * Cp1252 -> UTF-16 / UTF-8 never fails: the five bytes Windows-1252 leaves
//    undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the
//    same value, so every byte string survives a round trip.
//  * UTF-16 / UTF-8 -> Cp1252 writes '?' for each character the code page
//    cannot hold (one '?' per character, a surrogate pair included).
//  * Malformed UTF-8 bytes and lone surrogates become U+FFFD on the way to
//    UTF-16 and '?' on the way to Cp1252; nothing throws.
// Threads: pure functions over constant tables.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// One Windows-1252 byte as a UTF-16 code unit.
char16_t Cp1252ToChar16(char c) noexcept;
// The Windows-1252 byte for a UTF-16 code unit, or '?' when there is none.
char Char16ToCp1252(char16_t c) noexcept;
// True when the code unit has a Windows-1252 byte.
bool IsCp1252Char(char16_t c) noexcept;

std::u16string Cp1252ToUtf16(std::string_view text);
std::string Utf16ToCp1252(std::u16string_view text);
std::string Cp1252ToUtf8(std::string_view text);
std::string Utf8ToCp1252(std::string_view text);

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace platform
