// ui/dialogs/about_box.h
// TfrmAbout: the about box. The product name, the version line read from
// the executable's version record (data/window/program_version.h; no line
// when it cannot be read), "prerelease" for a pre-release build, the
// maker's line (a link: blue, red under the mouse; a click opens the
// maker's page through the desktop's web browser, web addresses only) and
// OK. A click anywhere else on the box, Escape or OK closes it.
// ShowAbout runs it modally over the main window and frees it.
// Threads: user-interface thread only.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace zelvane {

class TClickLabel;

class TfrmAbout : public QDialog {
  Q_OBJECT

 public:
  // exeFile: the file whose version is shown (the running executable).
  TfrmAbout(const QString& exeFile, QWidget* parent);

  QLabel* Label1 = nullptr;  // product
  QLabel* Label2 = nullptr;  // version line
  QLabel* Label4 = nullptr;  // prerelease
  TClickLabel* Label3 = nullptr;  // the maker's line
  QPushButton* Button1 = nullptr;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

void ShowAbout(QWidget* parent);

}  // namespace zelvane
