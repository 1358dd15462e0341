// ui/controls/themed_edit_frame.h
// TThemedEditFrame: the themed frame the single-line edit and the rich edit
// share: it follows the mouse and the focus (themed_states.h) and paints the
// frame ring with the current theme, inside a control that owns it.
//
// The control forwards its enter, leave, press, release and focus events and
// calls Paint after its standard painting. Changes of Themed and HotTracking,
// frame-state changes and theme changes repaint the control.
// Ownership: a member of the control it draws; it must not outlive it.
#pragma once

#include <QColor>
#include <QRect>

#include "ui/controls/themed_states.h"

class QPainter;
class QWidget;

namespace zelvane {

class TThemedEditFrame {
 public:
  explicit TThemedEditFrame(QWidget& control);

  bool Themed() const { return m_themed; }
  bool HotTracking() const { return m_hotTracking; }
  // Both return whether the value changed.
  bool SetThemed(bool themed);
  bool SetHotTracking(bool hotTracking);

  int FrameState() const { return m_tracker.FrameState(); }
  bool MouseInside() const { return m_tracker.MouseInside(); }
  // The state name the frame is painted in now.
  TThemeState State() const;

  void MouseEnter();
  void MouseLeave();
  void MouseDown();
  void MouseUp();
  void FocusIn();
  void FocusOut();

  // The ring between the control's edge and interior, when Themed.
  void Paint(QPainter& painter, const QRect& interior, const QColor& controlColor) const;

 private:
  void Redraw(bool redraw);

  QWidget& m_control;
  TEditFrameTracker m_tracker;
  bool m_themed = true;
  bool m_hotTracking = true;
};

}  // namespace zelvane
