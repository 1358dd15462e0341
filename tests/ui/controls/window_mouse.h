// tests/ui/controls/window_mouse.h
// Mouse input through the control's window, as the window system delivers
// it: Qt itself works out which widget the pointer enters and leaves, which
// one a press grabs and where the focus goes, on the offscreen platform and
// on a real display alike (QTest's widget overloads send a move only by
// moving the real cursor, which the offscreen platform never reports as
// crossing widgets). Positions are in the control's own coordinates; the
// default is its centre.
#pragma once

#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace zelvane::test {

inline QPoint InWindow(const QWidget& control, QPoint at) {
  if (at.isNull()) at = control.rect().center();
  return control.mapTo(control.window(), at);
}

inline void MouseMoveTo(QWidget& control, QPoint at = {}) {
  QTest::mouseMove(control.window()->windowHandle(), InWindow(control, at));
}

inline void MousePressAt(QWidget& control, QPoint at = {}, Qt::MouseButton button = Qt::LeftButton) {
  MouseMoveTo(control, at);
  QTest::mousePress(control.window()->windowHandle(), button, {}, InWindow(control, at));
}

inline void MouseReleaseAt(QWidget& control, QPoint at = {}, Qt::MouseButton button = Qt::LeftButton) {
  QTest::mouseRelease(control.window()->windowHandle(), button, {}, InWindow(control, at));
}

inline void MouseClickAt(QWidget& control, QPoint at = {}) {
  MousePressAt(control, at);
  MouseReleaseAt(control, at);
}

}  // namespace zelvane::test
