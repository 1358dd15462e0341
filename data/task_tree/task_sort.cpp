/*
 * Turns an item and a column into a small key and orders siblings by comparing such keys. The
 * settings are read first, ColumnFor names the column for a level, MakeSortKey makes one key per
 * item for it, and TaskSortsBefore compares two keys, asking the settings for column and direction
 * again. A key fills either Text or Number, so keys and comparison must use the same column, level
 * and settings. Completion and list position are in the key whatever the column, since they are
 * compared outside the column's own order.
 */
#include "data/task_tree/task_sort.h"

#include <cmath>
#include <compare>

#include "data/items/appointment.h"
#include "data/settings/program_settings.h"
#include "data/task_tree/task_columns.h"

namespace zelvane {

namespace {

// Undated tasks after every dated one in ascending order, as the largest
// whole day a 32-bit day count holds.
constexpr std::int64_t kUndatedDay = 2147483647;

// Zero means no date. The time of day is cut off, so 45000.25 and 45000.75 both give 45000 and
// tie.
std::int64_t DayKey(double day) {
  return day == 0 ? kUndatedDay : static_cast<std::int64_t>(std::trunc(day));
}

// Length of the notes as stored: every line followed by CR LF.
std::int64_t StoredNotesLength(const QStringList& lines) {
  // The lines "ab" and "" give (2 + 2) + (0 + 2) = 6; no lines give 0.
  std::int64_t length = 0;
  for (const QString& line : lines) length += line.size() + 2;
  return length;
}

int Sign(std::strong_ordering order) {
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// Has to name the same columns for which MakeSortKey fills Text. A text column left out here would
// compare two zero Numbers and tie throughout.
bool IsTextColumn(int column) {
  return column == kColTask || column == kColCategories || column == kColAssignees || column == kColPath;
}

}  // namespace

TTaskSortSettings TTaskSortSettings::FromSettings() {
  const TKeyValues& values = Settings().Values();
  TTaskSortSettings settings;
  settings.SortCol = values.GetInt(QStringLiteral("SortCol"), 1);
  settings.SortDesc = values.GetBool(QStringLiteral("SortDesc"));
  settings.SecSortCol = values.GetInt(QStringLiteral("SecSortCol"), -1);
  settings.SecSortDesc = values.GetBool(QStringLiteral("SecSortDesc"));
  settings.ManualSorting = values.GetBool(QStringLiteral("ManualSorting"));
  settings.CompletedAtTheEnd = values.GetBool(QStringLiteral("CompletedAtTheEnd"), true);
  return settings;
}

int TTaskSortSettings::ColumnFor(bool topLevel) const {
  if (ManualSorting || SecSortCol == -1 || topLevel) return SortCol;
  return SecSortCol;
}

// With SortDesc and SecSortDesc both set, subtasks come out ascending, because true != true is
// false.
bool TTaskSortSettings::DescendingFor(bool topLevel) const {
  if (ManualSorting) return false;
  if (SecSortCol == -1 || topLevel) return SortDesc;
  // "Reverse Order" of subtasks reverses the root tasks' direction.
  return SortDesc != SecSortDesc;
}

TTaskSortKey MakeSortKey(TAppointment& item, int column) {
  TTaskSortKey key;
  key.Done = item.GetCompleted() >= 100;
  key.ListIndex = item.GetIndex();
  switch (column) {
    case kColTask:
      key.Text = item.Description;
      break;
    case kColCategories:
      key.Text = item.GetCategoriesText();
      break;
    case kColAssignees:
      key.Text = item.GetAssigneesText();
      break;
    case kColPath:
      key.Text = item.GetParentPath();
      break;
    case kColFinished:
    case kColCompletion:
      key.Number = item.GetCompleted();
      break;
    case kColDuration:
      key.Number = item.GetDuration();
      break;
    case kColScheduledDuration:
      key.Number = item.GetScheduledDuration();
      break;
    case kColCreated:
      key.Number = DayKey(item.DateCreated);
      break;
    case kColDateCompleted:
      key.Number = DayKey(item.GetDateCompleted());
      break;
    case kColDue:
      key.Number = DayKey(item.GetBeginDate());
      break;
    case kColScheduled:
      key.Number = item.IsScheduled() ? 1 : 0;
      break;
    case kColPriority:
      key.Number = static_cast<int>(item.GetPriority());
      break;
    case kColColor:
      // Higher colour numbers first in ascending order.
      key.Number = -static_cast<std::int64_t>(item.Color);
      break;
    case kColStatus:
      key.Number = static_cast<int>(item.GetStatus());
      break;
    case kColAttachments:
      key.Number = item.NrAttachments;
      break;
    case kColNotes:
      key.Number = StoredNotesLength(item.Notes);
      break;
    // Number stays 0 and Text empty, so the list index alone decides.
    default:
      break;
  }
  return key;
}

int CompareColumnKeys(const TTaskSortKey& a, const TTaskSortKey& b, int column) {
  if (IsTextColumn(column)) {
    // By UTF-16 code unit, case-sensitive: "a..." after every capital.
    const int order = a.Text.compare(b.Text, Qt::CaseSensitive);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
  }
  return Sign(a.Number <=> b.Number);
}

bool TaskSortsBefore(const TTaskSortKey& a, const TTaskSortKey& b, bool topLevel, const TTaskSortSettings& s) {
  // Tested before the direction is applied, so a descending sort does not bring finished tasks to
  // the front.
  if (s.CompletedAtTheEnd && a.Done != b.Done) return b.Done;
  if (!s.ManualSorting) {
    int result = CompareColumnKeys(a, b, s.ColumnFor(topLevel));
    // Only the column's result is reversed. Tied tasks keep ascending list order in a descending
    // sort too.
    if (s.DescendingFor(topLevel)) result = -result;
    if (result != 0) return result < 0;
  }
  // Strictly less, so a key never stands before itself, as sort algorithms require.
  return a.ListIndex < b.ListIndex;
}

}  // namespace zelvane
