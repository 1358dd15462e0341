// ui/main/task_tree/task_tree_pane.h
// TTaskTreePane: the main window's to-do pane: the task tree (TTaskTreeView
// over TTaskTreeModel, data/task_tree/) with its commands as actions, the
// "&To-do" menu (also the tree's context menu), the header's column menu
// and the column, sort and node-state settings.
//
// Life cycle, as the main window drives it:
//   DataFileClosing  before the item list frees its items (the model drops
//                    its nodes, keeping expansion by ID);
//   DataFileLoaded   the list holds the file's items: rebuild, restore
//                    "NodeStates" on the first load of a file;
//   ApplySettings    display switches, font, grid lines, sort, flat view,
//                    hidden completed tasks, then a rebuild;
//   SaveState        "NodeStates" and the columns' visibility.
// Settings are read and written through Settings() (data/settings/).
//
// Commands act on the selected nodes (tree order) and save every change at
// once through the list's item store (data/task_tree/task_tree_edits.h and
// task_tree_moves.h). A save error is shown in an error box and the tree is
// rebuilt from the list, so it never shows what is not stored.
// Keys: the commands' shortcuts act in the whole window, except Cut, Copy,
// Paste and Expand / Collapse Selected (Ctrl+Left / Ctrl+Right), which act
// only in the tree, and Move Level Down / Move to Parent (Ctrl+Alt+Right /
// Ctrl+Alt+Left), which belong to the pane while it holds the focus (the
// quick notes have the same keys); with a cell editor open they reach the
// editor as Ctrl+Right / Ctrl+Left.
//
// What the pane needs of the rest of the program comes through TTaskTreeHooks;
// an empty hook does the quiet thing (no properties dialog: New Task opens
// a new task's Task cell instead).
// Threads: user-interface thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "data/task_tree/task_mime.h"
#include "data/task_tree/task_tree_edits.h"
#include "data/task_tree/task_tree_model.h"

class QAction;
class QActionGroup;
class QMenu;

namespace zelvane {

class TAppointment;
class TAppointmentList;
class TTaskTreeView;

struct TTaskTreeHooks {
  // The properties dialog (EditAppointment): true when the item was saved.
  std::function<bool(TAppointment& item, bool isAggregatedParent)> EditAppointment;
  // The filter pane's category and assignee for a new task.
  std::function<TFilterDefaults()> FilterDefaults;
  // A task is about to be deleted (reminder queue, notes pane).
  std::function<void(TAppointment& item)> TaskLeaving;
  // Tasks were added, deleted or changed (reminder queue, status bar).
  std::function<void()> TasksChanged;
  // The month calendar's selected day (a day number), for Schedule Task to.
  std::function<double()> CalendarDate;
  // Shows a scheduled item in the schedule (Go to Schedule).
  std::function<void(TAppointment& item)> GoToScheduledItem;
  // A task got a scheduled item (Schedule Task to): the schedule requeries.
  std::function<void()> ScheduleChanged;
  // The attachments window of a task (a click in its Attachments cell);
  // the item's count is saved by it.
  std::function<void(TAppointment& item)> ShowAttachments;
  // The user changed the selection: the focused task while it is selected,
  // else null (the notes pane shows its notes).
  std::function<void(TAppointment* focused)> SelectionChanged;
  // Brings the to-do pane into view.
  std::function<void()> ShowPane;
};

class TTaskTreePane : public QWidget {
  Q_OBJECT

 public:
  explicit TTaskTreePane(QWidget* parent = nullptr);
  ~TTaskTreePane() override;

  TTaskTreeHooks Hooks;

  TTaskTreeModel& Model() { return *m_model; }
  TTaskTreeView& View() { return *m_view; }
  QMenu& TodoMenu() { return *m_todoMenu; }

  // --- Life cycle
  void DataFileClosing();
  // `dataFile` names the file the IDs of the clipboard format belong to.
  void DataFileLoaded(TAppointmentList& list, const QString& dataFile);
  void ApplySettings();
  void SaveState();
  void LoadNodeStates();
  void SaveNodeStates();

  // --- What others call
  void RebuildTaskTree();
  void UpdateActionStates();
  // Selects and focuses the task's node; false (nothing changes) when it has
  // none or the filter hides it.
  bool GoToTask(TAppointment& item);
  void ApplyManualSorting();
  // The new tree order's settings from Settings(), then a sort.
  void SortTaskTree();

  // --- Actions (captions and shortcuts as the program's action list)
  QAction* ANewTask;
  QAction* ANewSubtask;
  QAction* AEditTask;
  QAction* ADeleteTask;
  QAction* A100;
  QAction* A80;
  QAction* A50;
  QAction* A20;
  QAction* A0;
  QAction* AIncCompl;
  QAction* ADecCompl;
  QAction* APriorityInc;
  QAction* APriorityDec;
  QAction* AScheduleTo;
  QAction* AGoToLinkedApp;
  QAction* AExpandAll;
  QAction* ACollapseAll;
  QAction* AExpandSelected;
  QAction* ACollapseSelected;
  QAction* AFlatView;
  QAction* AHideCompleted;
  QAction* AManualSorting;
  QAction* ACompletedAtTheEnd;
  QAction* ATaskUp;
  QAction* ATaskDown;
  QAction* ATaskLevelDown;
  QAction* ATaskToParent;
  QAction* AMakeCopyTodo;
  QAction* ACut;
  QAction* ACopy;
  QAction* APaste;
  QAction* ASecSortReverse;
  // "&Sort Subtasks By": one entry per column tag (-1 Same As Root Tasks).
  std::vector<QAction*> SecSortActions;

  // --- The commands
  void NewTask();
  void NewSubtask();
  void QuickTask(bool asChild);
  void EditTask();
  void DeleteTasks();
  void SetCompleted(int percent);
  void StepCompleted(int step);
  void StepPriority(bool up);
  void ScheduleTask();
  void GoToLinkedApp();
  void ExpandAll(bool expand);
  void ExpandSelected();
  void CollapseSelected();
  void SwitchFlatView();
  void SwitchHideCompleted();
  void SwitchManualSorting();
  void SwitchCompletedAtTheEnd();
  void SetSecondarySort(int column);
  void SwitchSecondaryReverse();
  void HeaderClick(int column);
  void MoveUpDown(bool up);
  void MoveLevelDown();
  void MoveToParent();
  void Duplicate();
  void CutOrCopy(bool cut);
  void Paste();
  // A typed text for the edited cell's task (and the other selected ones).
  void CommitCell(TNodeId edited, int column, const QString& text);
  // The "..." button of the Categories (8) or Assignees (9) cell: the pick
  // dialog for the focused task, then the same IDs for the other selected
  // tasks after the question; Cancel there reads the focused task back.
  void PickNames(int column);
  // The priority menu of the Priority cell, at a screen position.
  void ShowPriorityMenu(TNodeId node, const QPoint& globalPos);
  // The Attachments cell: the attachments window of the task.
  void ShowAttachments(TNodeId node);
  QMenu& HeaderMenu() { return *m_headerMenu; }

 private:
  void MakeActions();
  void MakeMenus();
  void ConnectView();
  // Runs a command; an error is shown and the tree rebuilt from the list.
  void Run(const std::function<void()>& command);
  void Selected(std::vector<TNodeId>& nodes) const;
  TNodeId FirstSelected() const;
  void FinishMove(const std::vector<TNodeId>& nodes);
  void ReportFailedMoves(const QStringList& tasks);
  bool TreeHasFocus() const;
  void PassKeyToFocus(Qt::Key key);
  // Columns: widths, visibility, positions, and the header menu.
  void ApplyColumns();
  void StoreColumnWidths();
  void StoreColumnPositions();
  void FillHeaderMenu();
  void ApplyLook();
  // Tasks this pane put on the clipboard, while they are still there.
  std::optional<TTaskTransfer> ClipboardTransfer() const;
  void PutOnClipboard(QMimeData* data);

  std::unique_ptr<TTaskTreeModel> m_model;
  TTaskTreeView* m_view;
  QMenu* m_todoMenu = nullptr;
  QMenu* m_sortSubtasksMenu = nullptr;
  QMenu* m_headerMenu = nullptr;
  QActionGroup* m_secSortGroup = nullptr;
  bool m_statesRestored = false;
  bool m_applyingColumns = false;
  QString m_dataFile;
  // What this pane last put on the clipboard; QClipboard owns and deletes it
  // when another owner takes over, which clears the pointer.
  QPointer<QMimeData> m_clipboardData;
};

}  // namespace zelvane
