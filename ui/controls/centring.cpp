/*
 * Moves a window by centring a rectangle of its size on some area and then shifting it into a
 * screen's available area. CenterOn does this for the public functions, which differ in the area
 * they pass: the screen, the main window's frame or the window's own earlier rectangle. Without
 * any screen no window is moved.
 */
#include "ui/controls/centring.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "ui/controls/application.h"

namespace zelvane {
namespace {

void CenterOn(QWidget& window, const QRect& area, const QRect& screenArea) {
  QRect frame(QPoint(0, 0), window.size());
  frame.moveCenter(area.center());
  // Keep the title bar reachable: never above or left of the screen.
  if (frame.width() <= screenArea.width()) {
    // The width test above keeps the lower bound at or below the upper one, as std::clamp
    // requires. For a screen from 0 to 1919 a frame 400 wide starts at 1520 at most.
    frame.moveLeft(std::clamp(frame.left(), screenArea.left(), screenArea.right() - frame.width() + 1));
  }
  if (frame.height() <= screenArea.height()) {
    frame.moveTop(std::clamp(frame.top(), screenArea.top(), screenArea.bottom() - frame.height() + 1));
  }
  window.move(frame.topLeft());
}

}  // namespace

QScreen* ProgramScreen() {
  if (QWidget* main = MainWindow(); main != nullptr && main->screen() != nullptr) return main->screen();
  return QGuiApplication::primaryScreen();
}

void CenterOnScreen(QWidget& window) {
  const QScreen* screen = ProgramScreen();
  if (screen == nullptr) return;
  CenterOn(window, screen->availableGeometry(), screen->availableGeometry());
}

void ResizeAroundCentre(QWidget& window, const QSize& size) {
  const QRect before = window.geometry();
  window.resize(size);
  const QScreen* screen = window.screen() != nullptr ? window.screen() : ProgramScreen();
  if (screen == nullptr) return;
  CenterOn(window, before, screen->availableGeometry());
}

void CenterOnMainWindow(QWidget& window) {
  const QWidget* main = MainWindow();
  const QScreen* screen = ProgramScreen();
  if (main == nullptr || !main->isVisible() || screen == nullptr) {
    CenterOnScreen(window);
    return;
  }
  CenterOn(window, main->frameGeometry(), screen->availableGeometry());
}

}  // namespace zelvane
