#include "data/filters/task_filter.h"

#include <unordered_map>

#include "data/filters/filter_verdict.h"
#include "data/items/appointment.h"
#include "data/items/appointment_list.h"

namespace zelvane {

std::vector<TTaskNode> BuildTaskNodes(const TAppointmentList& list, bool flatView) {
  std::vector<TTaskNode> nodes;
  if (flatView) {
    for (TAppointment* item : list) {
      if (item->IsATask && !item->HasSubtasks()) nodes.push_back({item, -1});
    }
    return nodes;
  }
  // Subtasks by parent in list order, found in one pass over the list.
  std::vector<TAppointment*> roots;
  std::unordered_map<const TAppointment*, std::vector<TAppointment*>> children;
  for (TAppointment* item : list) {
    if (!item->IsATask) continue;
    TAppointment* parent = item->GetParent();
    if (parent == nullptr) roots.push_back(item);
    else children[parent].push_back(item);
  }
  nodes.reserve(roots.size() + children.size());
  // Depth first without recursion: a file may hold a chain of any depth.
  struct TFrame {
    const std::vector<TAppointment*>* items;
    std::size_t next;
    int parentNode;
  };
  std::vector<TFrame> stack{{&roots, 0, -1}};
  while (!stack.empty()) {
    TFrame& top = stack.back();
    if (top.next == top.items->size()) {
      stack.pop_back();
      continue;
    }
    TAppointment* item = (*top.items)[top.next++];
    const int node = static_cast<int>(nodes.size());
    nodes.push_back({item, top.parentNode});
    const auto below = children.find(item);
    if (below != children.end()) stack.push_back({&below->second, 0, node});
  }
  return nodes;
}

bool ItemPassesFilter(TAppointment* item, const TFilterVerdict& verdict) {
  return item != nullptr && verdict.ItemPasses(*item);
}

TTaskVisibility ApplyTaskFilter(std::span<const TTaskNode> nodes, const TFilterVerdict& verdict, bool hideCompleted) {
  TTaskVisibility result;
  result.Visible.assign(nodes.size(), 0);
  // Children come after their parent, so walking backwards visits every
  // child before its parent.
  for (std::size_t i = nodes.size(); i-- > 0;) {
    const TTaskNode& node = nodes[i];
    bool visible = result.Visible[i] != 0;  // set by a visible child
    if (!visible && node.Item != nullptr) {
      TAppointment& task = *node.Item;
      const bool shown = !hideCompleted || task.AlwaysVisible || task.GetCompleted() < 100;
      visible = shown && verdict.ItemPasses(task);
    }
    if (!visible) continue;
    result.Visible[i] = 1;
    ++result.VisibleTaskCount;
    if (node.Parent >= 0 && static_cast<std::size_t>(node.Parent) < i) result.Visible[node.Parent] = 1;
  }
  return result;
}

int NearestVisibleNode(std::span<const TTaskNode> nodes, const TTaskVisibility& visibility, int node) {
  // Parents come first, so the walk up ends within the node count.
  while (node >= 0 && node < static_cast<int>(nodes.size())) {
    if (visibility.IsVisible(node)) return node;
    const int parent = nodes[node].Parent;
    if (parent >= node) return -1;
    node = parent;
  }
  return -1;
}

}  // namespace zelvane
