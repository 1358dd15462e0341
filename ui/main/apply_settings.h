// ui/main/apply_settings.h
// What ApplySettings (apply_settings.cpp) works out from the settings before
// handing it to the views, as plain functions tested without a display:
//  * the task tree's default node height for the font's height in pixels:
//    that height (sign dropped) + 11, at least 22;
//  * the month planner's first day of the week: "StartingDayOfWeek" when
//    above 0, else 7;
//  * the day planner's shown slots and working range, from "BeginTime",
//    "EndTime", "WorkBeginTime", "WorkEndTime" (half hours) and the display
//    unit in minutes ("TimeResolution"): first slot trunc(BeginTime x 30 /
//    unit), last slot floor(EndTime x 30 / unit) - 1, the working range's
//    ends value x 30 / unit - first slot, rounded;
//  * whether any of the five global shortcuts is switched on.
// Threads: pure functions.
#pragma once

namespace zelvane {

class TKeyValues;

int TaskTreeNodeHeight(int fontHeightPixels);
int MonthPlannerStartDay(int startingDayOfWeek);

struct TDayPlannerSlots {
  int Unit = 30;  // minutes per slot
  int FirstShown = 0;
  int LastShown = 0;
  int ActiveStart = 0;
  int ActiveEnd = 0;
};
TDayPlannerSlots DayPlannerSlots(int beginTime, int endTime, int workBeginTime, int workEndTime, int unit);

bool AnyGlobalShortcutOn(const TKeyValues& settings);

}  // namespace zelvane
