#include "data/reminders/day_change.h"

#include <cmath>

#include "data/items/appointment_list.h"

namespace zelvane {

std::vector<TAppointment*> ReopenRecurringTasks(const TAppointmentList& items, double today) {
  std::vector<TAppointment*> changed;
  for (TAppointment* item : items) {
    if (!item->IsATask || item->RecurringString().isEmpty() || item->Completed < 100) continue;
    const double completedDay = std::trunc(item->GetDateCompleted());
    if (completedDay <= 0) continue;
    if (std::trunc(item->NextOccurrence(completedDay + 1)) <= 0) continue;
    if (completedDay >= std::trunc(today)) continue;
    // The field first: SetCompleted(0) on a done item would take the
    // occurrence back (its date one day earlier).
    item->Completed = 0;
    item->SetCompleted(0);
    changed.push_back(item);
  }
  return changed;
}

int DayNumber(double moment) { return static_cast<int>(std::trunc(moment)); }

}  // namespace zelvane
