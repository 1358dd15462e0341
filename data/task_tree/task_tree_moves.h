// data/task_tree/task_tree_moves.h
// Moving and copying tasks in the task tree, on the nodes of a
// TTaskTreeModel (`selected` in tree order): up and down in the manual
// order, a level down, to the parent, duplicates, the clipboard's paste and
// drops. Every moved or new task is saved at once through the list's item
// store; the model is sorted and filtered again when the call returns.
//
// No task ever moves below itself: a move, cut-and-paste or drop whose new
// parent is one of the moved tasks or lies below one is refused (CanDropAt,
// CanPasteAt say so beforehand; the moves themselves leave such a node in
// place). Copies may go anywhere (a copy is a new task).
// A failed save while tasks move (paste, drop) does not stop the others:
// the failed task is read back from its row and put back where its row says,
// and its description is reported in the outcome. Up, down, level down and
// to parent stop at the first failed save (read back, error passed on).
// Threads: user-interface thread only.
#pragma once

#include <QStringList>
#include <cstdint>
#include <vector>

#include "data/task_tree/task_tree_model.h"

namespace zelvane {

// --- Enabled states
// Some selected node has a visible, unselected sibling before (after) it;
// while finished tasks are kept at the end, one on the same side of them.
bool CanMoveUp(const TTaskTreeModel& model, const std::vector<TNodeId>& selected);
bool CanMoveDown(const TTaskTreeModel& model, const std::vector<TNodeId>& selected);
// The first selected node has a sibling before it and every selected node
// has the same parent.
bool CanMoveLevelDown(const TTaskTreeModel& model, const std::vector<TNodeId>& selected);
// Some selected node is not at the top level.
bool CanMoveToParent(const TTaskTreeModel& model, const std::vector<TNodeId>& selected);

// The selected nodes without those that lie below another selected node.
std::vector<TNodeId> TopSelectedNodes(const TTaskTreeModel& model, const std::vector<TNodeId>& selected);

// --- Moves (the manual order must be on for up and down)
void MoveTasksUpDown(TTaskTreeModel& model, const std::vector<TNodeId>& selected, bool up);
// Every selected node becomes the last child of the first one's previous
// sibling, which is expanded. Returns that node (kNoNode: nothing moved).
TNodeId MoveTasksLevelDown(TTaskTreeModel& model, const std::vector<TNodeId>& selected);
// Each top selected node goes to its grandparent (the top level stays).
// Returns the nodes that moved.
std::vector<TNodeId> MoveTasksToParent(TTaskTreeModel& model, const std::vector<TNodeId>& selected);

// --- Copies
// A copy with subtasks of each top selected task, beside it. Returns the
// new top nodes.
std::vector<TNodeId> DuplicateTasks(TTaskTreeModel& model, const std::vector<TNodeId>& selected);

// --- Clipboard and drops
// Where a paste goes: under the focused node (flat view: beside it, at the
// top level); the top level without a focused node.
TNodeId PasteParent(const TTaskTreeModel& model, TNodeId focused);
bool CanPasteAt(const TTaskTreeModel& model, const std::vector<std::int32_t>& ids, bool cut, TNodeId focused);
// Copies of the tasks (new IDs, completion 0, no link, created today) with
// their subtasks. Returns the new top nodes.
std::vector<TNodeId> PasteCopies(TTaskTreeModel& model, const std::vector<std::int32_t>& ids, TNodeId focused);
// The cut tasks move (flat view: they stay where they are).
TMoveOutcome PasteMoves(TTaskTreeModel& model, const std::vector<std::int32_t>& ids, TNodeId focused);

enum class TDropMode { OnNode, AboveNode, BelowNode, AtEnd };
// The IDs name tasks of the tree or scheduled items (from a planner).
bool CanDropAt(const TTaskTreeModel& model, const std::vector<std::int32_t>& ids, TNodeId target, TDropMode mode);
TMoveOutcome DropItems(TTaskTreeModel& model, const std::vector<std::int32_t>& ids, TNodeId target, TDropMode mode);

}  // namespace zelvane
