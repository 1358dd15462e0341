/*
 * Flips an item's completion after a click and returns the value its row should show.
 */
#include "data/schedule/schedule_completion.h"

#include <cmath>

#include "data/items/appointment.h"

namespace zelvane {

int ToggleScheduleCompletion(TAppointment& item, const TScheduleItem& shown, double today) {
  const int completion = shown.Completion >= 100 ? 0 : 100;
  const double day = std::floor(shown.Start);
  if (!shown.Occurrence) {
    item.Completed = completion;
    item.DateCompleted = completion == 100 ? std::floor(today) : 0;
  } else if (completion == 100) {
    item.Completed = 100;
    item.DateCompleted = day;
  } else {
    // For day 100 this stores 99, so a series with Completed at 100 shows day 100 onwards as open.
    item.DateCompleted = day - 1;
  }
  return completion;
}

}  // namespace zelvane
