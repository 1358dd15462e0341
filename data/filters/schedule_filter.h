// data/filters/schedule_filter.h
// What the planners show under the active filter, without the planners.
//  * The schedule pane's caption reads "Schedule (Filtered)" exactly while a
//    named filter is current and Apply to Schedule is on (on "All" with
//    rules the planners are filtered all the same, under "Schedule").
//  * A planner item is shown when Apply to Schedule is off, or when the item
//    of that ID in the list passes the filter; one whose item is not in the
//    list is hidden.
// Threads: user-interface thread only.
#pragma once

#include <cstdint>

namespace zelvane {

class TAppointmentList;
class TFilterVerdict;

bool ScheduleCaptionFiltered(int currentFilter, bool applyToSchedule);
bool PlannerItemVisible(const TAppointmentList& items, std::int32_t id, bool applyToSchedule,
                        const TFilterVerdict& verdict);

}  // namespace zelvane
