// tests/data/items/item_fixtures.h
// Small fixtures for the item model's logic tests: a store that records what
// the model saves (no data file), the display switches set for one test, and
// items made in a list with given IDs.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/items/item_store.h"
#include "data/shared/display_switches.h"
#include "platform/date_time.h"
#include "tests/data/qstring_printer.h"

namespace zelvane::itemtest {

class RecordingStore : public TItemStore {
 public:
  void SaveTask(TAppointment& item) override {
    savedTasks.push_back(&item);
    if (item.ID() == 0) item.SetID(nextID++);
  }
  void SaveScheduled(TAppointment& item) override {
    savedScheduled.push_back(&item);
    if (item.ID() == 0) item.SetID(nextID++);
  }
  void MarkDeleted(TAppointment& item) override { deletedIDs.push_back(item.ID()); }

  std::vector<TAppointment*> savedTasks;
  std::vector<TAppointment*> savedScheduled;
  std::vector<std::int32_t> deletedIDs;
  std::int32_t nextID = 100000;
};

// Sets the roll-up switches for one test and puts the old values back.
class ScopedSwitches {
 public:
  ScopedSwitches(bool aggregate, bool priority)
      : m_aggregate(AggregateParentPropOn), m_priority(AggregatePriorityOn) {
    AggregateParentPropOn = aggregate;
    AggregatePriorityOn = priority;
  }
  ~ScopedSwitches() {
    AggregateParentPropOn = m_aggregate;
    AggregatePriorityOn = m_priority;
  }

 private:
  bool m_aggregate;
  bool m_priority;
};

// An item of `list` with an ID, appended to it.
inline TAppointment* AddItem(TAppointmentList& list, std::int32_t id, bool task, std::int32_t parentID = 0) {
  auto* item = new TAppointment(&list);
  item->IsATask = task;
  item->SetID(id);
  if (parentID != 0) item->SetID_Parent(parentID);
  list.Add(item);
  return item;
}

inline double Day(int year, int month, int day) {
  return platform::EncodeDate(year, month, day);
}
inline double At(int year, int month, int day, int hour, int minute = 0) {
  return platform::EncodeDate(year, month, day) + platform::EncodeTime(hour, minute, 0, 0);
}

}  // namespace zelvane::itemtest
