// tests/data/task_tree/task_tree_user_model.h
// A plain model of the task tree, written from the organiser's rules and not
// from its code: tasks with a parent and a place in the manual order (the
// item list's order), the values that roll up to parents, and what each
// user operation does to them. The tests drive the real tree with the same
// operations and compare what it shows with what this model expects.
//
// Order: `order` is the item list (deleted tasks keep their place, so that
// a restored one has somewhere to be); the children of a task are the
// living tasks whose parent is it, in that order, finished ones last while
// completed tasks go at the end. A task whose parent is
// deleted stands at the top level until the parent comes back.
// Rolled up (while aggregation is on): completion weighted by durations
// (capped at 99 until every subtask is done), duration the sum, due date
// the earliest open subtask's, priority the highest of the open subtasks.
#pragma once

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

namespace zelvane::treetest {

struct TModelTask {
  std::int32_t Parent = 0;  // 0: top level
  QString Name;
  int Completed = 0;  // own percentage
  std::int64_t Duration = 0;
  double BeginDate = 0;
  int Priority = 4;
  bool Deleted = false;
};

class TUserTreeModel {
 public:
  bool Aggregate = true;
  bool AggregatePriority = true;
  bool HideCompleted = false;
  bool CompletedAtTheEnd = true;

  std::map<std::int32_t, TModelTask> tasks;
  std::vector<std::int32_t> order;

  bool Alive(std::int32_t id) const {
    const auto t = tasks.find(id);
    return t != tasks.end() && !t->second.Deleted;
  }
  // The parent the tree shows: none while the stored one is deleted.
  std::int32_t ShownParent(std::int32_t id) const {
    const std::int32_t p = tasks.at(id).Parent;
    return Alive(p) ? p : 0;
  }
  // The subtasks in list order: what the rolled-up values read.
  std::vector<std::int32_t> Subtasks(std::int32_t parent) const {
    std::vector<std::int32_t> children;
    for (const std::int32_t id : order) {
      if (Alive(id) && ShownParent(id) == parent) children.push_back(id);
    }
    return children;
  }
  // The subtasks as the tree orders them.
  std::vector<std::int32_t> Children(std::int32_t parent) const {
    std::vector<std::int32_t> children = Subtasks(parent);
    if (CompletedAtTheEnd) {
      std::stable_partition(children.begin(), children.end(),
                            [this](std::int32_t c) { return Completed(c) < 100; });
    }
    return children;
  }
  // The task and its living descendants, parents first, children in tree
  // order, or (inListOrder) in list order: how a copy walks what it copies.
  std::vector<std::int32_t> Subtree(std::int32_t id, bool inListOrder = false) const {
    std::vector<std::int32_t> out{id};
    for (const std::int32_t child : inListOrder ? Subtasks(id) : Children(id)) {
      const std::vector<std::int32_t> below = Subtree(child, inListOrder);
      out.insert(out.end(), below.begin(), below.end());
    }
    return out;
  }
  bool InSubtree(std::int32_t node, std::int32_t top) const {
    for (std::int32_t up = node; up != 0; up = ShownParent(up)) {
      if (up == top) return true;
    }
    return false;
  }

  // --- Rolled-up values
  std::int64_t Duration(std::int32_t id) const {
    const std::vector<std::int32_t> children = Subtasks(id);
    if (!Aggregate || children.empty()) return tasks.at(id).Duration;
    std::int64_t sum = 0;
    for (const std::int32_t c : children) sum += Duration(c);
    return sum;
  }
  int Completed(std::int32_t id) const {
    const std::vector<std::int32_t> children = Subtasks(id);
    if (!Aggregate || children.empty()) return tasks.at(id).Completed;
    const double n = static_cast<double>(children.size());
    double c = 0, d = 0, w = 0;
    for (const std::int32_t child : children) {
      const int cc = Completed(child);
      double dd = static_cast<double>(Duration(child));
      if (dd <= 0) dd = 1;
      c += cc;
      d += dd;
      w += dd * cc / 100.0;
    }
    if (d > n) {
      int result = static_cast<int>(std::nearbyint(w / d * 100.0));
      if (result == 100 && static_cast<int>(std::nearbyint(c / n)) != 100) result = 99;
      return result;
    }
    return static_cast<int>(std::nearbyint(c / n));
  }
  double BeginDate(std::int32_t id) const {
    if (!Aggregate) return tasks.at(id).BeginDate;
    double best = 0;
    for (const std::int32_t child : Subtasks(id)) {
      const double day = BeginDate(child);
      if (day != 0 && Completed(child) < 100 && (best == 0 || day < best)) best = day;
    }
    return best != 0 ? best : tasks.at(id).BeginDate;
  }
  int Priority(std::int32_t id) const {
    if (!Aggregate || !AggregatePriority) return tasks.at(id).Priority;
    int best = 8;
    bool any = false;
    for (const std::int32_t child : Subtasks(id)) {
      if (Completed(child) < 100) {
        best = std::min(best, Priority(child));
        any = true;
      }
    }
    return any ? best : tasks.at(id).Priority;
  }
  bool Visible(std::int32_t id) const {
    if (!HideCompleted || Completed(id) < 100) return true;
    const std::vector<std::int32_t> children = Children(id);
    return std::any_of(children.begin(), children.end(), [this](std::int32_t c) { return Visible(c); });
  }
  std::vector<std::int32_t> VisibleChildren(std::int32_t parent) const {
    std::vector<std::int32_t> out;
    for (const std::int32_t c : Children(parent)) {
      if (Visible(c)) out.push_back(c);
    }
    return out;
  }
  // Every visible task, parents first: what the tree's rows show.
  std::vector<std::int32_t> VisiblePreOrder(std::int32_t parent = 0) const {
    std::vector<std::int32_t> out;
    for (const std::int32_t c : VisibleChildren(parent)) {
      out.push_back(c);
      const std::vector<std::int32_t> below = VisiblePreOrder(c);
      out.insert(out.end(), below.begin(), below.end());
    }
    return out;
  }
  int Depth(std::int32_t id) const {
    int depth = 0;
    for (std::int32_t up = ShownParent(id); up != 0; up = ShownParent(up)) ++depth;
    return depth;
  }

  // --- Operations (the rules of the commands, on the model)
  void Add(std::int32_t id, std::int32_t parent, std::int32_t after) {
    TModelTask task;
    task.Parent = parent;
    tasks[id] = task;
    const auto at = std::find(order.begin(), order.end(), after);
    order.insert(at == order.end() ? order.end() : at + 1, id);
  }
  void MoveBefore(std::int32_t id, std::int32_t target) {
    if (id == target) return;
    order.erase(std::find(order.begin(), order.end(), id));
    order.insert(std::find(order.begin(), order.end(), target), id);
  }
  void MoveAfter(std::int32_t id, std::int32_t target) {
    if (id == target) return;
    order.erase(std::find(order.begin(), order.end(), id));
    order.insert(std::find(order.begin(), order.end(), target) + 1, id);
  }
  void MoveToEnd(std::int32_t id) {
    order.erase(std::find(order.begin(), order.end(), id));
    order.push_back(id);
  }
  void Delete(std::int32_t id) {
    for (const std::int32_t t : Subtree(id)) tasks[t].Deleted = true;
  }
};

}  // namespace zelvane::treetest
