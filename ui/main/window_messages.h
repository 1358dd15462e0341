// ui/main/window_messages.h
// TWindowMessages: what reaches the main window from the desktop rather
// than from the user's clicks: the end of the desktop session, and SIGTERM /
// SIGHUP. (Dropped files are the exchange commands', exchange_commands.h.)
//
//  * The end of the session (the session manager's commit request) and the
//    signals end the program without a question
//    (TfrmZLVMain::EndWithoutQuestion): open dialogs end as if cancelled and
//    the main block saves and closes the file as on a normal exit. A signal
//    only writes a byte into a pipe (async-signal-safe); the event loop
//    reads it. The handler is installed when the organiser starts
//    (InstallTerminationSignals), so a signal that comes before the window
//    is made waits in the pipe instead of killing the program.
// Requests of other starts (show, quit, open a file) come through the
// instance server (instance_server.h) to TfrmZLVMain::HandleInstanceRequest.
// Threads: user-interface thread only (the signal handler aside).
#pragma once

#include <QObject>

class QSocketNotifier;

namespace zelvane {

class TfrmZLVMain;

// Routes SIGTERM and SIGHUP into the pipe the window's messages read; once
// per process, before anything worth saving is open.
void InstallTerminationSignals();

class TWindowMessages : public QObject {
 public:
  explicit TWindowMessages(TfrmZLVMain& window);
  ~TWindowMessages() override;

  // Ends as the end of the session does.
  void EndProgram();

 private:
  TfrmZLVMain& m_window;
  QSocketNotifier* m_signals = nullptr;
};

}  // namespace zelvane
