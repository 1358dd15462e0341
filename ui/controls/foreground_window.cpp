/*
 * Restores, shows, raises and activates a window in that order, then reports its state as Qt sees
 * it.
 */
#include "ui/controls/foreground_window.h"

#include <QWidget>

namespace zelvane {

bool ForceForegroundWindow(QWidget& window) {
  if (window.isMinimized())
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  window.show();
  window.raise();
  window.activateWindow();
  return window.isVisible() && !window.isMinimized();
}

}  // namespace zelvane
