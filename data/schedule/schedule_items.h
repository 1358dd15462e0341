// data/schedule/schedule_items.h
// TScheduleItem: what a schedule view shows of one scheduled item or of one
// occurrence of a recurring one, and CollectScheduleItems, which gathers
// them for the days a view shows.
//
// The mapping of an item to what is shown:
//  * ID: the item's (every occurrence keeps its series' ID); Caption: its
//    description; Text (not in the month view): the plain text of its notes,
//    or of the linked task's notes when it belongs to a task.
//  * Colours: Color is the item's; the gradient blends it with silver at 0.9
//    (none for whole-day items), selection with white at 0.6; text colours
//    contrast with their background.
//  * Completion: the item's; for an occurrence of a series at 100 it is 100
//    only up to the day of DateCompleted and 0 after it. 100 strikes the
//    caption out; 1..99 draws a bar.
//  * InHeader: only in the one-day and custom-days views, for whole-day items.
//  * Images (indexes into the planner's image list): 4 done / 3 not done,
//    0 occurrence, 1 reminder, 2 belongs to a task, 5 inactive, 6 delegated,
//    8 deferred, 7 attachments.
// Items and texts are plain values: a view may keep them while the list
// changes. Texts are the user's own and are shown as plain text.
// Threads: user-interface thread (reads the item list).
#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <vector>

#include "data/schedule/schedule_period.h"
#include "data/shared/colors.h"

namespace zelvane {

class TAppointment;
class TAppointmentList;

struct TScheduleItem {
  std::int32_t ID = 0;
  double Start = 0;  // date-time numbers
  double End = 0;
  QString Caption;
  QString Text;
  TColor Color = 0xFFFFFF;
  TColor GradientColor = 0xFFFFFF;
  TColor CaptionTextColor = 0;
  TColor SelectionColor = 0xFFFFFF;
  TColor SelectionTextColor = 0;
  int Completion = 0;
  bool StrikeOut = false;
  bool InHeader = false;
  bool WholeDay = false;
  bool Occurrence = false;
  std::vector<int> Images;
};

// One item (or occurrence from start to end) as `view` shows it.
TScheduleItem MapScheduleItem(TAppointment& item, double start, double end, bool occurrence, TScheduleView view);

// Every scheduled item of `items` (tasks left out) with an occurrence in
// `period`, each occurrence once, ordered by start then ID.
std::vector<TScheduleItem> CollectScheduleItems(TAppointmentList& items, const TSchedulePeriod& period,
                                                TScheduleView view);

// A date's date-time number and back (whole days).
double DateToSerial(const QDate& date);
QDate SerialToDate(double serial);

}  // namespace zelvane
