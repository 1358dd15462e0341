/*
 * Fills the window's two lists from the data module's queries and formats their counts for
 * display.
 */
#include "data/items/main_item_lists.h"

#include "data/dm/data_module.h"
#include "engine/sql/components/query.h"

namespace zelvane {

TItemCounts CountItems(const TAppointmentList* appointments) {
  TItemCounts counts;
  if (appointments != nullptr) {
    appointments->GetCounts(counts.Tasks, counts.Scheduled, counts.CompletedTasks, counts.CompletedScheduled);
  }
  return counts;
}

// With 5 visible tasks, 2 completed and 9 in all, the text is "5 / 2 / 9".
QString TodoStatusText(int visibleTasks, const TItemCounts& counts) {
  return QStringLiteral("%1 / %2 / %3").arg(visibleTasks).arg(counts.CompletedTasks).arg(counts.Tasks);
}

QString ScheduleStatusText(const TItemCounts& counts) {
  return QStringLiteral("%1 / %2").arg(counts.CompletedScheduled).arg(counts.Scheduled);
}

void TMainItemLists::LoadFromDataModule(TDM& dm) {
  Appointments.LoadFromDataset(*dm.Q_Task);
  QuickNotes.LoadFromDataset(*dm.Q_Note);
}

// QuickNotes stays as it is, so note pointers held elsewhere remain valid across a task refresh.
void TMainItemLists::ReloadItemList(vsx::TVSXQuery& tasks) {
  Appointments.LoadFromDataset(tasks);
}

}  // namespace zelvane
