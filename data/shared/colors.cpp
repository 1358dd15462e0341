/*
 * Chooses text colours, mixes colours and packs font styles into bits.
 */
#include "data/shared/colors.h"

#include <algorithm>
#include <cmath>

namespace zelvane {

// The weights add up to 8, so the sum reaches 2040: pure green (1275) gets black text, pure red
// (510) white.
TColor ContrastTextColor(TColor color) {
  return 2 * RedOf(color) + 5 * GreenOf(color) + BlueOf(color) >= 1024 ? kBlack : kWhite;
}

// A ratio outside 0..1 is clamped per channel; a non-finite result keeps color1's channel.
TColor BlendColors(TColor color1, TColor color2, double ratio) {
  auto blend = [ratio](int a, int b) {
    const double value = a + (b - a) * ratio;
    if (!std::isfinite(value)) return a;
    return static_cast<int>(std::lround(std::clamp(value, 0.0, 255.0)));
  };
  return MakeColor(blend(RedOf(color1), RedOf(color2)), blend(GreenOf(color1), GreenOf(color2)),
                   blend(BlueOf(color1), BlueOf(color2)));
}

int FontStyleToInt(const TFontStyles& style) {
  return (style.Bold ? 1 : 0) | (style.Italic ? 2 : 0) | (style.Underline ? 4 : 0);
}

// Other bits are ignored, and StrikeOut stays false.
TFontStyles IntToFontStyle(int bits) {
  TFontStyles style;
  style.Bold = (bits & 1) != 0;
  style.Italic = (bits & 2) != 0;
  style.Underline = (bits & 4) != 0;
  return style;
}

}  // namespace zelvane
