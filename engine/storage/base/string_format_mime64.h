// engine/storage/base/string_format_mime64.h
// TStringFormat_MIME64: tolerant MIME base64 decoding (RFC 2045 alphabet),
// behind the SQL function MIMETOBIN.
//
// Decode(text, len):
//  1. No text or len 0: empty. len < 0: the text is zero-terminated.
//  2. Only the alphabet (A-Z a-z 0-9 + /) and "=" are kept, in order; every
//     other character (line breaks, blanks, junk) is dropped.
//  3. "=" is appended until the kept length is a multiple of 4.
//  4. Groups of four symbols are decoded, most significant first, "=" counting
//     as 0. n starts at kept length * 3 / 4; each "=" of a group reduces n by
//     one; the group yields its first min(n, 3) bytes, then n drops by 3.
//     So a "=" in mid-text counts as a zero symbol and shortens the result by
//     one byte at the end.
//  5. Padding ends the data: a group holding three or four "=" holds no whole
//     byte, so decoding stops there, and it stops as soon as n has no bytes
//     left. Output is only ever appended: no input can move it backwards.
// Nothing is reported as an error. Threads: no state; any thread may call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vsx {

class TStringFormat_MIME64 {
 public:
  // The symbols decoding uses: the 64 of the alphabet (value = position), then
  // the pad character at position 64.
  static constexpr std::string_view kCharTable =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
  static constexpr char kPadChar = '=';

  std::string Decode(const char* text, std::int64_t len) const;
  std::string Decode(std::string_view text) const {
    return Decode(text.data(), static_cast<std::int64_t>(text.size()));
  }
};

}  // namespace vsx
