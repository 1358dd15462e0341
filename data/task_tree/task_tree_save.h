// data/task_tree/task_tree_save.h
// Saving the task of a node from the tree's commands: through the list's item
// store, and when the save fails the task is read back from its row (the
// tree must never show a change that is not stored) before the error goes
// on. The node is touched either way, so the change that ends sorts and
// filters around it.
// Threads: user-interface thread only.
#pragma once

#include "data/task_tree/task_tree_model.h"

namespace zelvane {

class TAppointment;

// Inside a TTaskTreeModel::TChange.
void SaveTouchedNode(TTaskTreeModel& model, TNodeId node);
// The item through its list's store; on failure it is reloaded from its row
// and the error rethrown.
void SaveOrReloadTask(TAppointment& item);

}  // namespace zelvane
