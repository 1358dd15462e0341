/*
 * Byte-level helpers for calendar lines: quoted-printable coding, blank trimming, property
 * splitting and ASCII case handling. The narrow encoder and decoder are chains of ReplaceAll whose
 * order matters, while the full decoder makes a single pass with HexDigit. Functions returning a
 * string_view point into the caller's bytes, which must outlive the result; those returning a
 * string make a copy.
 */
#include "exchange/vcalendar/vcal_line_text.h"

#include <algorithm>
#include <iterator>

namespace zelvane {
namespace {

// Works left to right and never searches the inserted text again. The search text must not be
// empty, or the loop would not advance.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string result;
  result.reserve(text.size());
  std::size_t start = 0;
  for (std::size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, start)) {
    result.append(text.substr(start, at - start));
    result.append(to);
    start = at + from.size();
  }
  result.append(text.substr(start));
  return result;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  // -1 marks a character that is no digit, since 0 is a valid value.
  return -1;
}

char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

std::string EncodeQuotedPrintable(std::string_view text) {
  // The innermost call runs first: "=" must be encoded before line breaks, or the "=" of a new
  // "=0A" would itself become "=3D".
  return ReplaceAll(ReplaceAll(ReplaceAll(text, "=", "=3D"), "\n", "=0A"), "\r", "=0D");
}

std::string DecodeQuotedPrintable(std::string_view text) {
  // "=3D" is decoded last. The literal text "=0A" is stored as "=3D0A", and decoding "=3D" earlier
  // would turn it into a line feed.
  return ReplaceAll(ReplaceAll(ReplaceAll(text, "=0D", "\r"), "=0A", "\n"), "=3D", "=");
}

std::string DecodeQuotedPrintableFully(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must be present and valid. "=41" gives 4 * 16 + 1 = 65, the letter "A", and the
    // decoded byte is not examined again, so "=3D41" gives "=41".
    if (text[i] == '=' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      result.push_back(static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2])));
      i += 2;
    } else {
      result.push_back(text[i]);
    }
  }
  return result;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool StartsWithBlank(std::string_view text) {
  return !text.empty() && IsBlank(text.front());
}

std::string RemoveBlanks(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  std::copy_if(text.begin(), text.end(), std::back_inserter(result), [](char c) { return !IsBlank(c); });
  return result;
}

std::string_view TrimLeftBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

std::string_view TrimBlanks(std::string_view text) {
  text = TrimLeftBlanks(text);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Only the first colon splits the line, so "URL:a:b" gives "a:b".
std::string PropertyValue(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return {};
  return std::string(TrimLeftBlanks(line.substr(colon + 1)));
}

char LastChar(std::string_view text) {
  return text.empty() ? '\0' : text.back();
}

std::string RemoveSoftBreak(std::string_view text) {
  // LastChar gives '\0' for an empty text, so remove_suffix is reached only when there is a byte
  // to remove.
  if (LastChar(text) == '=') text.remove_suffix(1);
  return std::string(text);
}

std::string AsciiUpperCase(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), AsciiUpper);
  return result;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  // std::equal reads as many bytes from text as prefix has, so a shorter text must be turned away
  // first.
  if (text.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), text.begin(),
                    [](char a, char b) { return AsciiUpper(a) == AsciiUpper(b); });
}

}  // namespace zelvane
