// ui/dialogs/sync/sync_options.h
// TfrmSyncOptions: "Synchronization options" for the exchange with the
// desktop mail suite, over a TSyncOptionList (exchange/mailsuite/
// sync_option_list.h). Tabs "Import" and "Export" share one set of
// controls: before a switch the controls are stored under the old page's
// names, after it loaded from the new page's. For each kind (to-do tasks,
// scheduled tasks, contacts, quick notes): a check box, a row of radio
// buttons, "Overwrite existing", and for all but contacts a from/to pair of
// date pickers with a "Choose predefined range" button (the date-range
// dialog); to-do and scheduled tasks also a completion choice. Dates are
// stored as whole days relative to today.
// Enabled states follow each click: a kind's controls need its check box;
// "Filtered", "Selected" and the scheduled tasks' completion only count on
// the export page; the date pickers need "Date range".
// Buttons "&Both" (default), "&Import", "&Export" close with OK and give 3, 1
// or 2; "&Cancel" gives 0; "&Help" has no action.
// RunSyncOutlookCommand: the main window's command: "sync.ini" from the
// settings folder, the dialog, the import (exchange/mailsuite/
// sync_outlook.h), then "sync.ini" saved. With no mail suite reachable:
// "Error connecting to MS Outlook" and "sync.ini" is not written.
// Texts are the dialog's own, in English.
// Threads: user-interface thread only.
#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <vector>

#include "exchange/mailsuite/sync_option_list.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabBar;
class QToolButton;

namespace zelvane {

class TAppointmentList;

class TfrmSyncOptions : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmSyncOptions(const TSyncOptionList& options);

  struct TKind {
    QString Suffix;  // "Todo", "Sch", "Cont", "Not"
    QCheckBox* Check = nullptr;
    std::vector<QRadioButton*> Radios;  // All first, Date range last where present
    QCheckBox* Overwrite = nullptr;
    QDateEdit* From = nullptr;
    QDateEdit* To = nullptr;
    QToolButton* Range = nullptr;
    QComboBox* Completed = nullptr;
    QLabel* CompletedLabel = nullptr;
  };

  const TSyncOptionList& Options() const { return m_options; }
  int Result() const { return m_result; }
  QTabBar& Tabs() { return *m_tabs; }
  TKind& Kind(int index) { return m_kinds[static_cast<std::size_t>(index)]; }
  bool ImportPage() const;

  // Stores the controls under the shown page's names.
  void StoreControls();
  void LoadControls();
  void UpdateEnabledStates();

 private:
  TKind MakeKind(const QString& suffix, const QString& caption, const QStringList& radios, bool dates,
                 bool completed);
  void ChooseRange(TKind& kind);
  void Finish(int tag);

  TSyncOptionList m_options;
  QTabBar* m_tabs;
  std::array<TKind, 4> m_kinds;
  int m_shownPage = 0;
  int m_result = 0;
};

// The dialog on a copy of options; on OK the copy is stored back and the
// pressed button's tag returned (1 import, 2 export, 3 both), else 0.
int ShowSyncOptions(TSyncOptionList& options);

void RunSyncOutlookCommand(TAppointmentList& appointments, const std::function<void()>& refresh);

}  // namespace zelvane
