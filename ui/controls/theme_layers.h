// ui/controls/theme_layers.h
// The layers a themed control paints over a rectangle, in this order:
//  (1) the frame painter with the item;
//  (2) the background painter for the toolbar view in that view's colour;
//  (3) the dock painter for a horizontal dock;
//  (4) the background painter again when the theme paints dock backgrounds
//      (boolean metric 5), else the dock painter again;
//  (5) the button painter with the item.
// A control paints a run of them (first..last) and relies on its clip to keep
// the layers to the part it means (a frame ring, the inside of a button).
#pragma once

#include <QColor>
#include <QRect>

#include "ui/controls/theme_item.h"

class QPainter;

namespace zelvane {

class TTheme;

inline constexpr int kFrameLayer = 1;
inline constexpr int kButtonLayer = 5;

void PaintThemeLayers(QPainter& painter, const TTheme& theme, const QRect& rect, const TThemeItem& item,
                      int firstLayer = kFrameLayer, int lastLayer = kButtonLayer);

// The frame ring of an edit: the five layers over rect, clipped to the part of
// rect outside interior, then rect less one pixel filled with the control's
// colour, which paints the ring's inner line in it.
void PaintEditRing(QPainter& painter, const TTheme& theme, const QRect& rect, const QRect& interior,
                   const TThemeItem& item, const QColor& controlColor);

}  // namespace zelvane
