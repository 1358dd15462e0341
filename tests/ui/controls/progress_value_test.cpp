/*
 * Checks how a range and a position become a text, a filled width and a number of chunks, without
 * any widget. The table test writes the fields directly, so a position outside the range reaches
 * the calculation unclamped. The two tests after it cover ClampPosition and the words around the
 * number.
 */
#include "ui/controls/progress_value.h"

#include <gtest/gtest.h>

#include <climits>

namespace zelvane {
namespace {

struct TProgressCase {
  const char* name;
  int min, max, position;
  bool percentage;
  const char* text;
  int filledOf200;  // the filled width of a bar 200 wide
  // The expected counts fit one chunk for every 11 pixels filled, rounded down: 50 gives 4, 67
  // gives 6 and 200 gives 18.
  int chunksOf200;
};

class ProgressValueCases : public ::testing::TestWithParam<TProgressCase> {};

TEST_P(ProgressValueCases, TextAndFilledWidth) {
  const TProgressCase& c = GetParam();
  TProgressValue value;
  value.min = c.min;
  value.max = c.max;
  value.position = c.position;
  value.percentage = c.percentage;
  EXPECT_EQ(value.Text(), QString::fromUtf8(c.text));
  EXPECT_EQ(value.FilledWidth(200), c.filledOf200);
  EXPECT_EQ(value.ChunkCount(200), c.chunksOf200);
}

// The share is the distance from min divided by the span, so -50 in -100 to 100 is 50 of 200, or
// 25%. A reversed range works the same way: 25 between 100 and 0 is 75%. An empty span counts as
// 0%, and the span of the whole int range does not fit in an int.
INSTANTIATE_TEST_SUITE_P(
    All, ProgressValueCases,
    ::testing::Values(
        TProgressCase{"QuarterOf200", 0, 200, 50, true, "25%", 50, 4},
        TProgressCase{"Empty", 0, 100, 0, true, "0%", 0, 0},
        TProgressCase{"Full", 0, 100, 100, true, "100%", 200, 18},
        TProgressCase{"PositionText", 0, 200, 50, false, "50", 50, 4},
        TProgressCase{"MaxEqualsMin", 10, 10, 10, true, "0%", 0, 0},
        TProgressCase{"ThirdRoundsToNearest", 0, 3, 1, true, "33%", 67, 6},
        TProgressCase{"NegativeRangeFillsToo", -100, 100, -50, true, "25%", 50, 4},
        // A range changed after the position never fills beyond the bar.
        TProgressCase{"PositionAboveMax", 0, 100, 150, true, "100%", 200, 18},
        TProgressCase{"PositionBelowMin", 50, 100, 0, true, "0%", 0, 0},
        TProgressCase{"ReversedRange", 100, 0, 25, true, "75%", 150, 13},
        TProgressCase{"WholeIntRange", INT_MIN, INT_MAX, 0, true, "50%", 100, 9}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgressValue, PositionIsClampedIntoTheRangeWhenSet) {
  TProgressValue value;  // 0..100
  EXPECT_EQ(value.ClampPosition(150), 100);
  EXPECT_EQ(value.ClampPosition(-3), 0);
  EXPECT_EQ(value.ClampPosition(42), 42);
}

TEST(ProgressValue, PrefixAndSuffixFrameTheTextWhichIsGoneWithoutShowPosText) {
  TProgressValue value;
  value.position = 30;
  value.prefix = QStringLiteral("Downloaded ");
  value.suffix = QStringLiteral(" so far");
  EXPECT_EQ(value.Text(), "Downloaded 30% so far");
  value.percentage = false;
  EXPECT_EQ(value.Text(), "Downloaded 30 so far");
  // Hiding the text takes the prefix and suffix with it, whichever way the number is written.
  value.showPosText = false;
  EXPECT_EQ(value.Text(), "");
  value.percentage = true;
  EXPECT_EQ(value.Text(), "");
}

}  // namespace
}  // namespace zelvane
