// ui/main/filters/main_filters.h
// TMainFilters: the main window's filtering: the filter panel (tabs and
// pane, filter_panel.h) above the task tree in the to-do slot, the actions
// AFilter ("&Filter Pane", "ShowFilterPane"), AApplyFiltersToSchedule,
// ANextFilter (Ctrl+Tab) and APrevFilter (Ctrl+Shift+Tab), and what the
// window's steps ask of it: ItemPassesFilter, ApplyTaskFilter (the tree
// model hides nodes itself), the planners' filter and the "Schedule
// (Filtered)" caption, the new items' category and assignee.
// Also the window's AFindGlobal (Ctrl+F, the find window) and AViewDeleted
// (Alt+5, the deleted-items window).
// Ownership: made and owned by the window; the panel lives in the to-do
// pane's layout. Threads: user-interface thread only.
#pragma once

#include <QObject>
#include <QString>

#include "data/texts/language_manager.h"

class QAction;

namespace zelvane {

class TAppointment;
struct TFindHost;
class TFilterPanel;
class TFilterState;
class TfrmFilterFrame;
class TfrmZLVMain;

class TMainFilters : public QObject {
  Q_OBJECT

 public:
  explicit TMainFilters(TfrmZLVMain& window);

  TFilterPanel& Panel() { return *m_panel; }
  TfrmFilterFrame& Frame();
  TFilterState& State();

  QAction* AFilter;
  QAction* AApplyFiltersToSchedule;
  QAction* ANextFilter;
  QAction* APrevFilter;
  QAction* AFindGlobal;
  QAction* AViewDeleted;

  // "Filters.ini" and the tabs; "ShowFilterPane" and "ApplyFilterToSchedule".
  void LoadFilterList();
  void SaveFilterList();
  void ApplyTaskFilter();
  void UpdateScheduleCaption();
  void UpdateStrings();
  // The data file's categories and assignees for the rows' lists.
  void DataFileLoaded();
  // What the find window asks of the main window.
  TFindHost FindHost();

 private:
  void ShowPane(bool show);
  void RememberFocus();
  void FocusRemembered();

  TfrmZLVMain& m_window;
  TFilterPanel* m_panel;
  int m_focusedID = -1;  // the tree's focused task across a tab change
  QString m_listsFile;
  TLanguageObserverLink m_languageLink;   // the data file the rows' lists were read from
};

}  // namespace zelvane
