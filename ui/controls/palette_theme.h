// ui/controls/palette_theme.h
// TPaletteTheme: a theme drawn from a table of colours. The built-in themes
// ("Default", "Vista", "Xito") are three palettes of this one painter, so
// each look differs only in its colours, its corner rounding and whether it
// paints dock backgrounds with its background painter.
//
// The look: a dock is a gradient between two colours; a toolbar item in the
// "normal" state is only a one-pixel frame; a hot, pushed or checked item is
// a gradient face inside a frame of its state's colour; a disabled item is
// its frame in the disabled colour (a checked one keeps a faint face).
#pragma once

#include <QColor>
#include <memory>
#include <vector>

#include "ui/controls/theme.h"

namespace zelvane {

struct TThemePalette {
  QString name;
  QColor dockTop, dockBottom;  // a horizontal dock, top to bottom
  QColor toolbar;              // the view colour of toolbars and their faces
  QColor frameNormal, frameHot, frameDown, frameDisabled;
  QColor hotTop, hotBottom;
  QColor downTop, downBottom;
  QColor checkedTop, checkedBottom;
  QColor checkedHotTop, checkedHotBottom;
  QColor text, textDisabled;
  bool paintsDockBackground = false;
  bool roundedCorners = false;  // faces and frames leave their corner pixels out
};

class TPaletteTheme final : public TTheme {
 public:
  explicit TPaletteTheme(TThemePalette palette);

  QString Name() const override { return m_palette.name; }
  void PaintFrame(QPainter& painter, const QRect& rect, const TThemeItem& item) const override;
  void PaintButton(QPainter& painter, const QRect& rect, const TThemeItem& item) const override;
  void PaintBackground(QPainter& painter, const QRect& rect, int viewType, const QColor& color) const override;
  void PaintDock(QPainter& painter, const QRect& rect, Qt::Orientation orientation) const override;
  void PaintImage(QPainter& painter, const QRect& rect, const TThemeItem& item, const QIcon& icon) const override;
  void PaintEditButton(QPainter& painter, const QRect& rect, const TThemeItem& item,
                       const TEditButtonDescription& button) const override;
  void PaintEditFrame(QPainter& painter, const QRect& rect, const TThemeItem& item,
                      const TEditDescription& edit) const override;
  QColor ViewColor(int viewType) const override;
  QColor ItemTextColor(const TThemeItem& item) const override;
  bool BoolMetric(int index) const override;

 private:
  QColor FrameColor(const TThemeItem& item) const;
  // The face of an item in its state, or nothing for a plain normal one.
  void PaintFace(QPainter& painter, const QRect& rect, const TThemeItem& item) const;
  void PaintRing(QPainter& painter, const QRect& rect, const QColor& color) const;
  void PaintArrow(QPainter& painter, const QRect& rect, bool up, bool enabled) const;

  TThemePalette m_palette;
};

// The themes the program ships, in no particular order.
std::vector<std::unique_ptr<TTheme>> BuiltInThemes();

}  // namespace zelvane
