// ui/dialogs/progress_dialog.h
// The one progress window for long work on the user-interface thread (CSV
// import, the mail-suite import, conversion, repair, compacting and re-keying
// of the data file), driven by seven plain routines; callers never hold the
// window. At most one exists at a time.
//
// States: closed → ShowProgressDialog → open → (Cancel clicked) → open and
// cancelled → CloseProgressDialog or another ShowProgressDialog → closed.
//  * ShowProgressDialog closes an open window first (its Cancel state is lost).
//  * Cancel only sets a flag: the window stays and the caller goes on until it
//    asks ProgressCancelled, which is also true when no window is open.
//  * Every routine that changes what the window shows, and ShowProgressDialog,
//    ends by processing pending messages (application.h), so the window
//    repaints and a click on Cancel is seen while the caller keeps working.
//    The window is not modal: the rest of the program stays usable. Work
//    started from there may replace or close the window under a running
//    caller, whose later calls then reach the new window, or nothing.
//  * Routines other than ShowProgressDialog do nothing when no window is open.
//
// The window: TF_ProgressDialog, stay-on-top, fixed size of at least 272 × 71
// that grows (never shrinks) to fit a longer message up to the screen's
// width, no close box, centred
// on the main window; the message line, a bar from 0 to the maximum, and a
// centred Cancel button shown only when the caller can stop. Escape presses
// Cancel when it is shown; the window cannot be closed by the user. Its own
// texts (caption "  Please wait ...", replaced by the caller's, and "Cancel")
// come from its text table "siLangLinked_F_ProgressDialog" and follow the
// language while it is open.
// Threads: user-interface thread only.
#pragma once

#include <QDialog>
#include <QString>

#include "data/texts/language_manager.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace zelvane {

class TLocalizedTexts;

class TF_ProgressDialog : public QDialog {
 public:
  explicit TF_ProgressDialog(QWidget* parent = nullptr);

  static TLocalizedTexts& Texts();
  void UpdateStrings();

  bool Cancelled() const { return m_cancelled; }
  int Max() const { return m_max; }
  int Position() const { return m_position; }
  // A negative maximum counts as 0; the position stays within 0 and the maximum.
  void SetMax(int max);
  void SetPosition(int position);
  // Shows the message line; a line wider than the screen allows is
  // shortened in the middle, with the whole text as the tooltip.
  void SetMessage(const QString& message);
  const QString& Message() const { return m_message; }

  QLabel& Label1() { return *m_label1; }
  QProgressBar& ProgressBar1() { return *m_progressBar1; }
  QPushButton& Button1() { return *m_button1; }

  static constexpr QSize kDesignedClientSize{272, 71};

  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Button1Click();

  QLabel* m_label1;
  QProgressBar* m_progressBar1;
  QPushButton* m_button1;
  QString m_message;
  bool m_cancelled = false;
  int m_max = 0;
  int m_position = 0;
  TLanguageObserverLink m_languageLink;
};

void ShowProgressDialog(const QString& caption, const QString& message, int max, bool canCancel);
void CloseProgressDialog();
void SetProgressMessage(const QString& message);
void SetProgressMax(int max);
// Advances by one step; a full bar stays full.
void StepProgress();
// A position beyond the maximum shows a full bar.
void SetProgressPosition(int position);
bool ProgressCancelled();

// The open progress window, or null.
TF_ProgressDialog* ProgressDialog();

}  // namespace zelvane
