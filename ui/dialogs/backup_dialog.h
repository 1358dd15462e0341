// ui/dialogs/backup_dialog.h
// TfrmBackup and ShowBackupDialog: one modal dialog that edits the backup
// settings (folder, period in days, automatic run at start-up or shut-down,
// countdown) and runs the backup (exchange/backup/backup_run.h).
//
// An automatic run counts down from 10 seconds (the OK button shows "(10)",
// "(9)", ...) and then backs up by itself; with "Don't countdown" it starts
// at the timer's first tick (50 ms). Any change the user makes (folder,
// period, a check box or radio button) and Cancel stop the countdown for
// good. OK with a period above 0 backs up; with a period of 0 it stores the
// folder and the period and closes with OK (the only time ShowBackupDialog
// returns true). After a complete run the dialog closes (Cancel).
//
// A run with LockDatabase first takes exclusive access to the data file
// (the registered TBackupExclusiveAccess); refused, it asks Abort or Retry,
// and Abort leaves the dialog open with nothing written. The database is
// closed while the archive is written and reopened after it, in any case.
// Errors of the run are shown in an error box and the dialog stays open.
// Threads: user-interface thread only.
#pragma once

#include <QDialog>
#include <functional>

#include "data/texts/language_manager.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;
class QToolButton;

namespace zelvane {

class TLocalizedTexts;

// How a backup takes and gives back exclusive access to the data file. The
// default grants it at once and releases nothing; the program registers the
// data module's exclusive-access calls.
struct TBackupExclusiveAccess {
  std::function<bool(const QString& reason, int timeoutSeconds)> Request;
  std::function<void()> Release;
  QString RefusedMessage;  // shown with Abort and Retry
};
void SetBackupExclusiveAccess(TBackupExclusiveAccess access);
// The registered calls (empty Request: access granted without asking).
TBackupExclusiveAccess BackupExclusiveAccess();

class TfrmBackup : public QDialog {
 public:
  explicit TfrmBackup(QWidget* parent = nullptr);
  ~TfrmBackup() override;

  static TLocalizedTexts& Texts();
  static constexpr int kHelpContext = 1490;
  static constexpr int kCountdownSeconds = 10;

  bool Automatic = false;
  bool LockDatabase = false;

  void LoadSettings();
  // The countdown's tick (Timer1's timeout); tests call it directly.
  void Timer1Timer();
  void StopCountdown();
  bool CountingDown() const;

  QLineEdit& AdvDirectoryEdit1() { return *m_folder; }
  QToolButton& BrowseButton() { return *m_browse; }
  QCheckBox& SpTBXCheckBox1() { return *m_remember; }
  QCheckBox& SpTBXCheckBox2() { return *m_dontCountdown; }
  QRadioButton& SpTBXCheckBox3() { return *m_onStartup; }
  QRadioButton& SpTBXCheckBox4() { return *m_onShutdown; }
  QSpinBox& AdvSpinEdit1() { return *m_period; }
  QLabel& Label4() { return *m_countdown; }
  QProgressBar& ProgressBar1() { return *m_progress; }
  QPushButton& Button1() { return *m_button1; }
  QPushButton& Button2() { return *m_button2; }
  QTimer& Timer1() { return *m_timer; }
  // The archive the last run wrote; empty when none.
  const QString& LastArchive() const { return m_lastArchive; }

  void UpdateStrings();

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ShowCountdown();
  void Button1Click();
  void UserChanged();
  void RadioClicked();
  void DoBackup();

  QLabel* m_label1;
  QLineEdit* m_folder;
  QToolButton* m_browse;
  QCheckBox* m_remember;
  QCheckBox* m_dontCountdown;
  QRadioButton* m_onStartup;
  QRadioButton* m_onShutdown;
  QLabel* m_label2;
  QSpinBox* m_period;
  QLabel* m_label3;
  QLabel* m_countdown;
  QProgressBar* m_progress;
  QPushButton* m_button1;
  QPushButton* m_button2;
  QTimer* m_timer;
  int m_secondsLeft = kCountdownSeconds;
  bool m_loading = false;
  bool m_shown = false;
  QString m_lastArchive;
  TLanguageObserverLink m_languageLink;
};

// Opens T_System when closed, fills and shows the dialog modally. True only
// when it closed with OK while the period was 0 (settings stored, no backup).
bool ShowBackupDialog(bool automatic, bool lockDatabase);

}  // namespace zelvane
