// ui/controls/color_swatch.cpp
#include "ui/controls/color_swatch.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace zelvane {

QColor ToQColor(TColor color) { return QColor(RedOf(color), GreenOf(color), BlueOf(color)); }
TColor FromQColor(const QColor& color) { return MakeColor(color.red(), color.green(), color.blue()); }

TColorSwatch::TColorSwatch(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setFocusPolicy(Qt::StrongFocus);  // reachable by keyboard: Space opens the dialog
  setCursor(Qt::PointingHandCursor);
}

void TColorSwatch::SetColor(TColor color) {
  m_color = color & 0xFFFFFF;
  update();
}

QSize TColorSwatch::sizeHint() const {
  // Follows the font: a text height of 16 gives 72 x 24.
  const int height = fontMetrics().height() + 8;
  return {height * 3, height};
}

void TColorSwatch::paintEvent(QPaintEvent* event) {
  {
    // The inner scope ends this painter before QFrame::paintEvent opens its own, since a widget
    // takes one active painter at a time. The fill stops a pixel inside the contents, leaving the
    // dotted focus line its own ring.
    QPainter painter(this);
    painter.fillRect(contentsRect().adjusted(1, 1, -1, -1), ToQColor(m_color));
    if (hasFocus()) {
      painter.setPen(QPen(palette().highlight().color(), 1, Qt::DotLine));
      painter.drawRect(contentsRect().adjusted(0, 0, -1, -1));
    }
  }
  QFrame::paintEvent(event);
}

void TColorSwatch::mouseReleaseEvent(QMouseEvent* event) {
  // A release after dragging off the swatch does not count. OnRelease is tested first because
  // calling an empty std::function throws.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnRelease) OnRelease();
}

void TColorSwatch::keyPressEvent(QKeyEvent* event) {
  // Without a handler the key goes on to QFrame, and from there it can reach the parent.
  if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && OnRelease) {
    OnRelease();
    return;
  }
  QFrame::keyPressEvent(event);
}

}  // namespace zelvane
