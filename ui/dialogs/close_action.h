// ui/dialogs/close_action.h
// TfrmCloseAction and AskCloseAction: the question what closing the main
// window should do (minimise to the notification area, exit, or cancel),
// which the user can have remembered in the setting "CloseAction" (0 ask,
// 1 hide to the notification area, 2 exit).
//
// The form has no text table: its texts are English only. It has no close
// box; Escape presses Cancel; Enter presses Minimize (the default button).
// Its size is at least the designed 251 × 91 and grows to fit its texts.
// Threads: user-interface thread only.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace zelvane {

class TfrmCloseAction : public QDialog {
 public:
  enum TChoice : int { NoChoice = 0, Minimize = 1, Exit = 2, Cancel = 3 };

  explicit TfrmCloseAction(QWidget* parent = nullptr);

  // The Tag of the pressed button; NoChoice until one is pressed.
  int Choice() const { return m_choice; }
  bool AlwaysDoTheSame() const;

  QLabel& Label1() { return *m_label1; }
  QPushButton& Button1() { return *m_button1; }  // "&Minimize"
  QPushButton& Button2() { return *m_button2; }  // "E&xit"
  QPushButton& Button3() { return *m_button3; }  // "&Cancel"
  QCheckBox& AlwaysCheckBox() { return *m_alwaysCheckBox; }

  // A window-manager close (no button) ends with NoChoice.
  void reject() override;

  static constexpr QSize kDesignedClientSize{251, 91};

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Button1Click(int tag);

  QLabel* m_label1;
  QPushButton* m_button1;
  QPushButton* m_button2;
  QPushButton* m_button3;
  QCheckBox* m_alwaysCheckBox;
  int m_choice = NoChoice;
};

// Shows TfrmCloseAction modally. Returns 1 (minimise) or 2 (exit), or 0 when
// the window was closed without a button. With "Always do the same" ticked,
// any result below 3 is stored as the integer setting "CloseAction" of
// Settings() (data/settings/program_settings.h). Cancel stores nothing and ends with the silent
// abort (platform::EAbort), so that the caller's closing stops there.
int AskCloseAction();

}  // namespace zelvane
