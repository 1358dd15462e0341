/*
 * Writes a single task through the store of the list that owns it; a node without an item is
 * skipped.
 */
#include "data/task_tree/task_tree_save.h"

#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/items/item_store.h"

namespace zelvane {

void SaveOrReloadTask(TAppointment& item) {
  TItemStore& store = item.List()->Store();
  try {
    store.SaveTask(item);
  } catch (...) {
    try {
      store.ReloadTask(item);
    } catch (...) {
      // The first error is the one to report.
    }
    // With the inner handler finished, this rethrows the save's error, not one from the reload.
    throw;
  }
}

void SaveTouchedNode(TTaskTreeModel& model, TNodeId node) {
  TAppointment* item = model.NodeItem(node);
  if (item == nullptr) return;
  // Touched before the save, because a failed save throws and would skip any later call.
  model.Touch(node);
  SaveOrReloadTask(*item);
}

}  // namespace zelvane
