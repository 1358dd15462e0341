// data/filters/task_filter.h
// Which tasks the task tree shows under the active filter, computed without
// the tree: the tree model builds its nodes from BuildTaskNodes (or from
// nodes of its own in the same form), asks ApplyTaskFilter which are
// visible, and hides the others inside the model.
//
// Nodes (TTaskNode): tasks in pre-order, each with the index of its parent
// node (-1 at the top level); a parent always comes before its children.
//  * Normal view: every task of the list without a parent (GetParent null),
//    in list order, each followed by its subtree: the tasks whose parent it
//    is, in list order. A task below an item that is no task gets no node,
//    nor does a task caught in a parent loop.
//  * Flat view: every task without subtasks, in list order, at the top level.
// Visibility (ApplyTaskFilter): a node is visible when its task is shown ((it
// is below 100% done, or completed tasks are not hidden, or it is
// AlwaysVisible) and it passes the filter), or when one of its children is
// visible: a parent stays with its matching descendants, and AlwaysVisible
// lifts only the hiding of completed tasks, never the filter. Each node's
// filter is asked at most once, and not at all when a child already keeps it.
// Pointers in the nodes are borrowed from the list: build them again after
// the list changes (a reload frees its items).
// Threads: user-interface thread only.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zelvane {

class TAppointment;
class TAppointmentList;
class TFilterVerdict;

struct TTaskNode {
  TAppointment* Item = nullptr;
  int Parent = -1;
};

std::vector<TTaskNode> BuildTaskNodes(const TAppointmentList& list, bool flatView);

struct TTaskVisibility {
  std::vector<std::uint8_t> Visible;  // per node, 1 visible
  int VisibleTaskCount = 0;
  bool IsVisible(int node) const { return node >= 0 && node < static_cast<int>(Visible.size()) && Visible[node] != 0; }
};

// The main window's verdict for one item: false for none.
bool ItemPassesFilter(TAppointment* item, const TFilterVerdict& verdict);

TTaskVisibility ApplyTaskFilter(std::span<const TTaskNode> nodes, const TFilterVerdict& verdict, bool hideCompleted);

// Where the focus goes after filtering: the node itself when visible, else
// its nearest visible ancestor; -1 when there is none.
int NearestVisibleNode(std::span<const TTaskNode> nodes, const TTaskVisibility& visibility, int node);

}  // namespace zelvane
