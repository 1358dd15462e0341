/*
 * Two stateless tests of the active filter's effect on the planners, one for the caption and one
 * for a single item.
 */
#include "data/filters/schedule_filter.h"

#include "data/filters/filter_verdict.h"
#include "data/filters/task_filter.h"
#include "data/items/appointment_list.h"

namespace zelvane {

bool ScheduleCaptionFiltered(int currentFilter, bool applyToSchedule) {
  // Filter 0 already counts as current; only a negative number means none.
  return currentFilter >= 0 && applyToSchedule;
}

bool PlannerItemVisible(const TAppointmentList& items, std::int32_t id, bool applyToSchedule,
                        const TFilterVerdict& verdict) {
  if (!applyToSchedule) return true;
  return ItemPassesFilter(items.FindByID(id), verdict);
}

}  // namespace zelvane
