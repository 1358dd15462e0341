#include "data/task_tree/task_tree_moves.h"

#include <algorithm>
#include <unordered_set>

#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/items/item_store.h"
#include "data/task_tree/task_tree_save.h"

namespace zelvane {

namespace {

// The next (or previous) sibling that is visible and not selected. While
// finished tasks are kept at the end, only a sibling on the same side of that
// line counts: the order of the list decides nothing across it, and taking
// the place of a task on the other side would throw the task to the far end
// of the list (Down on the last unfinished task put it first).
TNodeId StepSibling(const TTaskTreeModel& model, TNodeId node, bool up,
                    const std::unordered_set<TNodeId>& chosen) {
  const std::vector<TNodeId>& siblings = model.ChildNodes(model.ParentNode(node));
  const auto at = std::find(siblings.begin(), siblings.end(), node);
  if (at == siblings.end()) return kNoNode;
  const bool byDone = model.SortSettings().CompletedAtTheEnd;
  const bool done = model.NodeItem(node)->GetCompleted() == 100;
  const auto fits = [&](TNodeId s) {
    return model.IsVisible(s) && chosen.count(s) == 0 &&
           (!byDone || (model.NodeItem(s)->GetCompleted() == 100) == done);
  };
  if (up) {
    for (auto s = std::make_reverse_iterator(at); s != siblings.rend(); ++s) {
      if (fits(*s)) return *s;
    }
  } else {
    for (auto s = at + 1; s != siblings.end(); ++s) {
      if (fits(*s)) return *s;
    }
  }
  return kNoNode;
}

TNodeId PreviousSibling(const TTaskTreeModel& model, TNodeId node) {
  const std::vector<TNodeId>& siblings = model.ChildNodes(model.ParentNode(node));
  const auto at = std::find(siblings.begin(), siblings.end(), node);
  return at == siblings.begin() || at == siblings.end() ? kNoNode : *(at - 1);
}

// MoveTask that puts the list entry back when the save fails.
void MoveTaskOrRestore(TAppointmentList& list, int from, int to) {
  try {
    list.MoveTask(from, to);
  } catch (...) {
    if (from != to) list.Move(to, from);
    throw;
  }
}

// The task's new parent, saved; on failure the task is read back from its
// row and the error goes on.
void SetParentAndSave(TAppointment& item, TAppointment* parent) {
  item.SetParent(parent);
  SaveOrReloadTask(item);
}

// A node for `item` under `parent` and nodes for its subtasks in list
// order; in flat view a node for each task of the subtree that has no
// subtasks, at the top level. Returns the item's node (kNoNode in flat view
// when it has subtasks).
TNodeId AddSubtreeNodes(TTaskTreeModel& model, TAppointment* item, TNodeId parent) {
  TAppointmentList& list = *model.List();
  auto subtasks = [&list](const TAppointment* of) {
    std::vector<TAppointment*> tasks;
    for (TAppointment* child : list.Children(of)) {
      if (child->IsATask) tasks.push_back(child);
    }
    std::sort(tasks.begin(), tasks.end(),
              [](const TAppointment* a, const TAppointment* b) { return a->GetIndex() < b->GetIndex(); });
    return tasks;
  };
  struct Frame {
    TAppointment* item;
    TNodeId parent;
  };
  TNodeId top = kNoNode;
  std::vector<Frame> stack{{item, parent}};
  std::unordered_set<const TAppointment*> seen;
  while (!stack.empty()) {
    const Frame frame = stack.back();
    stack.pop_back();
    if (!seen.insert(frame.item).second) continue;
    const std::vector<TAppointment*> children = subtasks(frame.item);
    TNodeId node = kNoNode;
    if (!model.FlatView() || children.empty()) {
      node = model.AddNode(frame.item, model.FlatView() ? kRootNode : frame.parent);
    }
    if (frame.item == item) top = node;
    for (auto child = children.rbegin(); child != children.rend(); ++child) stack.push_back({*child, node});
  }
  return top;
}

std::vector<TAppointment*> ItemsOf(const TTaskTreeModel& model, const std::vector<std::int32_t>& ids) {
  std::vector<TAppointment*> items;
  for (const std::int32_t id : ids) {
    TAppointment* item = model.List() != nullptr ? model.List()->FindByID(id) : nullptr;
    if (item != nullptr) items.push_back(item);
  }
  return items;
}

// Whether moving `nodes` under `newParent` would put a task below itself.
bool MakesCycle(const TTaskTreeModel& model, const std::vector<TNodeId>& nodes, TNodeId newParent) {
  return std::any_of(nodes.begin(), nodes.end(),
                     [&](TNodeId node) { return model.IsInSubtree(newParent, node); });
}

std::vector<TNodeId> NodesOf(const TTaskTreeModel& model, const std::vector<TAppointment*>& items) {
  std::vector<TNodeId> nodes;
  for (TAppointment* item : items) {
    if (item->IsATask) {
      const TNodeId node = model.NodeOf(item);
      if (node != kNoNode) nodes.push_back(node);
    }
  }
  return nodes;
}

void ExpandAncestors(TTaskTreeModel& model, TNodeId node) {
  for (TNodeId up = model.ParentNode(node); model.IsNode(up); up = model.ParentNode(up)) model.SetExpanded(up, true);
}

// Moves one node for a paste or a drop; a failed save puts the task and its
// node back where the task's row says and records it.
void MoveOne(TTaskTreeModel& model, TNodeId node, TNodeId newParent, const std::function<void()>& reorder,
             TMoveOutcome& outcome) {
  TAppointmentList& list = *model.List();
  TAppointment* item = model.NodeItem(node);
  const TNodeId oldParent = model.ParentNode(node);
  const int oldIndex = item->GetIndex();
  try {
    if (!model.FlatView()) {
      model.MoveNode(node, newParent);
      item->SetParent(model.NodeItem(newParent));
    }
    if (reorder) {
      reorder();  // saves the task with its new TaskOrder
    } else {
      list.Store().SaveTask(*item);
    }
    outcome.Moved.push_back(node);
  } catch (...) {
    const int index = item->GetIndex();
    if (index != oldIndex && index >= 0) list.Move(index, oldIndex);
    try {
      list.Store().ReloadTask(*item);
    } catch (...) {
      // Reported below all the same.
    }
    const TNodeId back = model.NodeOf(item->GetParent());
    model.MoveNode(node, back != kNoNode && !model.FlatView() ? back : (model.FlatView() ? kRootNode : oldParent));
    outcome.FailedTasks << item->Description;
  }
}

}  // namespace

// --- Enabled states

bool CanMoveUp(const TTaskTreeModel& model, const std::vector<TNodeId>& selected) {
  const std::unordered_set<TNodeId> chosen(selected.begin(), selected.end());
  return std::any_of(selected.begin(), selected.end(),
                     [&](TNodeId n) { return StepSibling(model, n, true, chosen) != kNoNode; });
}

bool CanMoveDown(const TTaskTreeModel& model, const std::vector<TNodeId>& selected) {
  const std::unordered_set<TNodeId> chosen(selected.begin(), selected.end());
  return std::any_of(selected.begin(), selected.end(),
                     [&](TNodeId n) { return StepSibling(model, n, false, chosen) != kNoNode; });
}

bool CanMoveLevelDown(const TTaskTreeModel& model, const std::vector<TNodeId>& selected) {
  if (selected.empty() || PreviousSibling(model, selected.front()) == kNoNode) return false;
  const TNodeId parent = model.ParentNode(selected.front());
  return std::all_of(selected.begin(), selected.end(), [&](TNodeId n) { return model.ParentNode(n) == parent; });
}

bool CanMoveToParent(const TTaskTreeModel& model, const std::vector<TNodeId>& selected) {
  return std::any_of(selected.begin(), selected.end(),
                     [&](TNodeId n) { return model.IsNode(n) && !model.IsTopLevel(n); });
}

std::vector<TNodeId> TopSelectedNodes(const TTaskTreeModel& model, const std::vector<TNodeId>& selected) {
  const std::unordered_set<TNodeId> chosen(selected.begin(), selected.end());
  std::vector<TNodeId> top;
  for (const TNodeId node : selected) {
    bool under = false;
    for (TNodeId up = model.ParentNode(node); !under && model.IsNode(up); up = model.ParentNode(up)) {
      under = chosen.count(up) != 0;
    }
    if (!under && model.IsNode(node)) top.push_back(node);
  }
  return top;
}

// --- Moves

void MoveTasksUpDown(TTaskTreeModel& model, const std::vector<TNodeId>& selected, bool up) {
  TAppointmentList& list = *model.List();
  const std::unordered_set<TNodeId> chosen(selected.begin(), selected.end());
  std::vector<TNodeId> order = selected;
  if (!up) std::reverse(order.begin(), order.end());
  TTaskTreeModel::TChange change(model);
  for (const TNodeId node : order) {
    const TNodeId sibling = StepSibling(model, node, up, chosen);
    if (sibling == kNoNode) continue;
    TAppointment* item = model.NodeItem(node);
    // The task takes the sibling's place: just above it going up, just
    // below it going down.
    model.Touch(node);
    MoveTaskOrRestore(list, item->GetIndex(), model.NodeItem(sibling)->GetIndex());
    model.SortChildrenNow(model.ParentNode(node));
  }
}

TNodeId MoveTasksLevelDown(TTaskTreeModel& model, const std::vector<TNodeId>& selected) {
  if (!CanMoveLevelDown(model, selected)) return kNoNode;
  const TNodeId target = PreviousSibling(model, selected.front());
  TAppointment* targetItem = model.NodeItem(target);
  TTaskTreeModel::TChange change(model);
  for (const TNodeId node : selected) {
    model.MoveNode(node, target);
    SetParentAndSave(*model.NodeItem(node), targetItem);
  }
  model.SetExpanded(target, true);
  return target;
}

std::vector<TNodeId> MoveTasksToParent(TTaskTreeModel& model, const std::vector<TNodeId>& selected) {
  std::vector<TNodeId> moved;
  TTaskTreeModel::TChange change(model);
  for (const TNodeId node : TopSelectedNodes(model, selected)) {
    const TNodeId parent = model.ParentNode(node);
    if (parent == kRootNode) continue;
    const TNodeId grandparent = model.ParentNode(parent);
    model.MoveNode(node, grandparent);
    SetParentAndSave(*model.NodeItem(node), model.NodeItem(grandparent));
    moved.push_back(node);
  }
  return moved;
}

// --- Copies

std::vector<TNodeId> DuplicateTasks(TTaskTreeModel& model, const std::vector<TNodeId>& selected) {
  std::vector<TNodeId> copies;
  TTaskTreeModel::TChange change(model);
  for (const TNodeId node : TopSelectedNodes(model, selected)) {
    const TNodeId parent = model.ParentNode(node);
    TAppointment* original = model.NodeItem(node);
    TAppointment* copy = original->CopyWithSubtasks(original->GetParent());
    const TNodeId added = AddSubtreeNodes(model, copy, parent);
    if (added != kNoNode) copies.push_back(added);
  }
  return copies;
}

TNodeId PasteParent(const TTaskTreeModel& model, TNodeId focused) {
  if (!model.IsNode(focused)) return kRootNode;
  return model.FlatView() ? model.ParentNode(focused) : focused;
}

bool CanPasteAt(const TTaskTreeModel& model, const std::vector<std::int32_t>& ids, bool cut, TNodeId focused) {
  const std::vector<TAppointment*> items = ItemsOf(model, ids);
  if (items.empty()) return false;
  if (!cut) return true;
  return !MakesCycle(model, NodesOf(model, items), PasteParent(model, focused));
}

std::vector<TNodeId> PasteCopies(TTaskTreeModel& model, const std::vector<std::int32_t>& ids, TNodeId focused) {
  std::vector<TNodeId> copies;
  const TNodeId parent = PasteParent(model, focused);
  TAppointment* parentItem = model.NodeItem(parent);
  TTaskTreeModel::TChange change(model);
  for (TAppointment* source : ItemsOf(model, ids)) {
    if (!source->IsATask) continue;
    TAppointment* copy = source->CopyWithSubtasks(model.FlatView() ? source->GetParent() : parentItem);
    const TNodeId added = AddSubtreeNodes(model, copy, parent);
    if (added != kNoNode) copies.push_back(added);
  }
  if (model.IsNode(parent)) model.SetExpanded(parent, true);
  return copies;
}

TMoveOutcome PasteMoves(TTaskTreeModel& model, const std::vector<std::int32_t>& ids, TNodeId focused) {
  TMoveOutcome outcome;
  const TNodeId parent = PasteParent(model, focused);
  TTaskTreeModel::TChange change(model);
  for (const TNodeId node : TopSelectedNodes(model, NodesOf(model, ItemsOf(model, ids)))) {
    if (model.IsInSubtree(parent, node)) continue;  // never below itself
    MoveOne(model, node, parent, {}, outcome);
  }
  for (const TNodeId node : outcome.Moved) ExpandAncestors(model, node);
  return outcome;
}

// --- Drops

namespace {

TNodeId DropParent(const TTaskTreeModel& model, TNodeId target, TDropMode mode) {
  switch (mode) {
    case TDropMode::OnNode:
      return target;
    case TDropMode::AboveNode:
    case TDropMode::BelowNode:
      return model.ParentNode(target);
    case TDropMode::AtEnd:
      return kRootNode;
  }
  return kRootNode;
}

}  // namespace

bool CanDropAt(const TTaskTreeModel& model, const std::vector<std::int32_t>& ids, TNodeId target, TDropMode mode) {
  if (mode != TDropMode::AtEnd && !model.IsNode(target)) return false;
  if (model.FlatView() && mode == TDropMode::OnNode) return false;
  const std::vector<TAppointment*> items = ItemsOf(model, ids);
  if (items.empty()) return false;
  const TNodeId parent = DropParent(model, target, mode);
  std::vector<TNodeId> nodes;
  for (TAppointment* item : items) {
    if (!item->IsATask) continue;  // a scheduled item from a planner
    const TNodeId node = model.NodeOf(item);
    if (node == kNoNode) return false;
    nodes.push_back(node);
  }
  return !MakesCycle(model, nodes, parent);
}

TMoveOutcome DropItems(TTaskTreeModel& model, const std::vector<std::int32_t>& ids, TNodeId target, TDropMode mode) {
  TMoveOutcome outcome;
  if (!CanDropAt(model, ids, target, mode)) return outcome;
  TAppointmentList& list = *model.List();
  TTaskTreeModel::TChange change(model);
  std::vector<TNodeId> nodes;
  for (TAppointment* item : ItemsOf(model, ids)) {
    if (item->IsATask) {
      nodes.push_back(model.NodeOf(item));
      continue;
    }
    // A scheduled item from a planner: one that belongs to a task leaves the
    // schedule and its task is selected; a free one becomes a task here.
    const TNodeId taskNode = model.NodeOf(item->GetLinked());
    bool deleteIt = false;
    item->ConvertToTask(deleteIt);
    if (deleteIt) {
      list.DeleteItem(item);
      outcome.Select = taskNode;
      continue;
    }
    const TNodeId node = model.AddNode(item, kRootNode);
    list.Store().SaveScheduled(*item);
    nodes.push_back(node);
  }
  nodes = TopSelectedNodes(model, nodes);
  const TNodeId newParent = DropParent(model, target, mode);
  const bool manual = model.SortSettings().ManualSorting;
  // Below a node, the last one first, so that the moved tasks keep their order.
  if (manual && mode == TDropMode::BelowNode) std::reverse(nodes.begin(), nodes.end());
  TAppointment* targetItem = model.NodeItem(target);
  const bool besideTarget = mode == TDropMode::AboveNode || mode == TDropMode::BelowNode;
  for (const TNodeId node : nodes) {
    // Dropped on its own edge, a task stays where it is.
    if (node == newParent || (besideTarget && node == target)) continue;
    TAppointment* item = model.NodeItem(node);
    std::function<void()> reorder;
    if (manual) {
      reorder = [&list, item, targetItem, mode] {
        const int from = item->GetIndex();
        int to = list.Count() - 1;
        if (mode == TDropMode::AboveNode || mode == TDropMode::BelowNode) {
          const int at = targetItem->GetIndex();
          to = mode == TDropMode::AboveNode ? (from < at ? at - 1 : at) : (from < at ? at : at + 1);
        }
        MoveTaskOrRestore(list, from, to);
      };
    }
    MoveOne(model, node, newParent, reorder, outcome);
  }
  for (const TNodeId node : outcome.Moved) ExpandAncestors(model, node);
  if (outcome.Select == kNoNode && !outcome.Moved.empty()) outcome.Select = outcome.Moved.front();
  return outcome;
}

}  // namespace zelvane
