// ui/controls/centring.h
// Where a dialog opens: centred on the screen, or on the main window
// (application.h) when there is one and else on the screen. The window keeps
// its size; it is moved so that it lies wholly on the screen's available area
// when it fits there. Call after the window has its final size.
#pragma once

class QSize;
class QWidget;
class QScreen;

namespace zelvane {

// The screen of the main window, else the primary screen.
QScreen* ProgramScreen();

void CenterOnScreen(QWidget& window);
void CenterOnMainWindow(QWidget& window);
// The window takes the size around its present centre (a dialog growing by
// a part it shows), moved to lie wholly on its screen when it fits there.
void ResizeAroundCentre(QWidget& window, const QSize& size);

}  // namespace zelvane
