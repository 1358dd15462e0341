// ui/main/program_start.h
// The program's main block: whether this start becomes the running
// organiser or only hands its request to one that runs already.
//
//  1. The command line is read (command_line.h).
//  2. The running organiser is looked for: a probe on the user's local
//     socket (instance_place.h) that must be answered within a second.
//  3. "/quit": the organiser found is asked to save and exit (1128); the
//     start ends either way.
//  4. An organiser found and "AllowOneInstanceOnly" on: it is asked to show
//     itself (1127) and, when the command line named a file, to open it;
//     the start ends. Should it stop answering on the way, this start
//     becomes the organiser instead.
//  5. Otherwise this start becomes an organiser, beside a running one when
//     the setting is off: the desktop's date, time and number formats are
//     set once into the shared format settings (desktop_formats.h), the
//     socket is taken (now, or when its owner ends: instance_server.h), the
//     data module DM and the main window frmZLVMain are made, the window is
//     shown (minimised for "/m") and the message loop runs.
// A start that hands over makes no window and no data module, and needs no
// display: its decisions run on a core application object, which goes
// before the organiser's application is made.
//
// The environment variable ZELVANE_PORTABLE_FOLDER, when set, names the
// folder the program counts as its own (data/shared/folders.h): settings
// and the default data file live there, as in a copy that is not installed.
// Tests point it at a temporary folder, and XDG_RUNTIME_DIR at another, so
// that they never touch the user's files or running organiser.
// Threads: the main thread, once.
#pragma once

namespace zelvane {

int RunProgram(int& argc, char** argv);

// Asks the main block to start the program again once this organiser has
// ended: after the data file is closed and the instance socket released, so
// that the new start becomes the organiser (also with
// "AllowOneInstanceOnly"). The new start gets no arguments.
void RequestRestartAfterExit();

}  // namespace zelvane
