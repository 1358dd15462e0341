// tests/ui/controls/posted_input.h
// Input as the window system delivers it: queued, and seen only when the
// application processes its messages (unlike QTest's clicks, which arrive at
// once). Shows that code working on the user-interface thread lets a click
// through.
#pragma once

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace zelvane::test {

inline void PostClick(QWidget& widget) {
  const QPointF at = QRectF(widget.rect()).center();
  const QPointF global = widget.mapToGlobal(at);
  QCoreApplication::postEvent(&widget, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                       Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(&widget, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                       Qt::NoButton, Qt::NoModifier));
}

}  // namespace zelvane::test
