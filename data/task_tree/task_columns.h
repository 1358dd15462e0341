// data/task_tree/task_columns.h
// The 18 columns of the task tree, addressed everywhere by their fixed index
// (never by where the user dragged them): what each shows, whether it is
// drawn (a picture, bar, check box or swatch painted over an empty text) and
// the settings (section "\Unsorted") that keep its width, visibility and
// position.
// Threads: pure data.
#pragma once

#include <QString>
#include <array>

namespace zelvane {

enum TTaskColumn : int {
  kColRowNumber = 0,
  kColTask = 1,
  kColFinished = 2,
  kColDuration = 3,
  kColScheduledDuration = 4,
  kColCreated = 5,
  kColDateCompleted = 6,
  kColDue = 7,
  kColCategories = 8,
  kColAssignees = 9,
  kColScheduled = 10,
  kColCompletion = 11,
  kColPriority = 12,
  kColColor = 13,
  kColStatus = 14,
  kColAttachments = 15,
  kColNotes = 16,
  kColPath = 17,
};
inline constexpr int kTaskColumnCount = 18;

struct TTaskColumnInfo {
  const char* HeaderText;   // English; the main window's text table localises it
  const char* SettingName;  // width; + "Visible", + "Pos"
  int FormWidth;            // the width the form starts with
  bool Drawn;               // the cell's text is empty and a picture is painted
};

const std::array<TTaskColumnInfo, kTaskColumnCount>& TaskColumns();

inline bool IsValidTaskColumn(int column) {
  return column >= 0 && column < kTaskColumnCount;
}
inline bool IsDrawnTaskColumn(int column) {
  return IsValidTaskColumn(column) && TaskColumns()[static_cast<std::size_t>(column)].Drawn;
}
// "TaskCol", "TaskColVisible", "TaskColPos" for column 1.
QString ColumnWidthSetting(int column);
QString ColumnVisibleSetting(int column);
QString ColumnPositionSetting(int column);
// Columns whose cells are never edited in place: the row number, the
// Finished box and the completion bar (clicked instead), the scheduled
// duration, the schedule link and the path.
inline bool IsNeverEditedColumn(int column) {
  switch (column) {
    case kColRowNumber:
    case kColFinished:
    case kColScheduledDuration:
    case kColScheduled:
    case kColCompletion:
    case kColPath:
      return true;
    default:
      return !IsValidTaskColumn(column);
  }
}
// Whether the column has a visibility setting (the Path column has none: it
// shows exactly in flat view).
inline bool HasVisibleSetting(int column) {
  return IsValidTaskColumn(column) && column != kColPath;
}
// The order in which stored positions are applied: 0..14, 17, 15, 16.
const std::array<int, kTaskColumnCount>& PositionApplyOrder();

}  // namespace zelvane
