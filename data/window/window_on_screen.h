// data/window/window_on_screen.h
// Bringing back a main window stored off the screens (a monitor removed, a
// larger desktop before), without widgets.
//
// A window whose top-left corner lies on one of the connected screens, with
// the slack of 50 pixels to the left and 30 above that title bars may hang
// off, stays where it is: a window on a second monitor is not moved. Any
// other window is moved by whole screen sizes of the primary screen: while
// its top is above -30 it moves down by the screen height, while its top is
// below the screen height it moves up; the same with left, -50 and the
// screen width (so a window at left -200 on a 1024-pixel screen comes to
// 824). Positions count from the primary screen's top-left corner.
#pragma once

#include <QPoint>
#include <QRect>
#include <vector>

namespace zelvane {

// screens: the geometries of the connected screens, the primary first.
// Returns the window's new top-left corner (unchanged when no screen is
// given or the primary screen has no size).
QPoint KeepWindowOnScreens(const QRect& window, const std::vector<QRect>& screens);

}  // namespace zelvane
