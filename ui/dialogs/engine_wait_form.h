// ui/dialogs/engine_wait_form.h
// TfrmWait: the engine's wait form for long database and table operations
// (engine/sql/components/engine_wait_form.h): "Please Wait...", a message,
// a progress bar 0-100, Abort and Background Mode.
//
// States
//   started hidden (StartWait) --500 ms, progress <= 50, not finished--> shown
//   shown --Background Mode--> hidden, main window minimised
//     --main window restored--> started hidden again (the timer shows it)
//   any --FinishWait--> finished: hidden, main window restored, closed and
//     freed (it frees itself when closed)
//  While shown the form is application-modal: the program's other windows
//  take no input. Abort (and Escape) only sets the aborted flag; the
//  operation reads it at its next progress step and stops.
// InstallEngineWaitForm makes the engine's wait forms TfrmWait windows.
// Threads: user-interface thread only.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QTimer>

class QLabel;
class QProgressBar;
class QPushButton;

namespace zelvane {

class TfrmWait : public QDialog {
 public:
  static constexpr QSize kDesignedClientSize{312, 118};
  static constexpr int kShowDelayMs = 500;

  explicit TfrmWait(QWidget* parent = nullptr);
  ~TfrmWait() override;

  void StartWait(const QString& message);
  void FinishWait();
  void SetPosition(int percentDone);

  bool Aborted() const { return m_aborted; }
  bool Finished() const { return m_finished; }
  QLabel& lMessage() { return *m_lMessage; }
  QProgressBar& pb() { return *m_pb; }
  QPushButton& btnCancel() { return *m_btnCancel; }
  QPushButton& btnBgMode() { return *m_btnBgMode; }
  QTimer& ShowTimer() { return m_showTimer; }

  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowFormOnTimer();
  void BackgroundMode();
  void WatchRestore(bool on);

  QLabel* m_lMessage;
  QProgressBar* m_pb;
  QPushButton* m_btnCancel;
  QPushButton* m_btnBgMode;
  QTimer m_showTimer;
  QPointer<QWidget> m_previousActive;
  QPointer<QWidget> m_watchedMainWindow;
  bool m_aborted = false;
  bool m_shown = false;
  bool m_finished = false;
};

void InstallEngineWaitForm();

}  // namespace zelvane
