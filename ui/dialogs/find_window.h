// ui/dialogs/find_window.h
// TfrmFind and ShowFindWindow: the modeless find window, on top of the main
// window, one instance (made on first use, freed when closed).
//
// A search (RunSearch) collects candidates by kind and ID (never pointers):
// to-do tasks the tree shows, scheduled items that pass the active filter,
// quick notes, contacts (the window's own list, read again for each search);
// each candidate is looked up again when its turn comes, so a task deleted
// meanwhile is skipped. Words and matching: data/find/find_search.h.
// Between candidates the application handles its events (Stop, Close, the
// other windows), at most every 20 ms so that the search stays fast.
// Results keep kind and ID; selecting or editing one looks the item up
// again (nothing happens when it is gone). Host.Reloaded ends a search and
// clears the results (a data file reloaded).
// Closing during a search stops it; the window goes when the search ends.
// Bounds under "FindDlg", column widths "FindDlgCol1" and "FindDlgCol2".
// Texts: "siLangLinked_frmFind".
// Threads: user-interface thread only.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "data/texts/language_manager.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QTreeWidget;

namespace zelvane {

class TAppointment;
class TAppointmentList;
class TContact;
class TContactList;
class TLocalizedTexts;
class TNoteList;
class TzqTBXProgressBar;

enum class TFindArea : int { Todo = 0, Schedule = 1, Note = 2, Contact = 3 };

// What the window needs of the main window.
struct TFindHost {
  std::function<TAppointmentList*()> Appointments;
  std::function<TNoteList*()> QuickNotes;
  std::function<bool(TAppointment& task)> TaskShown;           // visible in the tree
  std::function<bool(TAppointment& item)> ItemPassesFilter;    // the active filter
  std::function<void(TContactList& contacts)> LoadContacts;    // from the contact query
  std::function<void(TAppointment& task)> GoToTask;
  std::function<void(TAppointment& item)> GoToScheduledItem;
  std::function<void(std::int32_t noteID)> ShowNote;
  std::function<void(std::int32_t contactID)> GoToContact;
  std::function<void(TAppointment& item)> EditItem;
  std::function<void(TContact& contact)> EditContact;
};

struct TFindResult {
  TFindArea Area = TFindArea::Todo;
  std::int32_t ID = 0;
};

class TfrmFind : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmFind(TFindHost host, QWidget* parent = nullptr);
  ~TfrmFind() override;
  static TLocalizedTexts& Texts();

  QLineEdit* Edit1;
  QComboBox* ComboBox1;
  QCheckBox* chkTodo;
  QCheckBox* chkSchedule;
  QCheckBox* chkNotes;
  QCheckBox* chkContacts;
  QCheckBox* chkCase;
  QCheckBox* chkWhole;
  QPushButton* Button1;  // Find / Stop
  QPushButton* Button2;  // Close
  TzqTBXProgressBar* ProgressBar1;
  QLabel* StatusBar1;
  QTreeWidget* ListView1;
  QMenu* PopupMenu1;
  QAction* mnuEdit;
  QAction* mnuSelect;

  bool Searching() const { return m_searching; }
  const std::vector<TFindResult>& Results() const { return m_results; }
  // Runs a search (returns when it ends), or asks a running one to stop.
  void Button1Click();
  void RunSearch();
  // The data file's items were reloaded: a search ends, results go.
  void Reloaded();
  // Runs after each candidate (tests delete items here).
  std::function<void()> AfterCandidate;
  void UpdateStrings();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void SetInputsEnabled(bool enabled);
  void AddResult(TFindArea area, std::int32_t id, const QString& text);
  void SelectResult();
  void EditResult();
  const TFindResult* CurrentResult() const;

  TFindHost m_host;
  std::unique_ptr<TContactList> m_contacts;
  std::vector<TFindResult> m_results;
  bool m_searching = false;
  bool m_stopRequested = false;
  bool m_closeWhenStopped = false;
  TLanguageObserverLink m_languageLink;
};

// Shows the one find window (made on first use).
TfrmFind& ShowFindWindow(const TFindHost& host, QWidget* mainWindow);
// The window while it exists, else null.
TfrmFind* FindWindow();

}  // namespace zelvane
