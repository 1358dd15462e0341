/*
 * Holds the switches as plain globals and refreshes them in one go from the settings store. Until
 * that first refresh the initial values below answer, and IsAggregatedColumn reads the current
 * switches on each call.
 */
#include "data/shared/display_switches.h"

#include "data/settings/program_settings.h"

namespace zelvane {

bool AggregateParentPropOn = true;
bool AggregatePriorityOn = false;
bool BoldParentTasksOn = true;
bool BoldRootTasksOn = false;
TTaskColorMode TaskColorMode = TTaskColorMode::Plain;

TTaskColorMode TaskColorModeFromSetting(int value) {
  switch (value) {
    case 1:
      return TTaskColorMode::Text;
    case 2:
      return TTaskColorMode::Background;
    default:
      return TTaskColorMode::Plain;
  }
}

void ReadDisplaySwitches() {
  const TKeyValues& values = Settings().Values();
  AggregateParentPropOn = values.GetValue(QStringLiteral("AggregateParentProp")).toBool();
  AggregatePriorityOn = values.GetValue(QStringLiteral("AggregatePriority")).toBool();
  BoldParentTasksOn = values.GetValue(QStringLiteral("BoldParentTasks")).toBool();
  BoldRootTasksOn = values.GetValue(QStringLiteral("BoldRootTasks")).toBool();
  // Mapped rather than cast, so a stored 7 becomes Plain instead of an enum value without a name.
  TaskColorMode = TaskColorModeFromSetting(values.GetValue(QStringLiteral("TaskColor")).toInt());
}

bool IsAggregatedColumn(int column) {
  // This switch gates the rest: with it off, column 12 gives false even while AggregatePriorityOn
  // is true.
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
