// The drawn command pictures: every one paints something at any size and
// pixel ratio (drawn for the device's pixels, not blown up), a disabled one
// has no colour, and a themed name the desktop lacks gives the picture.
#include "ui/controls/drawn_icon.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

namespace zelvane {
namespace {

constexpr TDrawnPicture kLast = TDrawnPicture::Customize;

struct TInk {
  int Painted = 0;   // pixels not transparent
  int Coloured = 0;  // of them, clearly not grey
};

TInk InkOf(const QPixmap& pixmap) {
  const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  TInk ink;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor colour = image.pixelColor(x, y);
      if (colour.alpha() == 0) continue;
      ++ink.Painted;
      if (colour.hsvSaturation() > 30 && colour.alpha() > 128) ++ink.Coloured;
    }
  }
  return ink;
}

TEST(DrawnIconTest, EveryPictureIsDrawnForTheDevicesPixels) {
  for (int index = 0; index <= static_cast<int>(kLast); ++index) {
    SCOPED_TRACE(index);
    const QIcon icon = DrawnIcon(static_cast<TDrawnPicture>(index));
    ASSERT_FALSE(icon.isNull());
    for (const qreal ratio : {1.0, 2.0}) {
      const QPixmap pixmap = icon.pixmap(QSize(16, 16), ratio);
      EXPECT_EQ(pixmap.size(), QSize(16, 16) * ratio);
      EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), QSize(16, 16));
      const TInk ink = InkOf(pixmap);
      // Something is drawn, and not a blot filling the square.
      EXPECT_GT(ink.Painted, 16 * ratio * ratio);
      EXPECT_LT(ink.Painted, 16 * 16 * ratio * ratio);
      EXPECT_GT(ink.Coloured, 0);
    }
    // Disabled: the same shape without colour.
    const TInk disabled = InkOf(icon.pixmap(QSize(32, 32), 1.0, QIcon::Disabled));
    EXPECT_GT(disabled.Painted, 0);
    EXPECT_EQ(disabled.Coloured, 0);
  }
}

TEST(DrawnIconTest, APictureAtTwiceTheSizeIsDrawnAgainNotEnlarged) {
  // An enlarged 16-pixel picture would repeat each pixel in 2 x 2 blocks.
  const QImage big = DrawnIcon(TDrawnPicture::Refresh).pixmap(QSize(32, 32), 1.0).toImage();
  int blocksBroken = 0;
  for (int y = 0; y < 32; y += 2) {
    for (int x = 0; x < 32; x += 2) {
      const QRgb first = big.pixel(x, y);
      if (big.pixel(x + 1, y) != first || big.pixel(x, y + 1) != first || big.pixel(x + 1, y + 1) != first) {
        ++blocksBroken;
      }
    }
  }
  EXPECT_GT(blocksBroken, 20);
}

TEST(DrawnIconTest, AThemeNameTheDesktopLacksGivesThePicture) {
  const QIcon icon = ThemedIcon(QStringLiteral("zelvane-no-such-icon"), TDrawnPicture::Find);
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.pixmap(QSize(16, 16), 1.0).toImage(),
            DrawnIcon(TDrawnPicture::Find).pixmap(QSize(16, 16), 1.0).toImage());
}

}  // namespace
}  // namespace zelvane
