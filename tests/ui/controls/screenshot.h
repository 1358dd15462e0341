// tests/ui/controls/screenshot.h
// What a person sees of a window on a real display (the Xvfb runs): the
// window's pixels as the display server holds them, saved as PNG for review
// in ZELVANE_SCREENSHOT_DIR (CTest: <build>/screenshots), with "@2x" in the
// name at a device-pixel ratio of 2; and a count of the dark "ink" pixels of
// a control there, to tell drawn text from an empty or covered area.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <cmath>

namespace zelvane::test {

// Waits until the window is on the screen and painted, then grabs it.
inline QImage GrabFromScreen(QWidget& window) {
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTest::qWait(150);
  const QRect frame = window.frameGeometry();
  const QRect screen = window.screen()->geometry();
  const QPixmap shot = window.screen()->grabWindow(0, frame.x() - screen.x(), frame.y() - screen.y(), frame.width(),
                                                   frame.height());
  EXPECT_FALSE(shot.isNull());
  return shot.toImage().convertToFormat(QImage::Format_RGB32);
}

inline QString SaveScreenshot(const QImage& image, const QString& name) {
  QString folder = qEnvironmentVariable("ZELVANE_SCREENSHOT_DIR");
  if (folder.isEmpty()) folder = QDir::current().filePath(QStringLiteral("screenshots"));
  QDir().mkpath(folder);
  const QString suffix = image.devicePixelRatio() > 1.5 ? QStringLiteral("@2x") : QString();
  const QString path = QDir(folder).filePath(name + suffix + QStringLiteral(".png"));
  EXPECT_TRUE(image.save(path)) << path.toStdString();
  return path;
}

// A control's area in the image of its window (the image has its own
// device-pixel ratio; a window without a frame starts at the image's origin).
inline QRect AreaInShot(const QImage& shot, const QWidget& window, const QWidget& control) {
  const double ratio = shot.devicePixelRatio();
  const QPoint frameOffset = window.geometry().topLeft() - window.frameGeometry().topLeft();
  const QRect area(control.mapTo(&window, QPoint(0, 0)) + frameOffset, control.size());
  return QRect(static_cast<int>(std::floor(area.x() * ratio)), static_cast<int>(std::floor(area.y() * ratio)),
               static_cast<int>(std::ceil(area.width() * ratio)), static_cast<int>(std::ceil(area.height() * ratio)))
      .intersected(shot.rect());
}

inline int InkPixels(const QImage& shot, const QRect& area) {
  int ink = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (qGray(shot.pixel(x, y)) < 110) ++ink;
    }
  }
  return ink;
}

inline int InkOf(const QImage& shot, const QWidget& window, const QWidget& control) {
  return InkPixels(shot, AreaInShot(shot, window, control));
}

}  // namespace zelvane::test
