// ui/controls/application.h
// The application-wide services that forms use in the class library's
// words: the program's title, its main window, and letting the application
// process pending messages from inside long work on the user-interface
// thread (so windows repaint and clicks are seen).
// Threads: user-interface thread only.
#pragma once

#include <QString>

class QWidget;

namespace zelvane {

// The window title of the program ("Zelvane"): the application's display name.
QString ApplicationTitle();

// The program's main window: the first top-level QMainWindow, or null
// (before it exists, and in tests).
QWidget* MainWindow();

// Runs every pending event (input, timers, painting) and returns; events
// posted while it runs may wait for the next call.
void ProcessMessages();

// The application's tag: 1 while the program is hidden in the notification
// area, else 0 (set by the main window; the reminder window reads it).
int ApplicationTag();
void SetApplicationTag(int tag);

}  // namespace zelvane
