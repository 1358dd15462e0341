// data/items/main_item_lists.h
// TMainItemLists: the main window's two owning lists, Appointments (every
// undeleted task and scheduled item of the data file) and QuickNotes, as one
// object the window owns, with how they follow the data file:
//  * LoadFromDataModule when a data file has been opened with its datasets:
//    both lists from the data module's Q_Task and Q_Note;
//  * ReloadItemList whenever the task query is refreshed: the window's
//    TDMHost::ReloadItemList passes the query on here;
//  * Counts and the status line's texts: the to-do counts "visible /
//    completed / total" and the schedule's "completed / total".
// Threads: user-interface thread only.
#pragma once

#include <QString>

#include "data/items/appointment_list.h"
#include "data/items/note_list.h"

namespace vsx {
class TVSXQuery;
}

namespace zelvane {

class TDM;

struct TItemCounts {
  int Tasks = 0;
  int Scheduled = 0;
  int CompletedTasks = 0;
  int CompletedScheduled = 0;
};

// All 0 without a list.
TItemCounts CountItems(const TAppointmentList* appointments);
QString TodoStatusText(int visibleTasks, const TItemCounts& counts);
QString ScheduleStatusText(const TItemCounts& counts);

class TMainItemLists {
 public:
  TAppointmentList Appointments;
  TNoteList QuickNotes;

  void LoadFromDataModule(TDM& dm);
  void ReloadItemList(vsx::TVSXQuery& tasks);
  TItemCounts Counts() const { return CountItems(&Appointments); }
};

}  // namespace zelvane
