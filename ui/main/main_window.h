// ui/main/main_window.h
// TfrmZLVMain: the organiser's main window; one instance, frmZLVMain, made
// by the program's main block after the data module (program_start.h).
//
// Life cycle (each routine in the file named beside it):
//   constructed: controls, actions and menus made, nothing read yet
//     --FormCreate (main_window_create.cpp)--> settings applied, a data file
//       loaded, the window shown; or, when the user ended the program from
//       the start-up dialog, Terminated() and nothing shown
//     --close: FormCloseQuery (shut_down.cpp, setting "CloseAction")-->
//       hidden (kept running) | still open | exit: SaveAndShutDown
//     --SaveAndShutDown--> items deleted by the automatic rules, everything
//       saved, the data file closed. It may run twice (the window closed, then
//       the main block): the second run finds nothing left to close and
//       only writes the settings again. EndWithoutQuestion (a quit request,
//       a termination signal, the end of the session) leaves it to the main
//       block.
// Data files (data_file_open.cpp, data_file_load.cpp,
//   data_file_commands.cpp, recent_files_menu.cpp): OpenDataFile switches
//   to a file, falling back to other files after start-up; at start-up a
//   file that fails brings the start-up dialog (open_tasks.h), which the
//   user answers until a file loads or the program ends, so the window
//   never runs without a data file. LoadDataFile opens "LastDB" and fills
//   the item lists. Maintenance: repair_command.cpp, legacy_commands.cpp.
// Extension points for the panes and features that come later:
//   * the four pane slots (pane_slots.h): a pane replaces its slot's
//     placeholder with SetPane and hears the data file load and close;
//   * the named seams (main_window_seams.cpp): each step of the creation,
//     of ApplySettings, of SaveAll and of the shut-down that another part of
//     the program owns is a method there, empty until that part fills it.
// The window reaches the data module as its host (TDMHost) and owns the
// settings store RC (registered as Settings()) and the item lists.
// Ownership: the data module DM must outlive the window.
// Threads: user-interface thread only.
#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "data/datafile/recent_files.h"
#include "data/dm/data_module_host.h"
#include "data/items/contact.h"
#include "data/items/main_item_lists.h"
#include "data/settings/registry_center.h"
#include "data/settings/window_placement.h"
#include "data/texts/language_manager.h"
#include "ui/main/close_query.h"
#include "ui/main/instance_protocol.h"
#include "ui/main/pane_slots.h"

class QAction;
class QLabel;
class QMenu;
class QTimer;

namespace zelvane {

class TTaskTreePane;
class TContactsPane;
class TExchangeCommands;
class TNotesPane;
class TPaneLayout;
class TToolbars;
class THelpWindow;
class TNotificationArea;
class TSchedulePane;
class TSyncUpdateCommands;
class TMainFilters;

class TfrmZLVMain : public QMainWindow, public TDMHost, public TPlacementOwner {
  Q_OBJECT

 public:
  TfrmZLVMain();
  ~TfrmZLVMain() override;

  // What the main block read from the command line.
  struct TStartOptions {
    QString CommandLineFile;  // an existing file named on the command line, or empty
    bool StartMinimized = false;
    // Runs once the window is shown (before the tip of the day and the
    // first-start question): from then on other starts' requests are heard,
    // and a quit among them ends the creation too.
    std::function<void()> Shown;
  };

  // --- Life cycle
  // The creation sequence; false when the program ended during it (the user
  // chose so in the start-up dialog, or a quit request came while its last
  // questions were open): the main block then ends without a message loop.
  bool FormCreate(const TStartOptions& options);
  void FormShow();
  void ApplySettings();
  void ReapplyOptions();
  void SaveAll();
  void SaveAndShutDown();
  void CloseDatabaseAndTerminate();
  bool Terminated() const { return m_terminated; }
  // Ends the program without a question (a quit from another start,
  // SIGTERM/SIGHUP, the end of the session). Every event loop open now ends
  // (a modal dialog or menu answers as if cancelled) and loops opened later
  // return at once; saving waits for the main block, as on a normal exit, so
  // whatever ran under those loops has finished with the file when it closes.
  void EndWithoutQuestion();
  bool EndRequested() const { return m_endRequested; }
  void HandleInstanceRequest(const TInstanceRequest& request);

  // --- Data files
  void OpenDataFile(const QString& fileName);
  // Opens "LastDB" (empty: "Default.zlv" in the data folder) and fills the
  // item lists and views; raises on failure (platform::EAbort: reported already).
  void LoadDataFile();
  void BackupIfDue();
  void LoadMRUList();
  void SaveMRUList();
  void SaveProjectAndAssigneeLists();
  // "LastDB", or "Default.zlv" in the data folder when it is empty.
  QString CurrentDataFile() const;
  // The file whose items are shown, empty while none is loaded.
  const QString& DataFileName() const { return m_dataFileName; }

  // --- Maintenance (repair_command.cpp, legacy_commands.cpp, shut_down.cpp)
  void ConvertLegacyDataFile(const QString& fileName);
  void AutoDeleteOldItems();

  // --- State shared with the rest of the program
  TRegistryCenter RC;
  TAppointmentList& Appointments() { return m_lists.Appointments; }
  TNoteList& QuickNotes() { return m_lists.QuickNotes; }
  TMainItemLists& ItemLists() { return m_lists; }
  // The reminder queue: a view over Appointments (no ownership).
  TAppointmentList& AlarmQueue() { return *m_alarmQueue; }
  QStringList ProjectList;   // sorted
  QStringList AssigneeList;  // sorted
  TRecentFiles MRUList;
  TPaneSlots& Panes() { return *m_panes; }
  // The status bar's counts, from the item lists: to-do "visible /
  // completed / total" (TodoStatus), the schedule's "completed / total"
  // (ScheduleStatus), the quick notes (QuickNotesStatus).
  void UpdateStatusBar();
  // --- The frame (main_window_frame.cpp): pane layout, toolbars, the View
  // and Help menus and their commands.
  TPaneLayout& PaneLayout() { return *m_paneLayout; }
  TToolbars& Toolbars() { return *m_toolbars; }
  // A pane's caption bar text (TPaneLayout::SetCaption); nothing before
  // the frame is made.
  void SetPaneCaption(int pane, const QString& text);
  // Pane numbers as "ZoomPane": 1 to-do, 2 schedule, 3 contacts, 4 notes.
  void ShowPane(int pane);
  bool IsPaneShown(int pane) const;
  int GetFocusedPane() const;  // 0: none
  void ArrangePanes(int pane, bool force);
  void ShowHelpTopic(int context);
  QMenu* ViewMenu = nullptr;
  QMenu* ToolbarsMenu = nullptr;
  QMenu* ResolutionMenu = nullptr;
  QMenu* HelpMenu = nullptr;
  // Opens a folder in the desktop's file manager (tests put a recorder here).
  std::function<void(const QString& folder)> FolderOpener;
  // The object the notes pane shows (an item, a contact or a quick note;
  // the notes pane defines it) and the contact under the cards' cursor.
  void* NotesPaneObject = nullptr;
  std::unique_ptr<TContact> CurrentContact;
  // The to-do pane in its slot (main_window_task_tree.cpp).
  TTaskTreePane& TaskTree() { return *m_taskTree; }
  // The contact cards and the notes pane in their slots (contact_notes_panes.cpp).
  TContactsPane& ContactsPane() { return *m_contactsPane; }
  TNotesPane& NotesPane() { return *m_notesPane; }
  // The calendar and planners in the schedule slot (schedule_slot.cpp).
  TSchedulePane& SchedulePane() { return *m_schedulePane; }
  int ZoomPane = 0;
  bool StartingUp = true;
  bool Updating = false;
  TCloseFlags CloseFlags;  // ForceExit, SkipExitConfirmation
  bool ToolbarsReset = false;
  bool NotesDirty = false;
  bool SkipBackupRetry = false;
  bool StartMinimized = false;

  // --- Actions (main_window_actions.cpp)
  QAction* ANewDB = nullptr;
  QAction* AOpenDB = nullptr;
  QAction* ASaveDB = nullptr;
  QAction* ASaveAsDB = nullptr;
  QAction* AShortcutsDB = nullptr;
  QAction* ARepairAction = nullptr;
  QAction* ARestore = nullptr;
  QAction* ABackup = nullptr;
  QAction* ADatabaseFileFolder = nullptr;
  QAction* ASettingsFolder = nullptr;
  QAction* ABackupFolder = nullptr;
  QAction* AErrorLogFileFolder = nullptr;
  QAction* AExit = nullptr;
  QAction* AOptions = nullptr;
  QAction* ATaskOptions = nullptr;
  QAction* AAppOptions = nullptr;
  QAction* ANotesOptions = nullptr;
  QMenu* FileMenu = nullptr;
  QMenu* RecentDatabasesMenu = nullptr;
  QMenu* FoldersMenu = nullptr;
  QMenu* ToolsMenu = nullptr;
  QTimer* AutosaveTimer = nullptr;
  QTimer* AutominimizeTimer = nullptr;
  QTimer* DayChangedTimer = nullptr;

  // --- Commands
  void NewDatabase();
  void OpenDatabase();
  void SaveDatabase();
  void SaveDatabaseAs();
  void OpenRecentFile(int index);
  // Ctrl+F1 .. Ctrl+F12 (number 1 to 12): the file of setting "CtrlF<n>".
  void OpenDatabaseShortcut(int number);
  // Tag 1 the data file's folder, 2 settings, 3 backups, 4 error log.
  void OpenFolder(int tag);
  void ARepair() override;  // compact and repair; also the data module's
  void RestoreOldBackup();
  void Exit();
  void UpdateStrings();

  // --- TDMHost: what the data module asks of the window
  void StopReminderTimer() override;
  void ClearNotesPaneObject() override;
  void ReloadItemList(vsx::TVSXQuery& tasks) override;
  void RebuildTaskTree() override;
  void RebuildAlarmQueue() override;
  void StartReminderTimer() override;
  void RequerySchedule() override;
  void RedrawContactCards() override;
  void FreeCurrentContact() override;
  void MakeCurrentContact(vsx::TVSXQuery& contacts) override;
  void UpdateActionStates() override;
  bool NotesMemoCanFocus() override;
  bool ContactCardsFocused() override;
  void ShowCurrentContactInNotesPane() override;
  void SetProgressPosition(int percent) override;
  void SetProgressMessage(const QString& message) override;
  void ARefresh() override;

  // --- Filters, find and deleted items (ui/main/filters/main_filters.cpp)
  TMainFilters& Filters() { return *m_filters; }
  void ApplyFilters();
  bool ItemPassesFilter(TAppointment* item);

  // --- The notification area, reminders and global shortcuts
  // (notification_area.h, notification_area_seams.cpp). RebuildAlarmQueue()
  // above is the entry point after any change of items.
  TNotificationArea& NotificationArea() { return *m_notificationArea; }
  bool RestoreFromTray();
  // Seams the task tree and the schedule fill (main_window_seams.cpp):
  // their "new" commands and going to an item.
  void ExecuteNewTask();
  void ExecuteNewScheduledItem();
  void GoToTask(TAppointment& item);
  // GoToScheduledItem: below, with what the to-do pane asks of the schedule.

  // --- TPlacementOwner: "WindowPos" of the settings file
  TWindowPlacement Placement() const override;
  void SetPlacement(const TWindowPlacement& placement) override;

  // The backup dialog (automatic run, with or without the exclusive lock);
  // true only when it was closed with OK while the period was 0.
  bool ShowBackupDialog(bool automatic, bool lockDatabase);

 protected:
  // The update check's menu command opens the same dialog as the seam.
  friend class TSyncUpdateCommands;

  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // The import commands re-apply the filters after an import.
  friend class TExchangeCommands;

  void MakeActions();
  void MakeMenus();
  // The contact cards and the notes pane take their slots, with their menus.
  void MakeContactAndNotesPanes();
  // The to-do pane takes its slot, with its menu and hooks.
  void MakeTaskTree();
  int VisibleTaskCount() const;
  void MakeSchedulePane();
  // Tasks dropped from the tree onto the schedule; the tree's rows after.
  void ConnectScheduleToTaskTree();
  // Before the data file closes for good: the notes pane writes what it
  // shows, the attachments opened in other programs are finished.
  void SavePanesForExit();
  void MakeStatusBar();
  void MakeFrame();
  void UpdateFrameStrings();
  // The data file's size and the contacts in the status bar.
  void UpdateFileStatus();
  void ChooseAndSetLanguage();
  int HelpContextOfFocus() const;
  void MakeTimers();
  void FillRecentDatabasesMenu();
  void ShowCaption();
  void ApplyDisplaySwitches();

  // OpenDataFile's parts (data_file_open.cpp).
  bool TryLoad(const QString& fileName);
  void FallBackAfterFailure(const QString& failedFile, const QString& previousFile);
  void RunStartUpChoice(QString fileName);
  // "New Database"'s choice and making of the file: the new file's name, or
  // empty when the file dialog was cancelled; raises when the file cannot
  // be made (the file open before is then closed).
  QString ChooseAndCreateNewFile();
  // ODDB with its title: the chosen name, or empty.
  QString ChooseDataFileToOpenHere();
  // Whether the backup of T_System's row is due today.
  bool BackupIsDue();
  // LoadDataFile's old-format step (legacy_commands.cpp): reads an
  // old-format file into the lists and converts it; false when fileName is
  // no such file.
  bool LoadLegacyDataFile(const QString& fileName);
  void ShowLoadedData();
  // The application's minimise and restore events.
  void ApplicationMinimized();
  void ApplicationRestored();
  void FormCloseQuery(bool& canClose);

  // --- Seams: steps other parts of the program fill (main_window_seams.cpp)
  void LoadPlugins();
  void UnloadPlugins();
  void LoadToolbarLayout();
  void SaveToolbarLayout();
  void SetLanguage(const QString& language);
  void LoadFilterList();
  void KeepWindowOnScreen();
  void ApplyPaneVisibility();
  void ApplyTaskTreeSetup();
  void ApplyScheduleSetup();
  void ApplyTaskTreeColumns();
  void ApplyTaskTreeLook(bool animatedToggle, int todoFontSize, bool rowSelect);
  void ApplyScheduleLook();
  // What the to-do pane asks of the schedule (main_window_task_tree.cpp):
  // show a task's scheduled item (Go to Schedule), and the month calendar's
  // selected day (Schedule Task to on a task without a due date).
  void GoToScheduledItem(TAppointment& item);
  double CalendarSelectedDay() const;
  void ApplyNotesFont();
  void RefillNotesPane();
  void ApplyTaskFilter();
  void FilterScheduleItems();
  void SortTaskTree();
  void ApplyGridlineSettings();
  void ApplyManualSorting();
  void LoadNodeStates();
  void SaveNodeStates();
  void SaveTaskTreeColumns();
  void WriteNotesPane();
  void FillQuickNotesCombo();
  void ClearTaskTree();
  void SetUpTrayIcon();
  void RemoveTrayIcon();
  void HideToSystray();
  void HideApplicationWindow();
  void LoadKeyboardHook();
  void UnloadKeyboardHook();
  bool KeyboardHookActive() const;
  void RenameShortcuts();
  void CloseSplash();
  void StartNewDay();
  void ShowTipsDialog();
  void ShowCheckForUpdates(bool silent);
  void LoadProjectAndAssigneeLists();
  void ShowOptions(int page);
  void AutosaveTimerTimer();
  void AutominimizeTimerTimer();
  void DayChangedTimerTimer();

  TMainItemLists m_lists;
  std::unique_ptr<TAppointmentList> m_alarmQueue;
  std::unique_ptr<TPaneSlots> m_panes;
  QLabel* m_statusLabel = nullptr;
  QLabel* m_todoStatus = nullptr;
  QLabel* m_scheduleStatus = nullptr;
  QLabel* m_quickNotesStatus = nullptr;
  TTaskTreePane* m_taskTree = nullptr;      // owned by its slot
  TContactsPane* m_contactsPane = nullptr;  // owned by its slot
  TNotesPane* m_notesPane = nullptr;        // owned by its slot
  TSchedulePane* m_schedulePane = nullptr;  // owned by its slot
  QString m_dataFileName;
  bool m_shutDown = false;
  bool m_terminated = false;
  bool m_endRequested = false;  // EndWithoutQuestion
  bool m_created = false;
  bool m_creating = false;  // inside FormCreate
  bool m_inStartUpChoice = false;
  TLanguageObserverLink m_languageLink;
  // The frame's parts (children of the window).
  TPaneLayout* m_paneLayout = nullptr;
  TToolbars* m_toolbars = nullptr;
  THelpWindow* m_helpWindow = nullptr;
  std::vector<QAction*> m_frameActions;
  QLabel* m_contactsStatus = nullptr;
  QLabel* m_dbStatus = nullptr;
  TLanguageObserverLink m_frameLanguageLink;
  friend class TNotificationArea;
  std::unique_ptr<TNotificationArea> m_notificationArea;
  friend class TMainFilters;
  void MakeFilters();
  std::unique_ptr<TMainFilters> m_filters;
};

// The program's main window, while it exists.
extern TfrmZLVMain* frmZLVMain;

// "UsePassword" as the last load read it: whether the program asks for a
// password of its own (the options' security page).
extern int UsePasswordMode;

}  // namespace zelvane
