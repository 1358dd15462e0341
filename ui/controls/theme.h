// ui/controls/theme.h
// TTheme: one visual theme of the themed controls, seen as the painting
// services the controls call. A control never draws its look itself: it names
// a state (theme_item.h), asks the current theme (theme_registry.h) to paint
// the layers of that state, and draws its own text and images on top.
//
// Contract
//  * Painters draw into the painter's current clip only and leave its pen,
//    brush, clip and render hints as they found them.
//  * Rectangles are in the painter's logical coordinates; a painter on a
//    surface of device-pixel ratio 2 gets crisp lines of two device pixels.
//  * A theme is immutable once registered; the painters may run for several
//    controls in turn.
// Threads: user-interface thread only (QPainter on widgets).
#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <Qt>

#include "ui/controls/theme_item.h"

class QIcon;
class QPainter;

namespace zelvane {

// The theme's boolean metric telling whether it paints dock backgrounds with
// its background painter (true) or its dock painter (false).
inline constexpr int kMetricPaintsDockBackground = 5;

// The button at the side of an edit: a drop-down arrow or an up/down pair.
enum class TEditButtonType { DropDown = 1, Spin = 2 };

// Part states of an edit button: the drop-down button uses none, hot and
// pressed; the spin pair none, hot, up-pressed and down-pressed.
inline constexpr int kEditButtonNone = 0;
inline constexpr int kEditButtonHot = 2;
inline constexpr int kEditButtonPressed = 4;
inline constexpr int kEditButtonUpPressed = 4;
inline constexpr int kEditButtonDownPressed = 8;

struct TEditButtonDescription {
  TEditButtonType type = TEditButtonType::DropDown;
  int width = 0;
  int partState = kEditButtonNone;
};

// An edit frame with buttons at its right side (the combo box's).
struct TEditDescription {
  int rightButtonWidth = 0;
  int buttonCount = 1;
  int buttonState = kEditButtonNone;
};

class TTheme {
 public:
  virtual ~TTheme() = default;

  virtual QString Name() const = 0;

  // The one-pixel frame of an item.
  virtual void PaintFrame(QPainter& painter, const QRect& rect, const TThemeItem& item) const = 0;
  // The face of a toolbar button in the item's state.
  virtual void PaintButton(QPainter& painter, const QRect& rect, const TThemeItem& item) const = 0;
  // The background of a view type, in the given colour or the theme's own.
  virtual void PaintBackground(QPainter& painter, const QRect& rect, int viewType, const QColor& color) const = 0;
  virtual void PaintDock(QPainter& painter, const QRect& rect, Qt::Orientation orientation) const = 0;
  // An item's image, centred in rect; greyed when the item is disabled.
  virtual void PaintImage(QPainter& painter, const QRect& rect, const TThemeItem& item, const QIcon& icon) const = 0;
  virtual void PaintEditButton(QPainter& painter, const QRect& rect, const TThemeItem& item,
                               const TEditButtonDescription& button) const = 0;
  // An edit's frame with its right-hand buttons.
  virtual void PaintEditFrame(QPainter& painter, const QRect& rect, const TThemeItem& item,
                              const TEditDescription& edit) const = 0;

  virtual QColor ViewColor(int viewType) const = 0;
  virtual QColor ItemTextColor(const TThemeItem& item) const = 0;
  // False for an index the theme does not know.
  virtual bool BoolMetric(int index) const = 0;
};

}  // namespace zelvane
