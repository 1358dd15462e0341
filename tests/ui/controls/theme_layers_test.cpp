/*
 * Checks which paint calls PaintThemeLayers and PaintEditRing make and in what order. The theme
 * handed to them logs its calls instead of drawing, so the order can be compared as a list of
 * strings, and any pixel that changes in the image was painted by the function under test itself.
 */
#include "ui/controls/theme_layers.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "ui/controls/theme.h"

namespace zelvane {
namespace {

// A theme that writes down what it was asked to paint.
class TRecordingTheme final : public TTheme {
 public:
  explicit TRecordingTheme(bool paintsDockBackground) : m_paintsDock(paintsDockBackground) {}
  // Mutable because the paint methods that append to it are const.
  mutable QStringList calls;

  QString Name() const override { return QStringLiteral("Recording"); }
  void PaintFrame(QPainter&, const QRect&, const TThemeItem&) const override { calls << "frame"; }
  void PaintButton(QPainter&, const QRect&, const TThemeItem& item) const override {
    calls << (item.Hot() ? "button(hot)" : "button");
  }
  // The view type is logged but the colour is not, so these tests do not notice which colour a
  // background was asked for.
  void PaintBackground(QPainter&, const QRect&, int viewType, const QColor&) const override {
    calls << QStringLiteral("background(%1)").arg(viewType);
  }
  void PaintDock(QPainter&, const QRect&, Qt::Orientation orientation) const override {
    calls << (orientation == Qt::Horizontal ? "dock(horizontal)" : "dock(vertical)");
  }
  // This method and the two edit methods below leave no entry in the log, so a call to them would
  // not show up in the expected lists.
  void PaintImage(QPainter&, const QRect&, const TThemeItem&, const QIcon&) const override {}
  void PaintEditButton(QPainter&, const QRect&, const TThemeItem&, const TEditButtonDescription&) const override {}
  void PaintEditFrame(QPainter&, const QRect&, const TThemeItem&, const TEditDescription&) const override {}
  QColor ViewColor(int) const override { return Qt::gray; }
  QColor ItemTextColor(const TThemeItem&) const override { return Qt::black; }
  // Answers true for one metric only, and only when the theme was built that way; it is the switch
  // that selects the fourth layer.
  bool BoolMetric(int index) const override { return index == kMetricPaintsDockBackground && m_paintsDock; }

 private:
  bool m_paintsDock;
};

TEST(ThemeLayers, FiveLayersInOrderWithTheFourthChosenByMetricFive) {
  QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  const TThemeItem over = ItemForState(TThemeState::Over, true);

  TRecordingTheme dockPainter(false);
  PaintThemeLayers(painter, dockPainter, image.rect(), over);
  EXPECT_EQ(dockPainter.calls, QStringList({"frame", "background(4097)", "dock(horizontal)", "dock(horizontal)",
                                            "button(hot)"}));

  // A fresh theme starts with an empty log. The arguments 2 and 4 limit the painting to layers two
  // to four, so the frame and the button drop out, and the fourth layer is now a background
  // instead of a dock.
  TRecordingTheme backgroundPainter(true);
  PaintThemeLayers(painter, backgroundPainter, image.rect(), over, 2, 4);
  EXPECT_EQ(backgroundPainter.calls,
            QStringList({"background(4097)", "dock(horizontal)", "background(4097)"}));
}

// The interior covers x 2 to 18 and y 2 to 10 of a 20 by 12 image, which leaves a ring two pixels
// wide at the left and top and one pixel wide at the right and bottom. The points (1, 5) and (10,
// 1) lie directly against the interior, where the white line is expected.
TEST(ThemeLayers, EditRingPaintsOnlyOutsideTheInteriorWithTheInnerLineInTheControlsColour) {
  TRecordingTheme theme(false);
  QImage image(20, 12, QImage::Format_RGB32);
  image.fill(Qt::red);
  QPainter painter(&image);
  PaintEditRing(painter, theme, image.rect(), QRect(2, 2, 17, 9), ItemForState(TThemeState::Normal, true),
                Qt::white);
  painter.end();
  EXPECT_EQ(theme.calls.size(), 5);
  EXPECT_EQ(image.pixelColor(1, 5), QColor(Qt::white)) << "the inner line";
  EXPECT_EQ(image.pixelColor(10, 1), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(10, 6), QColor(Qt::red)) << "the interior is left alone";
  EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red)) << "the recording theme paints nothing itself";
}

}  // namespace
}  // namespace zelvane
