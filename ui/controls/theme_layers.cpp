/*
 * Runs a numbered span of a theme's painters over one rectangle, later layers going over earlier
 * ones, and builds an edit's frame ring from the full run by clipping out the interior.
 */
#include "ui/controls/theme_layers.h"

#include <QPainter>
#include <QRegion>

#include "ui/controls/theme.h"

namespace zelvane {

void PaintThemeLayers(QPainter& painter, const TTheme& theme, const QRect& rect, const TThemeItem& item,
                      int firstLayer, int lastLayer) {
  // Both ends are inclusive: 2 to 4 paints the backgrounds without frame or button, and numbers
  // outside 1 to 5 paint nothing.
  for (int layer = firstLayer; layer <= lastLayer; ++layer) {
    switch (layer) {
      case 1: theme.PaintFrame(painter, rect, item); break;
      case 2: theme.PaintBackground(painter, rect, kToolbarViewType, theme.ViewColor(kToolbarViewType)); break;
      case 3: theme.PaintDock(painter, rect, Qt::Horizontal); break;
      case 4:
        if (theme.BoolMetric(kMetricPaintsDockBackground)) {
          theme.PaintBackground(painter, rect, kToolbarViewType, theme.ViewColor(kToolbarViewType));
        } else {
          theme.PaintDock(painter, rect, Qt::Horizontal);
        }
        break;
      case 5: theme.PaintButton(painter, rect, item); break;
      default: break;
    }
  }
}

void PaintEditRing(QPainter& painter, const TTheme& theme, const QRect& rect, const QRect& interior,
                   const TThemeItem& item, const QColor& controlColor) {
  painter.save();
  // IntersectClip keeps the caller's clip in force. The fill below needs this clip too, or it
  // would cover the interior.
  painter.setClipRegion(QRegion(rect).subtracted(QRegion(interior)), Qt::IntersectClip);
  PaintThemeLayers(painter, theme, rect, item);
  painter.fillRect(rect.adjusted(1, 1, -1, -1), controlColor);
  painter.restore();
}

}  // namespace zelvane
