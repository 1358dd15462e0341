/*
 * Carries an in-place edit of a task cell from permission to storage. MayEditCell judges the
 * column against the selection, CommitTargets narrows the selection to the nodes the edit applies
 * to, and CommitCellText takes that list, writes the text into the items and saves them. An empty
 * target list, as after Cancel, writes nothing.
 */
#include "data/task_tree/task_cell_commit.h"

#include <algorithm>

#include "data/items/appointment.h"
#include "data/shared/control_lists.h"
#include "data/shared/display_switches.h"
#include "data/shared/durations.h"
#include "data/task_tree/task_cells.h"
#include "data/task_tree/task_columns.h"
#include "data/task_tree/task_tree_save.h"

namespace zelvane {

namespace {

bool CompletionDateEditable(TAppointment& item) {
  // Must stay the same condition as in TaskCellText, which shows a completion date under it;
  // otherwise a cell could be edited whose date is not shown.
  return item.GetCompleted() == 100 || (!item.RecurringString().isEmpty() && item.GetDateCompleted() > 0);
}

void WriteCell(TAppointment& item, int column, const QString& text) {
  switch (column) {
    case kColTask:
      item.SetDescription(text);
      break;
    case kColDuration:
      item.SetDuration(ParseDuration(text));
      break;
    case kColCreated:
      item.DateCreated = ReadShortDate(text).value_or(item.DateCreated);
      break;
    case kColDateCompleted:
      item.SetDateCompleted(ReadShortDate(text).value_or(item.GetDateCompleted()));
      break;
    case kColDue:
      item.SetBeginDate(ReadShortDate(text).value_or(item.GetBeginDate()));
      break;
    case kColCategories:
      item.SetCategoriesText(text, true, true);
      break;
    case kColAssignees:
      item.SetAssigneesText(text, true, true);
      break;
    case kColColor: {
      bool ok = false;
      const int color = text.trimmed().toInt(&ok);
      if (ok) item.Color = color;
      break;
    }
    case kColStatus: {
      // The name is looked up first because the index from StatusIndexFromName is cast to a status
      // without a further check.
      const auto known = std::find(StatusNames.begin(), StatusNames.end(), text);
      if (known == StatusNames.end()) break;
      item.Status = static_cast<TItemStatus>(StatusIndexFromName(text));
      if (item.Status == kStatusCompleted) {
        item.SetCompleted(100);
      } else if (item.GetCompleted() == 100) {
        // Kept aside and put back after SetCompleted, so that the status the user chose stands
        // whatever that call does to Status.
        const TItemStatus chosen = item.Status;
        item.SetCompleted(0);
        item.Status = chosen;
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace

bool MayEditCell(const TTaskTreeModel& model, const std::vector<TNodeId>& selected, int column) {
  if (IsNeverEditedColumn(column)) return false;
  switch (column) {
    case kColTask:
    case kColCreated:
      return true;
    default:
      break;
  }
  if (column == kColDateCompleted) {
    // One unsuitable task, or a node without an item, closes the cell for the whole selection.
    for (const TNodeId node : selected) {
      TAppointment* item = model.NodeItem(node);
      if (item == nullptr || !CompletionDateEditable(*item)) return false;
    }
  }
  const bool anyParent =
      std::any_of(selected.begin(), selected.end(), [&](TNodeId n) { return model.HasChildNodes(n); });
  return !anyParent || !IsAggregatedColumn(column);
}

std::vector<TNodeId> CommitTargets(TNodeId edited, const std::vector<TNodeId>& selected, int column,
                                   const std::function<TApplyAnswer()>& askApplyToAll) {
  if (column == kColTask || selected.size() <= 1) return {edited};
  // Without a function to ask, the answer counts as No and only the edited node changes.
  switch (askApplyToAll ? askApplyToAll() : TApplyAnswer::No) {
    case TApplyAnswer::Yes:
      return selected;
    case TApplyAnswer::No:
      return {edited};
    case TApplyAnswer::Cancel:
      return {};
  }
  return {};
}

void CommitCellText(TTaskTreeModel& model, const std::vector<TNodeId>& targets, int column, const QString& text) {
  // Lives until the loop is done, so that it spans the writes and saves of the whole edit.
  TTaskTreeModel::TChange change(model);
  for (const TNodeId node : targets) {
    TAppointment* item = model.NodeItem(node);
    if (item == nullptr) continue;
    WriteCell(*item, column, text);
    SaveTouchedNode(model, node);
  }
}

}  // namespace zelvane
