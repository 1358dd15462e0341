/*
 * Adds the themed ring to a rich-text memo. Mouse and focus handlers tell the shared frame first
 * and then let QTextEdit do its normal work. The frame style reserves the room the ring is painted
 * in, so it has to change together with Themed.
 */
#include "ui/controls/themed_rich_edit.h"

#include <QEvent>
#include <QPainter>

namespace zelvane {
namespace {

// The ring the theme paints: the viewport starts inside it.
constexpr int kThemedFrameWidth = 2;

}  // namespace

TzqTBXJvRichEdit::TzqTBXJvRichEdit(QWidget* parent) : QTextEdit(parent), m_frame(*this) { ApplyFrameStyle(); }

void TzqTBXJvRichEdit::SetThemed(bool themed) {
  m_frame.SetThemed(themed);
  // Must follow the frame's own SetThemed, because the style is chosen from the value stored
  // there.
  ApplyFrameStyle();
  update();
}

void TzqTBXJvRichEdit::ApplyFrameStyle() {
  if (m_frame.Themed()) {
    // The box's line width pushes the viewport in by two pixels, so the text does not cover the
    // ring.
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(kThemedFrameWidth);
  } else {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setLineWidth(1);
  }
}

QColor TzqTBXJvRichEdit::Color() const { return palette().color(QPalette::Base); }

void TzqTBXJvRichEdit::SetColor(const QColor& color) {
  QPalette colors = palette();
  colors.setColor(QPalette::Base, color);
  setPalette(colors);
}

bool TzqTBXJvRichEdit::event(QEvent* event) {
  const bool handled = QTextEdit::event(event);
  // The scroll area paints its own frame here (the viewport paints the text).
  if (event->type() == QEvent::Paint) {
    // Opened after the base class has painted, so the ring lies over the standard frame. A memo of
    // 200 by 100 has an interior of 196 by 96 starting at 2, 2. With Themed off, Paint returns
    // without drawing.
    QPainter painter(this);
    m_frame.Paint(painter, rect().adjusted(kThemedFrameWidth, kThemedFrameWidth, -kThemedFrameWidth, -kThemedFrameWidth),
                  Color());
  }
  return handled;
}

void TzqTBXJvRichEdit::enterEvent(QEnterEvent* event) {
  m_frame.MouseEnter();
  QTextEdit::enterEvent(event);
}

void TzqTBXJvRichEdit::leaveEvent(QEvent* event) {
  m_frame.MouseLeave();
  QTextEdit::leaveEvent(event);
}

void TzqTBXJvRichEdit::mousePressEvent(QMouseEvent* event) {
  m_frame.MouseDown();
  QTextEdit::mousePressEvent(event);
}

void TzqTBXJvRichEdit::mouseReleaseEvent(QMouseEvent* event) {
  m_frame.MouseUp();
  QTextEdit::mouseReleaseEvent(event);
}

void TzqTBXJvRichEdit::focusInEvent(QFocusEvent* event) {
  m_frame.FocusIn();
  QTextEdit::focusInEvent(event);
}

void TzqTBXJvRichEdit::focusOutEvent(QFocusEvent* event) {
  m_frame.FocusOut();
  QTextEdit::focusOutEvent(event);
}

void TzqTBXJvRichEdit::resizeEvent(QResizeEvent* event) {
  QTextEdit::resizeEvent(event);
  // A scroll area receives this event for its viewport; the ring belongs to the outer widget, so
  // that one is asked to repaint.
  update();
}

void TzqTBXJvRichEdit::changeEvent(QEvent* event) {
  QTextEdit::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) update();
}

}  // namespace zelvane
