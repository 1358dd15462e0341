#include "data/shared/display_switches.h"

namespace zelvane {

bool AggregateParentPropOn = true;
bool AggregatePriorityOn = false;
bool BoldParentTasksOn = true;
bool BoldRootTasksOn = false;
int TaskColorMode = 0;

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
