// data/task_tree/task_tree_edits.h
// The task commands that change tasks in place or make and delete them, on
// the nodes of a TTaskTreeModel (`selected` always in tree order). Each
// saves what it changes at once through the list's item store and leaves
// the model sorted and filtered again. Save errors pass to the caller (the
// command reports them); the model is then rebuilt from the list.
// Threads: user-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "data/task_tree/task_tree_model.h"

namespace zelvane {

class TAppointment;
class TAppointmentList;

// --- New tasks
// What a new task takes from the filter pane: its first "contains" or "is"
// category and assignee rule, 0 for none.
struct TFilterDefaults {
  std::int32_t CategoryID = 0;
  std::int32_t AssigneeID = 0;
};
// A new task for `list`, not added to it: a task without a due date, created
// today, under `parent` (none: top level). Its categories: the filter's,
// else (inheritFromParent) a copy of the parent's; assignees likewise.
TAppointment* MakeNewTask(TAppointmentList& list, TAppointment* parent, const TFilterDefaults& defaults,
                          bool inheritFromParent);
// Places a new task (made by MakeNewTask and confirmed) in the list and the
// tree: as a child of `underNode` (last child; the task is appended), or
// right after `besideNode` (in the list after its task, in the tree after
// its node), or appended at the top level when both are kNoNode. It gets a
// TaskOrder between its neighbours and is saved. Returns its node.
TNodeId PlaceNewTask(TTaskTreeModel& model, TAppointment* item, TNodeId besideNode, TNodeId underNode);
// Insert (asChild false) or Ctrl+Insert (asChild true) in the tree: a new
// task after (or as the last child of) `firstSelected`, at the top level
// without one. Its parent is set before it is first saved, so no state of
// the data file shows it elsewhere. Returns its node.
TNodeId AddQuickTask(TTaskTreeModel& model, TNodeId firstSelected, bool asChild, const TFilterDefaults& defaults);

// --- Delete
// The node to select after deleting `selected`: the first selected node's
// next unselected sibling, else its previous one, else its nearest
// unselected ancestor; kNoNode when none.
TNodeId NodeToSelectAfterDelete(const TTaskTreeModel& model, const std::vector<TNodeId>& selected);
// Soft-deletes the tasks of the selected nodes with their whole subtrees
// (each row marked Deleted, scheduled items kept and unlinked) and drops the
// nodes. `leaving` is told each item before it goes (reminders, notes pane).
void DeleteTaskNodes(TTaskTreeModel& model, const std::vector<TNodeId>& selected,
                     const std::function<void(TAppointment*)>& leaving);

// --- Completion and priority
// Every selected task to `percent` (100 also completes it).
void SetTasksCompleted(TTaskTreeModel& model, const std::vector<TNodeId>& selected, int percent);
// The task's rolled-up completion plus or minus 10, kept within 0..100.
void StepTaskCompleted(TTaskTreeModel& model, TNodeId node, int step);
// Finished check box: 100 % and back to 0 %.
void ToggleTaskFinished(TTaskTreeModel& model, TNodeId node);
// Every selected task one priority higher (up) or lower; Highest and Lowest stay.
void StepTasksPriority(TTaskTreeModel& model, const std::vector<TNodeId>& selected, bool up);
void SetTaskPriority(TTaskTreeModel& model, TNodeId node, int priority);

// --- Saving one changed task
// Saves the task of `node` through the list's store and re-sorts and
// re-filters around it.
void SaveTaskNode(TTaskTreeModel& model, TNodeId node);

}  // namespace zelvane
