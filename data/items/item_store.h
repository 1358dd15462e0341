// data/items/item_store.h
// TItemStore: where the item model writes the items it changes by itself
// (a scheduled item made from a task, a task moved in the manual order, the
// items relinked when one is removed, the rows marked deleted). The item
// lists save through one; by default it is the data module's store, which
// writes through TDM's Q_Task and Q_App (appointment_persistence.cpp) and
// does nothing while no data module is set (the item model on its own, as
// its logic tests use it). Tests may set a recording store on a list.
// Threads: user-interface thread only.
#pragma once

#include <functional>

namespace zelvane {

class TAppointment;

class TItemStore {
 public:
  virtual ~TItemStore() = default;
  // TAppointment::SaveToDataset through Q_Task.
  virtual void SaveTask(TAppointment& item) = 0;
  // TAppointment::SaveToDataset through Q_App.
  virtual void SaveScheduled(TAppointment& item) = 0;
  // Marks the item's Q_Task row deleted when the row is found.
  virtual void MarkDeleted(TAppointment& item) = 0;
  // Reads a task back from its Q_Task row, undoing a change whose save
  // failed; nothing when the row is not found (or no data module is set).
  virtual void ReloadTask(TAppointment& item) { (void)item; }
  // Runs the writes of `work` as one: the data module's store runs them in
  // one transaction committed with a flush (joining one already open), so a
  // deleted subtree is marked whole or not at all, with one flush.
  virtual void AsOne(const std::function<void()>& work) { work(); }
};

TItemStore& DataModuleItemStore();

}  // namespace zelvane
