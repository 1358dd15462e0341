// ui/dialogs/update/check_updates.h
// TfrmCheckUpdates: the update check (manual, or silent: the daily
// automatic one, which runs hidden in the background and shows itself only
// when the page offers a newer version).
//  1. 500 ms after showing (a silent check: at once, unshown):
//     "LastAutoCheck" := now (even when the page
//     cannot be read), then the page is read (exchange/update/
//     update_client.h); its address is "UpdateURL" of "\Unsorted" in the
//     settings file, else the maker's page.
//  2. Not newer ("mxVersion" against the program's version): silent, the
//     dialog closes; else "You have the latest version" and "&Close".
//  3. Newer: "New version: <v>" (a silent check shows itself now, not
//     modal) and the question (Yes, No). No closes. Yes:
//     the notification-area icon goes (back when the dialog closes) and the
//     information window shows the page with "&Download" and "&Cancel" and
//     "C&heck for updates in the future" (setting "AutoCheck").
//  4. Download into the settings folder's "Update" folder under the page's
//     file name (only its last component, cleaned; none: refused with the
//     page error), with the file and "received / total KB" and a bar. The
//     file is verified (signature of the maker); one that fails is deleted
//     and IDS_0 shown. A verified file: the data side is saved and shut
//     down, the desktop is asked to open the package (its installer asks
//     the user); when it cannot, IDS_0 and the data file opened again; else
//     the program ends. The program never runs the file itself.
//  5. "&Cancel" during a download asks IDS_3 (Yes, No); No goes on.
//  6. Page or download errors: silent, closes; else IDS_2.
// THooks stand for the main window (tray icon, shut-down, reopening) and
// the desktop; tests replace them.
// Threads: user-interface thread only.
#pragma once

#include <QDialog>
#include <functional>

#include "exchange/update/update_client.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

namespace zelvane {

class TzqTBXProgressBar;

class TfrmCheckUpdates : public QDialog {
  Q_OBJECT

 public:
  struct THooks {
    std::function<void()> RemoveTrayIcon;
    std::function<void()> AddTrayIcon;
    std::function<void()> SaveAndShutDown;
    std::function<void()> ReopenDataFile;
    std::function<void()> CloseDatabaseAndTerminate;
    // Asks the desktop to open the file; false when it cannot.
    std::function<bool(const QString& fileName)> OpenFile;
  };

  TfrmCheckUpdates(TUpdateConfig config, THooks hooks, QWidget* parent = nullptr);
  ~TfrmCheckUpdates() override;

  bool Silent = false;
  bool UpdateAccepted() const { return m_updateAccepted; }
  TUpdateClient& Client() { return *m_client; }
  QLabel& StatusLabel() { return *m_status; }
  QLabel& NewVersionLabel() { return *m_newVersion; }
  QLabel& SizeLabel() { return *m_size; }
  QLabel& AddressLabel() { return *m_address; }
  QPushButton& CloseBtn() { return *m_closeButton; }
  TzqTBXProgressBar& ProgressBar() { return *m_progress; }
  bool Downloading() const { return m_downloading; }
  // The file the download goes to, once known.
  const QString& TargetFile() const { return m_target; }

  static QString Text(int ids);
  // The update address from the settings file, else the maker's.
  static QUrl ConfiguredPageUrl();

  void StartCheck();
  void CloseBtnClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void PageRead(const QMap<QString, QString>& values);
  void ShowInfoAndDownload(const QMap<QString, QString>& values);
  void DownloadProgress(qint64 received, qint64 total);
  void Downloaded(const QString& fileName);
  void TransferFailed(TUpdateError error, const QString& detail);
  void SetElided(QLabel& label, const QString& text);
  void Finish();

  THooks m_hooks;
  TUpdateClient* m_client;
  QLabel* m_heading;
  QLabel* m_status;
  QLabel* m_address;
  QLabel* m_current;
  QLabel* m_newVersion;
  QLabel* m_size;
  TzqTBXProgressBar* m_progress;
  QPushButton* m_closeButton;
  QTimer* m_timer;
  bool m_updateAccepted = false;
  bool m_downloading = false;
  bool m_listening = true;
  bool m_finished = false;
  bool m_checkStarted = false;
  QString m_target;
};

// The program's configuration: the configured address, the maker's key.
TUpdateConfig ProgramUpdateConfig();

// The manual check: the dialog, modal, over owner (the main window).
void ShowCheckForUpdates(TUpdateConfig config, TfrmCheckUpdates::THooks hooks, QWidget* owner);

// The silent check: starts it and returns at once (a window start never
// waits for it). Nothing shows unless the page offers a newer version; page
// and transfer errors pass unsaid. The check is owner's child (the window
// finds it there, and it goes with the window) and frees itself when done.
TfrmCheckUpdates* StartSilentUpdateCheck(TUpdateConfig config, TfrmCheckUpdates::THooks hooks, QWidget* owner);

}  // namespace zelvane
