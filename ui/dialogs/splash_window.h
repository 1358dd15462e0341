// ui/dialogs/splash_window.h
// TfrmSplash: the start-up picture, shown while the main window is made
// when "ShowSplashScreen" is on. Showing it starts Timer1 (3 s); the timer's
// tick, or a click on the picture or the text, stops it. The main window
// closes the splash once it is made and the timer has stopped
// (WaitAndClose), so the splash stays at least 3 s unless clicked.
// Threads: user-interface thread only.
#pragma once

#include <QWidget>

class QLabel;
class QTimer;

namespace zelvane {

class TfrmSplash : public QWidget {
  Q_OBJECT

 public:
  TfrmSplash();

  QLabel* Image1 = nullptr;
  QLabel* Label1 = nullptr;
  QTimer* Timer1 = nullptr;

  bool Waiting() const;
  // Runs events until the timer has stopped, then closes the window.
  void WaitAndClose();

 protected:
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
};

// The splash the main block showed, while it is open (null otherwise).
TfrmSplash* CurrentSplash();
void SetCurrentSplash(TfrmSplash* splash);

}  // namespace zelvane
