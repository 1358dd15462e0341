/*
 * Checks two geometry functions against tables of whole pixel results: one gives the size a button
 * needs for its caption and image, the other places both inside a button of a given size. The
 * tables feed parameterised tests, so each row runs as its own case and a failure points to one
 * layout. Two plain tests add the cases that a table of ordinary buttons leaves out: no image at
 * all, and content wider than the button.
 */
#include "ui/controls/button_geometry.h"

#include <gtest/gtest.h>

namespace zelvane {
namespace {

using L = TGlyphLayout;

struct TAutoSizeCase {
  QSize caption, image;
  int spacing;
  TGlyphLayout layout;
  QSize size;
};

class ButtonAutoSizes : public ::testing::TestWithParam<TAutoSizeCase> {};

TEST_P(ButtonAutoSizes, FollowCaptionAndImage) {
  const TAutoSizeCase& c = GetParam();
  EXPECT_EQ(ButtonAutoSize(c.caption, c.image, c.spacing, c.layout), c.size);
}

// The expected sizes add 12 to each dimension of the content. Beside each other, 40 + 16 + 4 + 12
// = 72 wide and max(13, 16) + 12 = 28 high; stacked, max(40, 16) + 12 = 52 wide and 13 + 16 + 4 +
// 12 = 45 high. Without an image the spacing is not counted: 40 + 12 = 52.
INSTANTIATE_TEST_SUITE_P(Table, ButtonAutoSizes,
                         ::testing::Values(TAutoSizeCase{{40, 13}, {}, 4, L::glyLeft, {52, 25}},
                                           TAutoSizeCase{{40, 13}, {16, 16}, 4, L::glyLeft, {72, 28}},
                                           TAutoSizeCase{{40, 13}, {16, 16}, 4, L::glyRight, {72, 28}},
                                           TAutoSizeCase{{40, 13}, {16, 16}, 4, L::glyTop, {52, 45}},
                                           TAutoSizeCase{{40, 13}, {16, 16}, 4, L::glyBottom, {52, 45}},
                                           TAutoSizeCase{{10, 13}, {32, 32}, 2, L::glyTop, {44, 59}},
                                           TAutoSizeCase{{10, 40}, {16, 16}, 4, L::glyLeft, {42, 52}}));

struct TPlaceCase {
  const char* name;
  TGlyphLayout layout;
  QPoint image, caption;
};

class GlyphPlacement : public ::testing::TestWithParam<TPlaceCase> {};

// A button 85 × 45, a caption 40 × 13, a 16 × 16 image, spacing 4.
TEST_P(GlyphPlacement, CentresImageAndCaptionTogether) {
  const TPlaceCase& c = GetParam();
  const TGlyphPlacement place = PlaceGlyphAndCaption({85, 45}, {40, 13}, {16, 16}, 4, c.layout);
  EXPECT_EQ(place.image, QRect(c.image, QSize(16, 16)));
  EXPECT_EQ(place.caption, QRect(c.caption, QSize(40, 13)));
}

// Across the layout's direction, image and caption are centred separately, and halves are dropped:
// for Left the image's top is (45-16) div 2 = 14 and the caption's (45-13) div 2 = 16.
INSTANTIATE_TEST_SUITE_P(
    Table, GlyphPlacement,
    ::testing::Values(
        // (85-40-16-4) div 2 = 12; caption after the image and the spacing.
        TPlaceCase{"Left", L::glyLeft, {12, 14}, {32, 16}},
        // 40 + (85-60) div 2 + 4 = 56; caption at the left of the pair.
        TPlaceCase{"Right", L::glyRight, {56, 14}, {12, 16}},
        // (45-13-16-4) div 2 = 6; caption below the image.
        TPlaceCase{"Top", L::glyTop, {34, 6}, {22, 26}},
        // 13 + (45-33) div 2 + 4 = 23; caption above the image.
        TPlaceCase{"Bottom", L::glyBottom, {34, 23}, {22, 6}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GlyphPlacement, WithoutImageTheCaptionFillsTheButtonLessThreePixels) {
  const TGlyphPlacement place = PlaceGlyphAndCaption({85, 25}, {40, 13}, {}, 4, L::glyLeft);
  EXPECT_TRUE(place.image.isEmpty());
  // A margin of 3 on each side: 85 - 6 = 79 and 25 - 6 = 19.
  EXPECT_EQ(place.caption, QRect(3, 3, 79, 19));
}

TEST(GlyphPlacement, HalvesRoundTowardZeroWhenTheContentIsWiderThanTheButton) {
  // (20-40-16-4) div 2 = -20 (not -20.5 rounded down to -21).
  const TGlyphPlacement place = PlaceGlyphAndCaption({20, 25}, {40, 13}, {16, 16}, 4, L::glyLeft);
  EXPECT_EQ(place.image.left(), -20);
  // This width tells the two roundings apart: (21-60) / 2 is -19.5, which gives -19 toward zero
  // but would give -20 rounded down.
  EXPECT_EQ(PlaceGlyphAndCaption({21, 25}, {40, 13}, {16, 16}, 4, L::glyLeft).image.left(), -19);
}

}  // namespace
}  // namespace zelvane
