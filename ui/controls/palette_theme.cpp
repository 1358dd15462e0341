/*
 * Draws toolbar items, docks, edit buttons and edit frames from one palette, which the constructor
 * takes over and the painting methods only read. An item's state picks both a frame colour and a
 * face gradient; the face goes one pixel inside the rectangle and the ring on its outermost
 * pixels. An edit frame hands its button to the edit button painter, which reuses the ordinary
 * button look with a changed copy of the item's state. The function at the end fills three
 * palettes and wraps each in a theme object.
 */
#include "ui/controls/palette_theme.h"

#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <utility>

namespace zelvane {
namespace {

struct TGradient {
  QColor top, bottom;
};

void FillGradient(QPainter& painter, const QRect& rect, const TGradient& colors) {
  if (rect.isEmpty()) return;
  // Equal ends, as in the dock of "Default", are filled flat without building a gradient.
  if (colors.top == colors.bottom) {
    painter.fillRect(rect, colors.top);
    return;
  }
  QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
  gradient.setColorAt(0, colors.top);
  gradient.setColorAt(1, colors.bottom);
  painter.fillRect(rect, gradient);
}

// Alpha 110 of 255 lets about 57 % of what is already painted show through, so the result depends
// on the background.
QColor Faint(QColor color) {
  color.setAlpha(110);
  return color;
}

}  // namespace

TPaletteTheme::TPaletteTheme(TThemePalette palette) : m_palette(std::move(palette)) {}

// The first matching state wins: disabled hides the rest, pushed beats hot, and a selected item
// gets the hot colour even when Hot() is false.
QColor TPaletteTheme::FrameColor(const TThemeItem& item) const {
  if (!item.enabled) return m_palette.frameDisabled;
  if (item.pushed) return m_palette.frameDown;
  if (item.Hot() || item.selected) return m_palette.frameHot;
  return m_palette.frameNormal;
}

void TPaletteTheme::PaintRing(QPainter& painter, const QRect& rect, const QColor& color) const {
  if (rect.width() < 1 || rect.height() < 1) return;
  // Rounded corners leave the corner pixels out, which reads as a soft bend
  // and stays crisp at every scale.
  const int corner = m_palette.roundedCorners && rect.width() > 2 && rect.height() > 2 ? 1 : 0;
  // The vertical strips start one pixel lower and are two shorter, so from a height of 2 on no
  // pixel is painted twice. A 20 x 10 ring with corner 1 has horizontal strips 18 wide and
  // vertical ones 8 high.
  painter.fillRect(QRect(rect.left() + corner, rect.top(), rect.width() - 2 * corner, 1), color);
  painter.fillRect(QRect(rect.left() + corner, rect.bottom(), rect.width() - 2 * corner, 1), color);
  painter.fillRect(QRect(rect.left(), rect.top() + 1, 1, rect.height() - 2), color);
  painter.fillRect(QRect(rect.right(), rect.top() + 1, 1, rect.height() - 2), color);
}

// Pushed is tested before selected and therefore hides it; the combined selected and hot case must
// come before either alone, or its colours would never be reached.
void TPaletteTheme::PaintFace(QPainter& painter, const QRect& rect, const TThemeItem& item) const {
  TGradient face;
  if (item.pushed) {
    face = {m_palette.downTop, m_palette.downBottom};
  } else if (item.selected && item.Hot()) {
    face = {m_palette.checkedHotTop, m_palette.checkedHotBottom};
  } else if (item.selected) {
    face = {m_palette.checkedTop, m_palette.checkedBottom};
  } else if (item.Hot()) {
    face = {m_palette.hotTop, m_palette.hotBottom};
  } else {
    return;
  }
  // Comes after the choice above because it overrides it: a disabled item that is pushed or hot
  // but not selected loses its face, and a selected one gets the faint checked colours whichever
  // face was picked.
  if (!item.enabled) {
    if (!item.selected) return;
    face = {Faint(m_palette.checkedTop), Faint(m_palette.checkedBottom)};
  }
  // One pixel on each side stays free for the ring. A rectangle up to 2 pixels wide or high leaves
  // nothing inside, and FillGradient skips it.
  FillGradient(painter, rect.adjusted(1, 1, -1, -1), face);
}

void TPaletteTheme::PaintFrame(QPainter& painter, const QRect& rect, const TThemeItem& item) const {
  PaintRing(painter, rect, FrameColor(item));
}

void TPaletteTheme::PaintButton(QPainter& painter, const QRect& rect, const TThemeItem& item) const {
  PaintFace(painter, rect, item);
  PaintRing(painter, rect, FrameColor(item));
}

void TPaletteTheme::PaintBackground(QPainter& painter, const QRect& rect, int viewType, const QColor& color) const {
  // When the palette paints dock backgrounds, a toolbar takes the dock gradient and the passed
  // colour is ignored; in the other cases a valid colour wins over the view colour.
  if (viewType == kToolbarViewType && m_palette.paintsDockBackground) {
    FillGradient(painter, rect, {m_palette.dockTop, m_palette.dockBottom});
    return;
  }
  painter.fillRect(rect, color.isValid() ? color : ViewColor(viewType));
}

void TPaletteTheme::PaintDock(QPainter& painter, const QRect& rect, Qt::Orientation orientation) const {
  if (rect.isEmpty()) return;
  if (orientation == Qt::Horizontal) {
    FillGradient(painter, rect, {m_palette.dockTop, m_palette.dockBottom});
    return;
  }
  // A vertical dock runs its gradient from left to right, which FillGradient cannot do as it runs
  // from top to bottom.
  QLinearGradient gradient(rect.topLeft(), rect.topRight());
  gradient.setColorAt(0, m_palette.dockTop);
  gradient.setColorAt(1, m_palette.dockBottom);
  painter.fillRect(rect, gradient);
}

void TPaletteTheme::PaintImage(QPainter& painter, const QRect& rect, const TThemeItem& item,
                               const QIcon& icon) const {
  icon.paint(&painter, rect, Qt::AlignCenter, item.enabled ? QIcon::Normal : QIcon::Disabled);
}

void TPaletteTheme::PaintArrow(QPainter& painter, const QRect& rect, bool up, bool enabled) const {
  // A 14 x 16 area gives size min(8.4, 16) = 8.4, half 4.2 and depth 2.6: the base lies 1.3 to one
  // side of the centre, the tip 2.6 to the other. The floor of 3 keeps a tiny button's arrow
  // visible.
  const double size = std::max(3.0, std::min(rect.width() * 0.6, rect.height() * 1.0));
  const double half = size / 2;
  const QPointF centre = QRectF(rect).center();
  const double depth = half / 2 + 0.5;
  QPolygonF arrow;
  if (up) {
    arrow << QPointF(centre.x() - half, centre.y() + depth / 2) << QPointF(centre.x() + half, centre.y() + depth / 2)
          << QPointF(centre.x(), centre.y() - depth);
  } else {
    arrow << QPointF(centre.x() - half, centre.y() - depth / 2) << QPointF(centre.x() + half, centre.y() - depth / 2)
          << QPointF(centre.x(), centre.y() + depth);
  }
  // Saved and restored so that antialiasing, pen and brush do not carry over to the parts painted
  // next.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  painter.setBrush(enabled ? m_palette.text : m_palette.textDisabled);
  painter.drawPolygon(arrow);
  painter.restore();
}

void TPaletteTheme::PaintEditButton(QPainter& painter, const QRect& rect, const TThemeItem& item,
                                    const TEditButtonDescription& button) const {
  if (rect.isEmpty()) return;
  // Paints one part from a copy of the item: pushed and hover come from the part, selected is
  // dropped, enabled stays. An idle part is filled with the toolbar colour first, because
  // PaintFace draws nothing for it.
  auto half = [&](const QRect& area, bool pressed, bool hot) {
    TThemeItem look = item;
    look.pushed = pressed;
    look.hoverKind = pressed || hot ? THoverKind::Mouse : THoverKind::None;
    look.selected = false;
    if (!pressed && !hot) painter.fillRect(area.adjusted(1, 1, -1, -1), m_palette.toolbar);
    PaintButton(painter, area, look);
  };
  if (button.type == TEditButtonType::Spin) {
    // A state on either half makes both look hot; the pressed half alone gets the pushed look.
    const bool hot = button.partState != kEditButtonNone;
    // The odd pixel goes to the lower half: a height of 17 splits into 8 and 9, without a gap.
    const QRect upper(rect.left(), rect.top(), rect.width(), rect.height() / 2);
    const QRect lower(rect.left(), upper.bottom() + 1, rect.width(), rect.bottom() - upper.bottom());
    half(upper, button.partState == kEditButtonUpPressed, hot);
    half(lower, button.partState == kEditButtonDownPressed, hot);
    PaintArrow(painter, upper.adjusted(2, 2, -2, -1), true, item.enabled);
    PaintArrow(painter, lower.adjusted(2, 1, -2, -2), false, item.enabled);
    return;
  }
  const bool pressed = button.partState == kEditButtonPressed;
  const bool hot = button.partState == kEditButtonHot;
  if (pressed || hot) {
    half(rect, pressed, hot);
  } else {
    // A quiet button: the face of the view and a line parting it from the text.
    painter.fillRect(rect, m_palette.toolbar);
    painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()),
                     item.enabled ? m_palette.frameNormal : m_palette.frameDisabled);
  }
  PaintArrow(painter, rect.adjusted(3, 3, -3, -3), false, item.enabled);
}

void TPaletteTheme::PaintEditFrame(QPainter& painter, const QRect& rect, const TThemeItem& item,
                                   const TEditDescription& edit) const {
  PaintRing(painter, rect, FrameColor(item));
  const QRect inner = rect.adjusted(1, 1, -1, -1);
  // Any buttonCount above zero paints one drop-down button; without one, the ring is all.
  if (edit.buttonCount <= 0 || edit.rightButtonWidth <= 0 || inner.isEmpty()) return;
  const int width = std::min(edit.rightButtonWidth, inner.width());
  // QRect::right() is the last pixel inside, hence the + 1: an inner area ending at 98 and a width
  // of 16 give a button from 83 to 98.
  const QRect button(inner.right() - width + 1, inner.top(), width, inner.height());
  PaintEditButton(painter, button, item, {TEditButtonType::DropDown, width, edit.buttonState});
}

QColor TPaletteTheme::ViewColor(int /*viewType*/) const { return m_palette.toolbar; }

QColor TPaletteTheme::ItemTextColor(const TThemeItem& item) const {
  return item.enabled ? m_palette.text : m_palette.textDisabled;
}

// Must agree with the test in PaintBackground; any other metric answers false.
bool TPaletteTheme::BoolMetric(int index) const {
  return index == kMetricPaintsDockBackground && m_palette.paintsDockBackground;
}

std::vector<std::unique_ptr<TTheme>> BuiltInThemes() {
  // Leaves paintsDockBackground and roundedCorners at false: square corners and toolbars in a
  // plain colour.
  TThemePalette classic;
  classic.name = QStringLiteral("Default");
  classic.dockTop = classic.dockBottom = QColor(0xEC, 0xEB, 0xE6);
  classic.toolbar = QColor(0xF1, 0xF0, 0xEB);
  classic.frameNormal = QColor(0xA7, 0xA6, 0xAA);
  classic.frameHot = QColor(0x31, 0x6A, 0xC5);
  classic.frameDown = QColor(0x24, 0x50, 0x9A);
  classic.frameDisabled = QColor(0xC9, 0xC8, 0xC4);
  classic.hotTop = classic.hotBottom = QColor(0xC1, 0xD2, 0xEE);
  classic.downTop = classic.downBottom = QColor(0x98, 0xB5, 0xE2);
  classic.checkedTop = classic.checkedBottom = QColor(0xE1, 0xE6, 0xF0);
  classic.checkedHotTop = classic.checkedHotBottom = QColor(0xB6, 0xC9, 0xEA);
  classic.text = QColor(0x00, 0x00, 0x00);
  classic.textDisabled = QColor(0x9D, 0x9D, 0xA1);

  TThemePalette vista;
  vista.name = QStringLiteral("Vista");
  vista.dockTop = QColor(0xFA, 0xFC, 0xFE);
  vista.dockBottom = QColor(0xDC, 0xE7, 0xF5);
  vista.toolbar = QColor(0xEE, 0xF3, 0xFA);
  vista.frameNormal = QColor(0xA0, 0xAE, 0xC2);
  vista.frameHot = QColor(0x3C, 0x7F, 0xB1);
  vista.frameDown = QColor(0x2C, 0x62, 0x8B);
  vista.frameDisabled = QColor(0xD0, 0xD7, 0xE0);
  vista.hotTop = QColor(0xF4, 0xFA, 0xFE);
  vista.hotBottom = QColor(0xC4, 0xE4, 0xFA);
  vista.downTop = QColor(0xD2, 0xEA, 0xF9);
  vista.downBottom = QColor(0x86, 0xC5, 0xEC);
  vista.checkedTop = QColor(0xE8, 0xF3, 0xFB);
  vista.checkedBottom = QColor(0xC6, 0xE1, 0xF4);
  vista.checkedHotTop = QColor(0xDA, 0xEE, 0xFB);
  vista.checkedHotBottom = QColor(0xA6, 0xD4, 0xF3);
  vista.text = QColor(0x1E, 0x1E, 0x1E);
  vista.textDisabled = QColor(0x8D, 0x96, 0xA3);
  vista.paintsDockBackground = true;
  vista.roundedCorners = true;

  // Rounded corners without dock painting: toolbars get the view colour, which here equals the
  // dock colour.
  TThemePalette xito;
  xito.name = QStringLiteral("Xito");
  xito.dockTop = xito.dockBottom = QColor(0xE0, 0xE0, 0xE0);
  xito.toolbar = QColor(0xE0, 0xE0, 0xE0);
  xito.frameNormal = QColor(0x9C, 0x9C, 0x9C);
  xito.frameHot = QColor(0x6E, 0x6E, 0x6E);
  xito.frameDown = QColor(0x48, 0x48, 0x48);
  xito.frameDisabled = QColor(0xC4, 0xC4, 0xC4);
  xito.hotTop = QColor(0xFF, 0xFF, 0xFF);
  xito.hotBottom = QColor(0xEA, 0xEA, 0xEA);
  xito.downTop = QColor(0xB4, 0xB4, 0xB4);
  xito.downBottom = QColor(0xCE, 0xCE, 0xCE);
  xito.checkedTop = QColor(0xF6, 0xF6, 0xF6);
  xito.checkedBottom = QColor(0xD6, 0xD6, 0xD6);
  xito.checkedHotTop = QColor(0xFF, 0xFF, 0xFF);
  xito.checkedHotBottom = QColor(0xC8, 0xC8, 0xC8);
  xito.text = QColor(0x10, 0x10, 0x10);
  xito.textDisabled = QColor(0x98, 0x98, 0x98);
  xito.roundedCorners = true;

  std::vector<std::unique_ptr<TTheme>> themes;
  // Runs over pointers because a braced list of the palettes themselves would hold const copies,
  // which cannot be moved from. Each palette is left moved-from after its turn.
  for (TThemePalette* palette : {&classic, &vista, &xito}) {
    themes.push_back(std::make_unique<TPaletteTheme>(std::move(*palette)));
  }
  return themes;
}

}  // namespace zelvane
