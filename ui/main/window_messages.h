// ui/main/window_messages.h
// TWindowMessages: what reaches the main window from the desktop rather
// than from the user's clicks: files dropped on it, the end of the desktop
// session, and SIGTERM / SIGHUP.
//
//  * Drops: only the first local file counts. ".zlv" opens it as the data
//    file; ".ics" and ".vcs" go to the calendar import; anything else is
//    ignored without a message (case ignored). The work runs from the event
//    loop after the drop has ended, never inside the drag.
//  * The end of the session (the session manager's commit request) and the
//    signals save everything and end the program without a question
//    (ForceExit, SkipExitConfirmation, SaveAndShutDown). A signal only writes
//    a byte into a pipe (async-signal-safe); the event loop reads it.
// Requests of other starts (show, quit, open a file) come through the
// instance server (instance_server.h) to TfrmZLVMain::HandleInstanceRequest.
// Threads: user-interface thread only (the signal handler aside).
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class QSocketNotifier;

namespace zelvane {

class TfrmZLVMain;

enum class TDroppedFileKind { DataFile, CalendarFile, Other };

TDroppedFileKind ClassifyDroppedFile(const QString& path);
// The first local file among the dropped URLs, or empty.
QString FirstDroppedFile(const QList<QUrl>& urls);

class TWindowMessages : public QObject {
 public:
  explicit TWindowMessages(TfrmZLVMain& window);
  ~TWindowMessages() override;

  // Saves and ends as the end of the session does.
  void EndProgram();
  // Handles a dropped file as the drop does (tests call it directly).
  void FileDropped(const QString& path);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TfrmZLVMain& m_window;
  QSocketNotifier* m_signals = nullptr;
};

}  // namespace zelvane
