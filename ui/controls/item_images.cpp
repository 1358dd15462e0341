/*
 * Draws the priority and recurrence marks as vector shapes and returns them as icons. Both public
 * functions hand a drawing lambda to Image, which prepares the canvas, runs the lambda and wraps
 * the result. Nothing is cached, so each call draws anew.
 */
#include "ui/controls/item_images.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>

namespace zelvane {

namespace {

constexpr int kSide = 16;

// Draws on a 16 x 16 canvas at twice the resolution, so the mark stays sharp at 200 %.
template <typename Draw>
QIcon Image(Draw&& draw) {
  QPixmap pixmap(kSide * 2, kSide * 2);
  // Set before the painter opens, so the 32 x 32 pixels are addressed as 0 to 16 in both
  // directions.
  pixmap.setDevicePixelRatio(2);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  draw(painter);
  // The painter must release the pixmap before the icon takes it.
  painter.end();
  return QIcon(pixmap);
}

// top is the upper edge of a mark 10 wide and 5 high: the tip of an up arrow, the base of a down
// arrow.
void Arrow(QPainter& painter, double top, bool up, const QColor& color) {
  QPainterPath path;
  if (up) {
    path.moveTo(8, top);
    path.lineTo(13, top + 5);
    path.lineTo(3, top + 5);
  } else {
    path.moveTo(3, top);
    path.lineTo(13, top);
    path.lineTo(8, top + 5);
  }
  path.closeSubpath();
  painter.fillPath(path, color);
}

}  // namespace

QIcon PriorityImage(int priority) {
  // Values outside the range take the nearest end: -1 draws as 0, 12 as 8.
  priority = std::clamp(priority, 0, 8);
  return Image([priority](QPainter& painter) {
    if (priority == 4) {
      painter.fillRect(QRectF(4, 7, 8, 2), QColor(128, 128, 128));
      return;
    }
    const bool up = priority < 4;
    // Distance from the middle priority sets colour and size: priority 1 gives strength 3 and
    // colour (230, 30, 0), priority 6 gives strength 2 and (0, 90, 215).
    const int strength = up ? 4 - priority : priority - 4;  // 1 .. 4
    const QColor color = up ? QColor(200 + strength * 10, 120 - strength * 30, 0)
                            : QColor(0, 140 - strength * 25, 255 - strength * 20);
    if (strength == 4) {
      Arrow(painter, up ? 2 : 3, up, color);
      Arrow(painter, up ? 8 : 9, up, color);
    } else {
      // Half the width of the single arrow: strength 3 gives 6, so an up arrow spans x 2 to 14 and
      // y 4 to 11.
      const double size = 3 + strength;
      QPainterPath path;
      const double middle = 8;
      if (up) {
        path.moveTo(middle, middle - size / 2 - 1);
        path.lineTo(middle + size, middle + size / 2);
        path.lineTo(middle - size, middle + size / 2);
      } else {
        path.moveTo(middle - size, middle - size / 2);
        path.lineTo(middle + size, middle - size / 2);
        path.lineTo(middle, middle + size / 2 + 1);
      }
      path.closeSubpath();
      painter.fillPath(path, color);
    }
  });
}

QIcon RecurringImage(int index) {
  const QColor color = index == 1 ? QColor(0, 110, 200) : QColor(150, 150, 150);
  return Image([color](QPainter& painter) {
    QPen pen(color, 1.8);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF circle(3, 3, 10, 10);
    // Angles are sixteenths of a degree, counter-clockwise from three o'clock. The arcs cover 30
    // to 180 and 210 to 360 degrees; the arrow heads sit at the two gaps.
    painter.drawArc(circle, 30 * 16, 150 * 16);
    painter.drawArc(circle, 210 * 16, 150 * 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    QPainterPath head;
    head.moveTo(12.8, 2.2);
    head.lineTo(13.6, 7.0);
    head.lineTo(9.4, 5.2);
    head.closeSubpath();
    painter.drawPath(head);
    // The first head turned half round the centre (8, 8): each point is (16 - x, 16 - y).
    QPainterPath tail;
    tail.moveTo(3.2, 13.8);
    tail.lineTo(2.4, 9.0);
    tail.lineTo(6.6, 10.8);
    tail.closeSubpath();
    painter.drawPath(tail);
  });
}

}  // namespace zelvane
