/*
 * Checks TzqTBXProgressBar through its accessors and its pixels. The fill is measured by comparing
 * a grabbed bar with a grab of the same bar while empty, so both must have the same size and show
 * no text. Expected widths are in logical pixels and are multiplied by the device pixel ratio,
 * because the images are in device pixels.
 */
#include "ui/controls/themed_progress_bar.h"

#include <gtest/gtest.h>

#include <QTest>

#include "tests/ui/controls/qt_test_app.h"

namespace zelvane {
namespace {

// The columns of a bar image whose middle row differs from the empty bar's.
int FilledColumns(const QImage& bar, const QImage& empty) {
  const int row = bar.height() / 2 - 4;  // above the centred text
  int last = -1;
  for (int x = 0; x < bar.width(); ++x) {
    // Only the last differing column is kept, so the gaps between chunks count as filled.
    if (bar.pixel(x, row) != empty.pixel(x, row)) last = x;
  }
  // With no difference last stays -1 and the result is 0.
  return last + 1;
}

QImage Grab(TzqTBXProgressBar& bar) {
  QImage image = bar.grab().toImage();
  // Resets only the scale factor; the pixels stay as grabbed.
  image.setDevicePixelRatio(1);
  return image;
}

TEST(ThemedProgressBar, MadeAt169By25CountingZeroToAHundred) {
  TzqTBXProgressBar bar;
  EXPECT_EQ(bar.size(), QSize(169, 25));
  EXPECT_EQ(bar.Min(), 0);
  EXPECT_EQ(bar.Max(), 100);
  EXPECT_EQ(bar.Position(), 0);
  EXPECT_EQ(bar.Text(), "0%");
}

TEST(ThemedProgressBar, APositionBeyondTheRangeIsStoredAtItsEnd) {
  TzqTBXProgressBar bar;
  bar.SetPosition(150);
  EXPECT_EQ(bar.Position(), 100);
  bar.SetPosition(-5);
  EXPECT_EQ(bar.Position(), 0);
}

TEST(ThemedProgressBar, AQuarterOfTheRangeFillsAQuarterOfTheBarWholeOrInChunks) {
  TzqTBXProgressBar bar;
  bar.resize(200, 25);
  bar.SetShowPosText(false);
  const QImage empty = Grab(bar);
  bar.SetMax(200);
  bar.SetPosition(50);
  const double ratio = bar.devicePixelRatioF();
  // 50 of 200 is a quarter, and a quarter of 200 pixels is 50 columns, give or take one logical
  // pixel.
  EXPECT_NEAR(FilledColumns(Grab(bar), empty), 50 * ratio, 1 * ratio);
  bar.SetChunked(true);
  // Four whole chunks of 10 from x = 2, 11 apart: the last ends at 2 + 33 + 10.
  EXPECT_NEAR(FilledColumns(Grab(bar), empty), 45 * ratio, 1 * ratio);
  bar.SetShowPosText(true);
  EXPECT_EQ(bar.Text(), "25%");
}

TEST(ThemedProgressBar, EqualEndsShowNothingFilledAndZeroPercent) {
  TzqTBXProgressBar bar;
  bar.SetShowPosText(false);
  const QImage empty = Grab(bar);
  bar.SetMin(10);
  // Minimum and maximum are now both 10. The filled share would be 0 / 0, so this range must count
  // as empty even with the position at its end.
  bar.SetMax(10);
  bar.SetPosition(10);
  EXPECT_EQ(FilledColumns(Grab(bar), empty), 0);
  bar.SetShowPosText(true);
  EXPECT_EQ(bar.Text(), "0%");
}

TEST(ThemedProgressBar, ARangeBelowZeroFillsLikeAnyOther) {
  TzqTBXProgressBar bar;
  bar.resize(200, 25);
  bar.SetShowPosText(false);
  const QImage empty = Grab(bar);
  bar.SetMin(-100);
  bar.SetMax(100);
  // 50 above the minimum in a range of 200: again a quarter of 200 pixels, so 50 columns.
  bar.SetPosition(-50);
  EXPECT_NEAR(FilledColumns(Grab(bar), empty), 50 * bar.devicePixelRatioF(), bar.devicePixelRatioF());
}

TEST(ThemedProgressBar, TheTextIsDrawnOnlyWithShowPosText) {
  TzqTBXProgressBar bar;
  bar.SetPosition(40);
  bar.SetPosTextPrefix(QStringLiteral("Downloading "));
  const QImage withText = Grab(bar);
  EXPECT_EQ(bar.Text(), "Downloading 40%");
  bar.SetShowPosText(false);
  EXPECT_EQ(bar.Text(), "");
  EXPECT_NE(Grab(bar), withText);
  bar.SetPercentage(false);
  EXPECT_EQ(bar.Text(), "") << "whatever Percentage says";
  EXPECT_GE(bar.minimumSizeHint().width(), 0);
}

TEST(ThemedProgressBar, NeverNarrowerThanItsLongestText) {
  TzqTBXProgressBar bar;
  bar.SetPosTextPrefix(QStringLiteral("Downloaded "));
  bar.SetPosTextSuffix(QStringLiteral(" of the installer"));
  // The position is still 0, yet the width must already allow for the text at the maximum, or the
  // bar would have to grow as it counts up.
  EXPECT_GT(bar.minimumSizeHint().width(),
            bar.fontMetrics().horizontalAdvance(QStringLiteral("Downloaded 100% of the installer")));
  EXPECT_GE(bar.sizeHint().width(), bar.minimumSizeHint().width());
}

}  // namespace
}  // namespace zelvane
