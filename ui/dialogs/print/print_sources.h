// ui/dialogs/print/print_sources.h
// TPrintSources: what the print dialog and its reports take from the main
// window. The main window fills one when its Print command runs and passes
// it to ShowPrintDialog (print_dialog.h); tests fill it from a data file.
// Nothing in it is owned: the lists and items must outlive the dialog.
//
//  * TaskTree: every node of the task tree in pre-order (a node, then its
//    children in tree order), collapsed nodes and nodes the filter hides
//    included, with its level (0 at the top) and whether it is selected. In
//    the flat view it holds the tasks without subtasks, all at level 0.
//    TaskTreeInListOrder gives that order from the item list alone (the
//    manual order), for callers without a tree.
//  * FilterEmpty and ItemPassesFilter: the filter pane's state and the one
//    filter verdict of the main window; without a verdict every item passes.
//  * FocusedPane, ZoomPane: which pane has the focus, and the zoomed pane
//    (0 none, 1 to-do, 2 schedule, 3 contacts, 4 notes).
//  * CalendarDate, CalendarEndDate: the month calendar's selection.
//  * NotesPaneNote: the quick note the notes pane shows (null when it shows
//    a task's or a contact's notes, or nothing).
//  * SelectedContactUIDs: the UIDs of the selected contact cards, in card
//    order.
//  * PriorityImage: the picture of a priority 0 to 8 (the task tree's
//    images); DefaultPriorityImage stands in without one.
//  * TreeAsShown: the task tree as the screen shows it (visible columns in
//    screen order, expanded and unfiltered rows), for report type 3; the task
//    tree fills it. Without it that report cannot be printed.
// Threads: user-interface thread only.
#pragma once

#include <QDate>
#include <QImage>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace zelvane {

class TAppointment;
class TAppointmentList;
class TNote;
class TNoteList;

enum class TPane : int { None = 0, Todo, Schedule, Contacts, Notes };

struct TTaskNode {
  TAppointment* Item = nullptr;
  int Level = 0;
  bool Selected = false;
};

struct TTreeColumn {
  QString Title;
  int Width = 0;  // on the screen, in pixels
};

struct TTreeRow {
  int Level = 0;
  QStringList Cells;  // one per column, in the columns' order
};

struct TTreeAsShown {
  std::vector<TTreeColumn> Columns;
  int TreeColumn = 0;  // the column that shows the hierarchy
  std::vector<TTreeRow> Rows;
};

struct TPrintSources {
  TAppointmentList* Appointments = nullptr;
  TNoteList* QuickNotes = nullptr;
  std::vector<TTaskNode> TaskTree;
  bool FilterEmpty = true;
  std::function<bool(TAppointment&)> ItemPassesFilter;
  TPane FocusedPane = TPane::None;
  int ZoomPane = 0;
  QDate CalendarDate;
  QDate CalendarEndDate;
  const TNote* NotesPaneNote = nullptr;
  QStringList SelectedContactUIDs;
  std::function<QImage(int priority)> PriorityImage;
  std::function<std::optional<TTreeAsShown>()> TreeAsShown;

  bool PassesFilter(TAppointment& item) const { return !ItemPassesFilter || ItemPassesFilter(item); }
  QImage PriorityPicture(int priority) const;
};

std::vector<TTaskNode> TaskTreeInListOrder(const TAppointmentList& list, bool flatView = false);

// A 16 × 16 picture per priority, red for the highest to blue for the lowest.
QImage DefaultPriorityImage(int priority);

}  // namespace zelvane
