// ui/controls/themed_spin_button.h
// TzqTBXSpinButton: a themed up/down button pair that repeats while held.
//
// States: 0 normal, 1 over (pointer inside), 2 down (pressed). The half under
// the pointer when the left button goes down is the pressed half (the upper
// one counts up); while the button is held the pressed half follows the
// pointer.
// Timing: a press starts a 120 ms timer; each tick fires the pressed half's
// click (OnUpClick or OnDownClick). A release before the first tick fires one
// click then, so a quick click counts once and a held button every 120 ms.
// Painting is always themed; the theme draws the pair in the "normal",
// "over" or "down" state with the pressed half shown pushed.
// Threads: user-interface thread only.
#pragma once

#include <QTimer>
#include <QWidget>

#include "ui/controls/themed_states.h"

namespace zelvane {

class TzqTBXSpinButton : public QWidget {
  Q_OBJECT

 public:
  explicit TzqTBXSpinButton(QWidget* parent = nullptr);

  static constexpr int kRepeatInterval = 120;  // ms

  bool HotTracking() const { return m_hotTracking; }
  void SetHotTracking(bool hotTracking);

  int State() const { return m_state; }
  bool MouseInside() const { return m_mouseInside; }
  bool Pressed() const { return m_pressed; }
  int PressedHalf() const { return m_pressedHalf; }
  TThemeState PaintedState() const;

  QSize sizeHint() const override;

 signals:
  void OnUpClick();
  void OnDownClick();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Tick();
  void FireHalf(int half);
  void RepaintWhenTracking();

  QTimer m_repeatTimer;
  int m_state = 0;
  int m_pressedHalf = shNone;
  bool m_mouseInside = false;
  bool m_pressed = false;
  bool m_fired = false;
  bool m_hotTracking = true;
};

}  // namespace zelvane
