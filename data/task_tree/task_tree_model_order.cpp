// TTaskTreeModel: sorting, visibility, rows and row numbers, expansion.
#include <algorithm>
#include <utility>

#include "data/filters/task_filter.h"
#include "data/items/appointment.h"
#include "data/task_tree/task_tree_model.h"

namespace zelvane {

// --- Order

void TTaskTreeModel::SetSortSettings(const TTaskSortSettings& settings) {
  m_sort = settings;
  Sort();
}

// The flag is set while the change is open, so sorting happens when it closes; inside an outer
// change it waits for that one to end.
void TTaskTreeModel::Sort() {
  TChange change(*this);
  m_sortAll = true;
}

void TTaskTreeModel::SortGroup(TNodeId parent) {
  TNode& group = Node(parent);
  // Cleared before the size check, so that a group of one or none loses its mark too.
  group.Dirty = false;
  if (group.Children.size() < 2) return;
  const bool topLevel = parent == kRootNode;
  const int column = m_sort.ColumnFor(topLevel);
  // Keys once per node: rolled-up values walk subtrees.
  std::vector<std::pair<TTaskSortKey, TNodeId>> keyed;
  keyed.reserve(group.Children.size());
  for (const TNodeId child : group.Children) keyed.emplace_back(MakeSortKey(*Node(child).Item, column), child);
  std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
    return TaskSortsBefore(a.first, b.first, topLevel, m_sort);
  });
  for (std::size_t i = 0; i < keyed.size(); ++i) group.Children[i] = keyed[i].second;
}

// MoveTasksUpDown needs this after each step: StepSibling reads the order of Children, and without
// the sort the next selected task would find its neighbour in the old order.
void TTaskTreeModel::SortChildrenNow(TNodeId parent) {
  if (parent == kRootNode || IsNode(parent)) SortGroup(parent);
}

void TTaskTreeModel::SortAll() {
  for (std::size_t n = 0; n < m_nodes.size(); ++n) {
    if (n == 0 || m_nodes[n].Alive) SortGroup(static_cast<TNodeId>(n));
  }
}

// --- Visibility

void TTaskTreeModel::SetHideCompleted(bool hide) {
  if (m_hideCompleted == hide) return;
  m_hideCompleted = hide;
  ApplyFilter();
}

void TTaskTreeModel::SetFilterVerdict(const TFilterVerdict& verdict) {
  m_verdict = verdict;
  ApplyFilter();
}

void TTaskTreeModel::ApplyFilter() {
  TChange change(*this);
  m_filterAll = true;
}

// As ApplyTaskFilter judges one task.
bool TTaskTreeModel::ItemShown(TAppointment* item) const {
  // With completed tasks hidden, 99 percent still shows and 100 does not, unless AlwaysVisible is
  // set. That flag lifts only this test; the filter verdict still applies.
  const bool shown = !m_hideCompleted || item->AlwaysVisible || item->GetCompleted() < 100;
  return shown && ItemPassesFilter(item, m_verdict);
}

void TTaskTreeModel::FilterAll() {
  const std::vector<TNodeId> order = PreOrder(false);
  std::vector<TTaskNode> nodes;
  nodes.reserve(order.size());
  // Maps a node id to its position in nodes. Parents come first in the order, so a parent's place
  // is known when its child needs it: for order 4, 7 with 7 under 4, the entries get parents -1
  // and 0.
  std::vector<int> place(m_nodes.size(), -1);
  for (const TNodeId n : order) {
    place[static_cast<std::size_t>(n)] = static_cast<int>(nodes.size());
    const TNodeId parent = Node(n).Parent;
    nodes.push_back({Node(n).Item, parent == kRootNode ? -1 : place[static_cast<std::size_t>(parent)]});
  }
  const TTaskVisibility visibility = ApplyTaskFilter(nodes, m_verdict, m_hideCompleted);
  for (std::size_t i = 0; i < order.size(); ++i) Node(order[i]).Visible = visibility.Visible[i] != 0;
}

// Only what the touched nodes decide, up their chains of ancestors.
void TTaskTreeModel::FilterTouched() {
  // The order of the touched nodes does not matter: an ancestor judged before a touched descendant
  // is judged again when that descendant's walk passes it.
  for (const TNodeId touched : m_touched) {
    for (TNodeId n = touched; IsNode(n); n = Node(n).Parent) {
      TNode& up = Node(n);
      bool visible = false;
      for (std::size_t c = 0; !visible && c < up.Children.size(); ++c) visible = Node(up.Children[c]).Visible;
      up.Visible = visible || ItemShown(up.Item);
    }
  }
}

// Rows are the visible children; row numbers count the visible nodes in
// tree order, collapsed or not.
void TTaskTreeModel::RenewRows() {
  // Reads the order of Children and the Visible flags, so sorting and filtering must be done
  // before. For A with children B, C (hidden) and D, followed by E, the numbers are A 1, B 2, D 3,
  // E 4; D gets row 1 and C row -1.
  int number = 0;
  std::vector<TNodeId> stack{kRootNode};
  while (!stack.empty()) {
    const TNodeId n = stack.back();
    stack.pop_back();
    TNode& node = Node(n);
    if (n != kRootNode) node.RowNumber = ++number;
    node.Rows.clear();
    for (const TNodeId child : node.Children) {
      TNode& c = Node(child);
      if (c.Visible) {
        c.Row = static_cast<int>(node.Rows.size());
        node.Rows.push_back(child);
      } else {
        c.Row = -1;
        // Hidden subtrees get no rows and no numbers.
        for (const TNodeId hidden : Subtree(child)) {
          Node(hidden).Row = -1;
          Node(hidden).RowNumber = 0;
        }
      }
    }
    // Pushed in reverse, so that the first child is popped first and its whole subtree is numbered
    // before the next sibling.
    for (auto child = node.Rows.rbegin(); child != node.Rows.rend(); ++child) stack.push_back(*child);
  }
  m_visibleCount = number;
}

// --- Expansion and node states

bool TTaskTreeModel::IsExpanded(TNodeId node) const {
  return IsNode(node) && Node(node).Expanded;
}

void TTaskTreeModel::SetExpanded(TNodeId node, bool expanded) {
  if (IsNode(node)) Node(node).Expanded = expanded;
}

void TTaskTreeModel::SetAllExpanded(bool expanded) {
  for (std::size_t n = 1; n < m_nodes.size(); ++n) {
    // A node without children is left collapsed even when expanding all.
    if (m_nodes[n].Alive) m_nodes[n].Expanded = expanded && !m_nodes[n].Children.empty();
  }
}

std::vector<std::int32_t> TTaskTreeModel::CollectNodeStates(TNodeId focused) const {
  // The first place is always filled, since RestoreNodeStates reads it as the focus. With task 12
  // focused and 5 and 12 expanded the result is 12, 5, 12; without focus it is -1, 5, 12.
  std::vector<std::int32_t> ids{IsNode(focused) ? Node(focused).Item->ID() : -1};
  for (const TNodeId n : PreOrder(false)) {
    if (Node(n).Expanded) ids.push_back(Node(n).Item->ID());
  }
  return ids;
}

TNodeId TTaskTreeModel::RestoreNodeStates(const std::vector<std::int32_t>& ids) {
  if (ids.empty()) return kNoNode;
  // Only adds to the expansion: nodes already expanded and not listed stay so.
  for (std::size_t i = 1; i < ids.size(); ++i) SetExpanded(NodeOfID(ids[i]), true);
  return NodeOfID(ids[0]);
}

}  // namespace zelvane
