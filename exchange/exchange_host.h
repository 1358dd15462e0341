// exchange/exchange_host.h
// TExchangeHost: what the imports and exports ask of the user interface. The
// exchange layer lies below the windows and must not include them, so the
// main window implements this interface and registers itself with
// SetExchangeHost when it is made (and passes nullptr before it goes). With
// no host registered (tests, tools) every call does the quiet thing: nothing
// is shown, a question answers No, the field-link dialog is cancelled, the
// progress window is never cancelled.
//
// Every method has a default, so a host overrides only what it shows.
// Ownership: the registered host is borrowed and must outlive its
// registration.
// Threads: user-interface thread only.
#pragma once

#include <QString>

namespace zelvane {

class TCsvFieldLinksModel;

class TExchangeHost {
 public:
  virtual ~TExchangeHost() = default;

  // --- Messages and questions.
  virtual void ShowInformation(const QString& /*text*/) {}
  // A confirmation with Yes and No; true for Yes.
  virtual bool ConfirmYesNo(const QString& /*text*/) { return false; }
  // The backup dialog, offered before an import; what the user does there
  // never stops the import.
  virtual void ShowBackupDialog(bool /*automatic*/, bool /*lockDatabase*/) {}
  // The CSV field-link dialog over its model; true when the user chose OK.
  virtual bool EditCsvFieldLinks(TCsvFieldLinksModel& /*links*/) { return false; }
  virtual void SetBusyCursor(bool /*busy*/) {}

  // --- The progress window of an import.
  virtual void ShowProgress(const QString& /*caption*/, const QString& /*message*/, int /*max*/,
                            bool /*canCancel*/) {}
  virtual void StepProgress() {}
  virtual bool ProgressCancelled() { return false; }
  virtual void CloseProgress() {}

  // --- The filter pane: the IDs of its category and assignee filters, 0
  // (or below) when none is set.
  virtual int CategoryFilterID() { return 0; }
  virtual int AssigneeFilterID() { return 0; }

  // --- After an import has changed the data file (and the item list).
  // Tasks: re-apply the task filter, rebuild the task tree, repaint.
  virtual void TasksImported() {}
  // Scheduled items: repaint the month calendar, rebuild the reminder queue,
  // requery the schedule, re-filter the planners, repaint.
  virtual void ScheduledItemsImported() {}
  // Contacts: refresh the contact cards, repaint.
  virtual void ContactsImported() {}
};

// The registered host, or a host that does the quiet thing.
TExchangeHost& ExchangeHost();
void SetExchangeHost(TExchangeHost* host);

// Registers a host for as long as it lives, then puts the previous one back
// (tests).
class TScopedExchangeHost {
 public:
  explicit TScopedExchangeHost(TExchangeHost* host);
  ~TScopedExchangeHost();
  TScopedExchangeHost(const TScopedExchangeHost&) = delete;
  TScopedExchangeHost& operator=(const TScopedExchangeHost&) = delete;

 private:
  TExchangeHost* m_previous;
};

}  // namespace zelvane
