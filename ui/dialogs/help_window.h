// ui/dialogs/help_window.h
// THelpWindow: the program's help, HTML pages in the folder "help" beside
// the executable, shown in a window of our own (never handed to the
// desktop's programs). A context number opens "<context>.html" when that
// page exists, else "index.html". Links between the pages stay in the
// window and may not leave the help folder; web and mail links (http,
// https, mailto) open in the desktop's browser or mail program; any other
// link is refused. One window for the whole run, shown again for the next
// topic.
// Threads: user-interface thread only.
#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>

class QTextBrowser;
class QPushButton;

namespace zelvane {

class THelpWindow : public QDialog {
  Q_OBJECT

 public:
  THelpWindow(const QString& folder, QWidget* parent);

  // The page of the context number; false when the help folder has no
  // index page (help not installed).
  bool ShowTopic(int context);
  QTextBrowser* Browser = nullptr;

 private:
  void LinkClicked(const QUrl& url);

  QString m_folder;
};

// The folder of the help pages ("help" beside the executable).
QString HelpFolder();
bool HelpInstalled(const QString& folder);

}  // namespace zelvane
