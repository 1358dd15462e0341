/*
 * Holds the fixed table of task tree columns and derives the names of their settings from it.
 */
#include "data/task_tree/task_columns.h"

namespace zelvane {

// The entry's place is the column index, so the entries must keep the order of TTaskColumn. The
// header "Completed" stands for both column 6 and column 11; only the index or the setting name
// tells them apart.
const std::array<TTaskColumnInfo, kTaskColumnCount>& TaskColumns() {
  // Columns the form leaves at the tree's default width start at 50.
  static const std::array<TTaskColumnInfo, kTaskColumnCount> columns{{
      {"", "RowCol", 30, true},
      {"Task", "TaskCol", 150, false},
      {"Finished", "FinCol", 35, true},
      {"Duration", "DurCol", 55, false},
      {"Sch. Duration", "SchDurCol", 55, false},
      {"Created", "CreCol", 68, false},
      {"Completed", "DComplCol", 68, false},
      {"By", "DueCol", 68, false},
      {"Categories", "ProjCol", 50, false},
      {"Assignees", "AssCol", 50, false},
      {"Scheduled", "SchCol", 35, true},
      {"Completed", "ComplCol", 50, true},
      {"Priority", "PriCol", 35, true},
      {"Color", "ColorCol", 35, true},
      {"Status", "StatCol", 50, false},
      {"Attachments", "AttCol", 35, true},
      {"Notes present", "NotesCol", 35, true},
      {"Path", "PathCol", 100, false},
  }};
  return columns;
}

QString ColumnWidthSetting(int column) {
  // at() throws std::out_of_range for an index outside 0 to 17; the two functions below build on
  // this name and so behave alike.
  return QString::fromLatin1(TaskColumns().at(static_cast<std::size_t>(column)).SettingName);
}

QString ColumnVisibleSetting(int column) {
  return ColumnWidthSetting(column) + QStringLiteral("Visible");
}

QString ColumnPositionSetting(int column) {
  return ColumnWidthSetting(column) + QStringLiteral("Pos");
}

const std::array<int, kTaskColumnCount>& PositionApplyOrder() {
  // Each index must occur exactly once, or a stored position would be left out or applied twice.
  static const std::array<int, kTaskColumnCount> order{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17, 15, 16};
  return order;
}

}  // namespace zelvane
