/*
 * Forwards mouse and focus events to a state tracker and repaints the owning control when the
 * tracker asks for it. Painting works out the state name from the tracker and the control's
 * current focus and enabled flags, then has the theme draw the ring. The control has to forward
 * its events here and call Paint after its own drawing, or the ring is covered.
 */
#include "ui/controls/themed_edit_frame.h"

#include <QPainter>
#include <QWidget>

#include "ui/controls/theme_layers.h"
#include "ui/controls/theme_registry.h"

namespace zelvane {

TThemedEditFrame::TThemedEditFrame(QWidget& control) : m_control(control) {
  // The control is the context object because the frame is no QObject itself: Qt drops the
  // connection when the control is destroyed.
  QObject::connect(&TThemeRegistry::Instance(), &TThemeRegistry::ThemeChanged, &m_control,
                   [this] { m_control.update(); });
}

bool TThemedEditFrame::SetThemed(bool themed) {
  if (themed == m_themed) return false;
  m_themed = themed;
  m_control.update();
  return true;
}

bool TThemedEditFrame::SetHotTracking(bool hotTracking) {
  if (hotTracking == m_hotTracking) return false;
  m_hotTracking = hotTracking;
  m_control.update();
  return true;
}

TThemeState TThemedEditFrame::State() const {
  return EditStateName(m_tracker.FrameState(), m_hotTracking, m_control.hasFocus(), m_control.isEnabled());
}

void TThemedEditFrame::Redraw(bool redraw) {
  if (redraw) m_control.update();
}

void TThemedEditFrame::MouseEnter() { Redraw(m_tracker.MouseEnter(m_control.hasFocus(), m_hotTracking)); }
void TThemedEditFrame::MouseLeave() { Redraw(m_tracker.MouseLeave(m_control.hasFocus(), m_hotTracking)); }
void TThemedEditFrame::MouseDown() { Redraw(m_tracker.MouseDown()); }
void TThemedEditFrame::MouseUp() { Redraw(m_tracker.MouseUp(m_control.hasFocus())); }
void TThemedEditFrame::FocusIn() { Redraw(m_tracker.FocusIn()); }
void TThemedEditFrame::FocusOut() { Redraw(m_tracker.FocusOut()); }

void TThemedEditFrame::Paint(QPainter& painter, const QRect& interior, const QColor& controlColor) const {
  if (!m_themed) return;
  // The enabled flag goes in twice, once to choose the state name and once to build the theme
  // item.
  PaintEditRing(painter, CurrentTheme(), m_control.rect(), interior, ItemForState(State(), m_control.isEnabled()),
                controlColor);
}

}  // namespace zelvane
