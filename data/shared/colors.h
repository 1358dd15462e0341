// data/shared/colors.h
// Colour and font-style routines. Colours are the class library's TColor
// integers: 0x00BBGGRR (blue in the high byte); only the low 24 bits count.
// Font styles are stored in the setting "NotesFontStyle" as bold 1, italic 2,
// underline 4 (strike-out is not stored).
// Threads: pure functions.
#pragma once

#include <cstdint>

namespace zelvane {

using TColor = std::int32_t;
inline constexpr TColor kBlack = 0x000000;
inline constexpr TColor kWhite = 0xFFFFFF;

inline int RedOf(TColor c) {
  return c & 0xFF;
}
inline int GreenOf(TColor c) {
  return (c >> 8) & 0xFF;
}
inline int BlueOf(TColor c) {
  return (c >> 16) & 0xFF;
}
inline TColor MakeColor(int red, int green, int blue) {
  return red | (green << 8) | (blue << 16);
}

// Black on light colours (2 x red + 5 x green + blue >= 1024), white on dark.
TColor ContrastTextColor(TColor color);
// Per channel color1 + (color2 - color1) x ratio, rounded, within 0..255.
TColor BlendColors(TColor color1, TColor color2, double ratio);

struct TFontStyles {
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  bool operator==(const TFontStyles&) const = default;
};

int FontStyleToInt(const TFontStyles& style);
TFontStyles IntToFontStyle(int bits);

}  // namespace zelvane
