/*
 * Judges a window by its top-left corner alone: a corner on one of the screens is returned
 * unchanged, and one off them all is shifted by whole sizes of the primary screen.
 */
#include "data/window/window_on_screen.h"

namespace zelvane {

namespace {

constexpr int kLeftSlack = 50;
constexpr int kTopSlack = 30;

bool CornerOnScreen(const QPoint& corner, const QRect& screen) {
  return corner.x() >= screen.left() - kLeftSlack && corner.x() <= screen.right() &&
         corner.y() >= screen.top() - kTopSlack && corner.y() <= screen.bottom();
}

}  // namespace

QPoint KeepWindowOnScreens(const QRect& window, const std::vector<QRect>& screens) {
  QPoint corner = window.topLeft();
  if (screens.empty()) return corner;
  for (const QRect& screen : screens) {
    if (CornerOnScreen(corner, screen)) return corner;
  }
  const QRect& primary = screens.front();
  const int width = primary.width();
  const int height = primary.height();
  // With a size of zero the loops below would never end.
  if (width <= 0 || height <= 0) return corner;
  // Whole screen sizes, as the window was placed by them.
  int top = corner.y() - primary.top();
  // On a 768-pixel-high primary screen at 0, a top of 1700 becomes 932, then 164.
  int left = corner.x() - primary.left();
  while (top < -kTopSlack) top += height;
  while (top > height) top -= height;
  while (left < -kLeftSlack) left += width;
  while (left > width) left -= width;
  return {left + primary.left(), top + primary.top()};
}

}  // namespace zelvane
