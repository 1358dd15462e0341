/*
 * Carries out the task commands by changing the item, the list and the tree model together. Most
 * commands open a TChange, alter items or nodes and save while it is open; when it closes, the
 * model filters, sorts and renews its rows once for the whole command. New tasks are made first,
 * with parent and defaults set, and only then placed and saved. Deletion runs the other way: the
 * nodes leave the model and its change closes before the list deletes the items.
 */
#include "data/task_tree/task_tree_edits.h"

#include <algorithm>
#include <unordered_set>

#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/items/item_store.h"
#include "data/shared/clock.h"
#include "data/task_tree/task_tree_save.h"

namespace zelvane {

namespace {

// Categories and assignees are decided separately, the filter's value going before the parent's.
// With filter category 4, no filter assignee and a parent that has category 2 and assignee 7, an
// inheriting task gets category 4 and assignee 7.
void TakeDefaults(TAppointment& item, TAppointment* parent, const TFilterDefaults& defaults, bool inherit) {
  if (defaults.CategoryID > 0) {
    item.SetCategoryIDs({defaults.CategoryID});
  } else if (inherit && parent != nullptr && !parent->CategoryIDs().empty()) {
    item.SetCategoryIDs(parent->CategoryIDs());
  }
  if (defaults.AssigneeID > 0) {
    item.SetAssigneeIDs({defaults.AssigneeID});
  } else if (inherit && parent != nullptr && !parent->AssigneeIDs().empty()) {
    item.SetAssigneeIDs(parent->AssigneeIDs());
  }
}

}  // namespace

TAppointment* MakeNewTask(TAppointmentList& list, TAppointment* parent, const TFilterDefaults& defaults,
                          bool inheritFromParent) {
  // Frees the item if a step before release throws. After the return the caller holds a bare
  // pointer until it places the task.
  auto item = std::make_unique<TAppointment>(&list);
  item->SetIsATask(true);
  item->BeginDate = 0;
  item->Time = 0;
  item->DateCreated = ClockToday();
  item->SetParent(parent);
  TakeDefaults(*item, parent, defaults, inheritFromParent);
  return item.release();
}

TNodeId PlaceNewTask(TTaskTreeModel& model, TAppointment* item, TNodeId besideNode, TNodeId underNode) {
  TAppointmentList& list = *model.List();
  // Closes when the function returns, after MoveTask, so the tree is sorted by the final list
  // position.
  TTaskTreeModel::TChange change(model);
  TNodeId node = kNoNode;
  // List and tree are filled separately and both need the item. When both nodes are given,
  // underNode wins.
  if (model.IsNode(underNode)) {
    list.Add(item);
    node = model.AddNode(item, underNode);
  } else if (model.IsNode(besideNode)) {
    // A task beside the one at list index 5 goes in at index 6, and AddNode puts its node directly
    // after besideNode.
    list.Insert(model.NodeItem(besideNode)->GetIndex() + 1, item);
    node = model.AddNode(item, model.ParentNode(besideNode), besideNode);
  } else {
    list.Add(item);
    node = model.AddNode(item, kRootNode);
  }
  // Moving onto its own place gives it a TaskOrder between its neighbours,
  // and saves it.
  const int index = item->GetIndex();
  list.MoveTask(index, index);
  return node;
}

TNodeId AddQuickTask(TTaskTreeModel& model, TNodeId firstSelected, bool asChild, const TFilterDefaults& defaults) {
  TAppointmentList& list = *model.List();
  const bool selected = model.IsNode(firstSelected);
  const TNodeId parentNode = !selected ? kRootNode : (asChild ? firstSelected : model.ParentNode(firstSelected));
  // NodeItem gives null for the root, which makes the new task a top-level one.
  TAppointment* parent = model.NodeItem(parentNode);
  // The parent is the task's from the start: the first save stores it there.
  TAppointment* item = MakeNewTask(list, parent, defaults, true);
  const bool insertBeside = selected && !asChild;
  return PlaceNewTask(model, item, insertBeside ? firstSelected : kNoNode, asChild && selected ? firstSelected : kNoNode);
}

// Call it before the delete, since a removed node no longer has a parent or siblings to search.
// With siblings A, B, C, D and B and C selected, the answer is D, or A when D is hidden.
TNodeId NodeToSelectAfterDelete(const TTaskTreeModel& model, const std::vector<TNodeId>& selected) {
  if (selected.empty()) return kNoNode;
  const std::unordered_set<TNodeId> chosen(selected.begin(), selected.end());
  const TNodeId first = selected.front();
  const std::vector<TNodeId>& siblings = model.ChildNodes(model.ParentNode(first));
  const auto at = std::find(siblings.begin(), siblings.end(), first);
  for (auto next = at; next != siblings.end(); ++next) {
    if (chosen.count(*next) == 0 && model.IsVisible(*next)) return *next;
  }
  // A reverse iterator made from a position points at the element before it, so this scan begins
  // with the previous sibling.
  for (auto previous = std::make_reverse_iterator(at); previous != siblings.rend(); ++previous) {
    if (chosen.count(*previous) == 0 && model.IsVisible(*previous)) return *previous;
  }
  for (TNodeId up = model.ParentNode(first); model.IsNode(up); up = model.ParentNode(up)) {
    if (chosen.count(up) == 0) return up;
  }
  return kNoNode;
}

void DeleteTaskNodes(TTaskTreeModel& model, const std::vector<TNodeId>& selected,
                     const std::function<void(TAppointment*)>& leaving) {
  TAppointmentList& list = *model.List();
  std::unique_ptr<TAppointmentList> doomed = TAppointmentList::CreateView();
  // An item counts once even when its node is reached twice, so it is reported and added to the
  // doomed list a single time.
  std::unordered_set<const TAppointment*> noted;
  {
    // The inner block closes this change before DeleteItems runs. Its end sorts and filters and
    // makes views repaint, all of which must happen without nodes whose items are about to go.
    TTaskTreeModel::TChange change(model);
    // Backwards through tree order, a selected subtask goes before its selected parent, whose
    // subtree then no longer contains it.
    for (auto node = selected.rbegin(); node != selected.rend(); ++node) {
      if (!model.IsNode(*node)) continue;  // below a node deleted already
      for (const TNodeId n : model.Subtree(*node)) {
        TAppointment* item = model.NodeItem(n);
        if (!noted.insert(item).second) continue;
        if (leaving) leaving(item);
        doomed->Add(item);
      }
      // The nodes go before their items are freed.
      model.RemoveNode(*node);
    }
  }
  try {
    list.DeleteItems(*doomed);
  } catch (...) {
    // Some rows may not be marked: show what the list still holds.
    model.Rebuild();
    throw;
  }
}

void SetTasksCompleted(TTaskTreeModel& model, const std::vector<TNodeId>& selected, int percent) {
  // One change around the loop gives one sort and one layout signal for the whole selection.
  TTaskTreeModel::TChange change(model);
  for (const TNodeId node : selected) {
    if (TAppointment* item = model.NodeItem(node)) {
      item->SetCompleted(percent);
      SaveTouchedNode(model, node);
    }
  }
}

void StepTaskCompleted(TTaskTreeModel& model, TNodeId node, int step) {
  TAppointment* item = model.NodeItem(node);
  if (item == nullptr) return;
  const int now = item->GetCompleted();
  int next = now + step;
  // Stepping by 10, 95 goes to 100 because 95 >= 90, and 42 goes to 52 without rounding to tens.
  // Downwards, 5 goes to 0 because 5 <= 10.
  if (step > 0 && now >= 100 - step) next = 100;
  if (step < 0 && now <= -step) next = 0;
  TTaskTreeModel::TChange change(model);
  item->SetCompleted(next);
  SaveTouchedNode(model, node);
}

void ToggleTaskFinished(TTaskTreeModel& model, TNodeId node) {
  TAppointment* item = model.NodeItem(node);
  if (item == nullptr) return;
  TTaskTreeModel::TChange change(model);
  // Anything but exactly 100 counts as unfinished, so 60 becomes 100 and not 0.
  item->SetCompleted(item->GetCompleted() == 100 ? 0 : 100);
  SaveTouchedNode(model, node);
}

void StepTasksPriority(TTaskTreeModel& model, const std::vector<TNodeId>& selected, bool up) {
  TTaskTreeModel::TChange change(model);
  for (const TNodeId node : selected) {
    TAppointment* item = model.NodeItem(node);
    if (item == nullptr) continue;
    const int priority = static_cast<int>(item->GetPriority());
    // A smaller number is a higher priority, so up turns 4 into 3. At either end the value stays
    // as it is.
    if (up && priority > kPriorityHighest) item->SetPriority(static_cast<TItemPriority>(priority - 1));
    if (!up && priority < kPriorityLowest) item->SetPriority(static_cast<TItemPriority>(priority + 1));
    SaveTouchedNode(model, node);
  }
}

void SetTaskPriority(TTaskTreeModel& model, TNodeId node, int priority) {
  TAppointment* item = model.NodeItem(node);
  if (item == nullptr) return;
  TTaskTreeModel::TChange change(model);
  // Clamped before the cast, so 12 becomes 8 and the enum gets no value outside 0..8.
  item->SetPriority(static_cast<TItemPriority>(std::clamp(priority, 0, 8)));
  SaveTouchedNode(model, node);
}

void SaveTaskNode(TTaskTreeModel& model, TNodeId node) {
  TTaskTreeModel::TChange change(model);
  SaveTouchedNode(model, node);
}

}  // namespace zelvane
