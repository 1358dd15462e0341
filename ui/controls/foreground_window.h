// ui/controls/foreground_window.h
// ForceForegroundWindow: brings a top-level window to the front, as a
// second start or a global shortcut asks: a minimised window is restored
// (to maximised when it was maximised), a hidden one shown, then it is
// raised and activation is asked for. The window manager grants activation
// later, or not at all (its focus-stealing rules): the result only says
// whether the window is now shown and not minimised.
// Threads: user-interface thread only.
#pragma once

class QWidget;

namespace zelvane {

bool ForceForegroundWindow(QWidget& window);

}  // namespace zelvane
