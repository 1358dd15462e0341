// ui/dialogs/handheld/ppc_sync.h
// TfrmPPCSync: "Pocket PC Synchronization", the handheld synchronisation
// dialog over THandheldSync (exchange/handheld/handheld_sync.h).
//  * "&Get" scans the handheld and lists the pairs (kind, task, action,
//    record); during the scan it reads "&Cancel", and "&Close",
//    "&Synchronize" and "&Options" are disabled; the dialog cannot be closed
//    then. Cancelled, the list is empty.
//  * A conflicting pair ("?") is left alone until the user picks a side:
//    a double-click or Space on its row steps its action through ">>", "<<"
//    and "?".
//  * "&Synchronize" copies, runs the window's refresh, and lists the pairs
//    anew, so that a second press never sends a task twice.
//  * No device: "Error connecting to Pocket PC"; a failure while reading:
//    "Error while connecting to PocketPC" (error boxes).
//  * "&Options" has no action.
// Texts are in English only, as the dialog's own.
// Ownership: the lists are borrowed and must outlive the dialog.
// Threads: user-interface thread only.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class QPushButton;
class QTableView;

namespace zelvane {

class TAppointmentList;
class TCETasks;
class THandheldSync;
class TTaskPairModel;
class TzqTBXProgressBar;

class TfrmPPCSync : public QDialog {
  Q_OBJECT

 public:
  TfrmPPCSync(TAppointmentList& lookupList, TAppointmentList& scanList, const QString& stateFileName);
  ~TfrmPPCSync() override;

  // Run after a synchronisation (the main window's refresh).
  std::function<void()> OnRefresh;

  void btnGetClick();
  void btnSyncClick();
  THandheldSync& Sync() { return *m_sync; }
  TCETasks& CETasks() { return *m_tasks; }
  TTaskPairModel& Model() { return *m_model; }
  QTableView& Grid() { return *m_grid; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Scan();
  void SetBusy(bool busy, const QString& caption);
  bool StepProgress();
  void ShowError(const QString& text);

  std::unique_ptr<THandheldSync> m_sync;
  std::unique_ptr<TCETasks> m_tasks;
  TTaskPairModel* m_model;
  QTableView* m_grid;
  QPushButton* m_get;
  QPushButton* m_synchronize;
  QPushButton* m_options;
  QPushButton* m_close;
  TzqTBXProgressBar* m_progress;
  bool m_scanning = false;
  bool m_cancelled = false;
};

// The dialog over the two lists, modal; refresh runs after a synchronisation.
void ShowHandheldSync(TAppointmentList& lookupList, TAppointmentList& scanList, std::function<void()> refresh);

}  // namespace zelvane
