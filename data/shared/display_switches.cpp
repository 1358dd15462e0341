#include "data/globals.h"

namespace zelvane {

bool AggregateParentPropOn = true;
bool AggregatePriorityOn = false;
bool BoldParentTasksOn = true;

namespace {

TRegistryCenter*& Registered() {
  static TRegistryCenter* store = nullptr;
  return store;
}

}  // namespace

TRegistryCenter& Settings() {
  if (Registered()) return *Registered();
  static TRegistryCenter defaults;
  return defaults;
}

void SetSettings(TRegistryCenter* store) {
  Registered() = store;
}

bool IsAggregatedColumn(int column) {
  if (!AggregateParentPropOn) return false;
  switch (column) {
    case 2:
    case 3:
    case 4:
    case 6:
    case 7:
    case 11:
      return true;
    case 12:
      return AggregatePriorityOn;
    default:
      return false;
  }
}

}  // namespace zelvane
