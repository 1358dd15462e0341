// data/task_tree/task_sort.h
// The order of sibling tasks in the task tree.
//
// Settings (TTaskSortSettings::FromSettings): "SortCol" and "SortDesc" order
// the top-level tasks, and all tasks while "SecSortCol" is -1; otherwise
// "SecSortCol" orders subtasks, in the root direction reversed once more by
// "SecSortDesc". "ManualSorting" orders every level by the item list (the
// stored TaskOrder). "CompletedAtTheEnd" puts finished tasks after the
// others at every level and in either direction.
// Keys, by column: 1 description, 8 categories, 9 assignees, 17 path by
// character code (case-sensitive); 2 and 11 completion; 3 duration; 4
// scheduled duration; 5, 6, 7 the day of the created, completion and due
// date, undated last in ascending order; 10 scheduled or not; 12 priority
// (Highest first); 13 colour number (highest first); 14 status; 15 number of
// attachments; 16 length of the stored notes. Other columns tie.
// Every key compares by the sign of a comparison of the full values (no
// wrapped differences), so the order is a strict weak order; ties fall back
// to the item list's order, so the result is one total order.
// Keys are computed once per item and sort (MakeSortKey), not per
// comparison: rolled-up values walk subtrees.
// Threads: user-interface thread only.
#pragma once

#include <QString>
#include <cstdint>

namespace zelvane {

class TAppointment;

struct TTaskSortSettings {
  int SortCol = 1;
  bool SortDesc = false;
  int SecSortCol = -1;
  bool SecSortDesc = false;
  bool ManualSorting = false;
  bool CompletedAtTheEnd = true;

  static TTaskSortSettings FromSettings();
  // The column that orders the children of a top-level parent (true) or of a
  // subtask (false): SortCol for the top level, for every level in manual
  // order and while SecSortCol is -1, else SecSortCol.
  int ColumnFor(bool topLevel) const;
  bool DescendingFor(bool topLevel) const;
};

struct TTaskSortKey {
  bool Done = false;          // completion 100
  std::int64_t Number = 0;    // numeric keys
  QString Text;               // text keys
  int ListIndex = 0;          // the item's place in its list: manual order and ties
};

TTaskSortKey MakeSortKey(TAppointment& item, int column);
// <0, 0 or >0: a before, tied with, or after b for the given column, ascending.
int CompareColumnKeys(const TTaskSortKey& a, const TTaskSortKey& b, int column);
// Whether a stands before b among siblings that are top-level (topLevel) or
// subtasks, with keys made for settings.ColumnFor(topLevel).
bool TaskSortsBefore(const TTaskSortKey& a, const TTaskSortKey& b, bool topLevel, const TTaskSortSettings& settings);

}  // namespace zelvane
