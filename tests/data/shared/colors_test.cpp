/*
 * Pins the colour arithmetic to exact values: text contrast, blending, channel extraction and the
 * packing of font styles into bits.
 */
#include "data/shared/colors.h"

#include <gtest/gtest.h>

namespace zelvane {
namespace {

TEST(ColorsTest, ContrastBlendAndFontStyles) {
  EXPECT_EQ(ContrastTextColor(MakeColor(255, 255, 225)), kBlack);
  EXPECT_EQ(ContrastTextColor(MakeColor(128, 128, 192)), kBlack);  // 1088
  EXPECT_EQ(ContrastTextColor(MakeColor(64, 64, 64)), kWhite);
  // The sum weighs the channels as 2 * red + 5 * green + blue; 1024 still gives black text and
  // 1023 gives white.
  EXPECT_EQ(ContrastTextColor(MakeColor(0, 200, 24)), kBlack);  // 1000 + 24 = 1024
  EXPECT_EQ(ContrastTextColor(MakeColor(0, 200, 23)), kWhite);
  EXPECT_EQ(BlendColors(MakeColor(0, 100, 255), MakeColor(255, 0, 255), 0.5), MakeColor(128, 50, 255));
  EXPECT_EQ(BlendColors(MakeColor(0, 0, 0), MakeColor(255, 255, 255), 2.0), MakeColor(255, 255, 255));
  // The factor itself is not clamped to 0..1: 10 + (20 - 10) * -1 = 0.
  EXPECT_EQ(BlendColors(MakeColor(10, 10, 10), MakeColor(20, 20, 20), -1.0), MakeColor(0, 0, 0));
  // 14266544 is 217 * 65536 + 176 * 256 + 176, so red sits in the low byte.
  EXPECT_EQ(RedOf(14266544), 176);
  EXPECT_EQ(BlueOf(14266544), 217);
  for (int bits = 0; bits < 8; ++bits) EXPECT_EQ(FontStyleToInt(IntToFontStyle(bits)), bits);
  EXPECT_EQ(FontStyleToInt({true, false, true, true}), 5);
}

}  // namespace
}  // namespace zelvane
