/*
 * Computes sizes and rectangles as pure functions, with no widget or painter involved. Both
 * functions settle an empty image size first, so their layout cases can count on a real image.
 * ButtonAutoSize adds a margin of 12, which PlaceGlyphAndCaption shares out evenly when it centres
 * image, spacing and caption as one block.
 */
#include "ui/controls/button_geometry.h"

#include <algorithm>

namespace zelvane {
namespace {

constexpr int kAutoSizeMargin = 12;

}  // namespace

QSize ButtonAutoSize(QSize caption, QSize imageSize, int spacing, TGlyphLayout layout) {
  const int tw = caption.width();
  const int th = caption.height();
  if (imageSize.isEmpty()) return {tw + kAutoSizeMargin, th + kAutoSizeMargin};
  const int iw = imageSize.width();
  const int ih = imageSize.height();
  switch (layout) {
    case TGlyphLayout::glyLeft:
    case TGlyphLayout::glyRight:
      return {tw + iw + spacing + kAutoSizeMargin, std::max(th, ih) + kAutoSizeMargin};
    case TGlyphLayout::glyTop:
    case TGlyphLayout::glyBottom:
      return {std::max(tw, iw) + kAutoSizeMargin, th + ih + spacing + kAutoSizeMargin};
  }
  // Reached only by a value outside the enumeration.
  return {tw + kAutoSizeMargin, th + kAutoSizeMargin};
}

TGlyphPlacement PlaceGlyphAndCaption(QSize button, QSize caption, QSize imageSize, int spacing,
                                     TGlyphLayout layout) {
  const int w = button.width();
  const int h = button.height();
  if (imageSize.isEmpty()) return {QRect(), QRect(QPoint(0, 0), button).adjusted(3, 3, -3, -3)};
  const int tw = caption.width();
  const int th = caption.height();
  const int iw = imageSize.width();
  const int ih = imageSize.height();
  const int s = spacing;
  QPoint image;
  QPoint text;
  switch (layout) {
    case TGlyphLayout::glyLeft:
      // With w = 100, tw = 40, iw = 16 and s = 4 the block is 60 wide: the image starts at 20, the
      // caption at 20 + 16 + 4 = 40.
      image = {(w - tw - iw - s) / 2, (h - ih) / 2};
      text = {image.x() + iw + s, (h - th) / 2};
      break;
    case TGlyphLayout::glyRight:
      // The same numbers mirrored: the caption starts at 20, the image at 40 + 20 + 4 = 64.
      image = {tw + (w - (tw + iw + s)) / 2 + s, (h - ih) / 2};
      text = {(w - tw - iw - s) / 2, (h - th) / 2};
      break;
    case TGlyphLayout::glyTop:
      image = {(w - iw) / 2, (h - th - ih - s) / 2};
      text = {(w - tw) / 2, image.y() + ih + s};
      break;
    case TGlyphLayout::glyBottom:
      image = {(w - iw) / 2, th + (h - (th + ih + s)) / 2 + s};
      text = {(w - tw) / 2, image.y() - th - s};
      break;
  }
  return {QRect(image, imageSize), QRect(text, caption)};
}

}  // namespace zelvane
