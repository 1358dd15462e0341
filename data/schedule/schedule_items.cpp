/*
 * Turns appointments into the plain rows a schedule view draws. CollectScheduleItems walks the
 * list, asks each appointment for its occurrences in the period and hands each one to
 * MapScheduleItem, then sorts the result. The two date converters tie calendar days to the serial
 * numbers used for all start and end values.
 */
#include "data/schedule/schedule_items.h"

#include <algorithm>
#include <cmath>

#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/items/item_text.h"
#include "data/shared/date_serial.h"

namespace zelvane {

namespace {

constexpr TColor kSilver = 12632256;

}  // namespace

double DateToSerial(const QDate& date) { return static_cast<double>(kSerialDateBase.daysTo(date)); }

// Rounds down rather than towards zero, so the time of day drops out before the base date too:
// -0.5 belongs to day -1.
QDate SerialToDate(double serial) { return kSerialDateBase.addDays(static_cast<qint64>(std::floor(serial))); }

TScheduleItem MapScheduleItem(TAppointment& item, double start, double end, bool occurrence, TScheduleView view) {
  TScheduleItem shown;
  shown.ID = item.ID();
  shown.Start = start;
  shown.End = end;
  shown.Caption = item.Description;
  if (view != TScheduleView::Month) {
    // When the linked item cannot be found, Text stays empty instead of falling back to the item's
    // own notes.
    TAppointment* linked = item.ID_Linked() != 0 ? item.GetLinked() : nullptr;
    if (item.ID_Linked() == 0) shown.Text = NotesPlainText(item.Notes);
    else if (linked != nullptr) shown.Text = NotesPlainText(linked->Notes);
  }
  shown.Color = item.Color;
  shown.WholeDay = item.WholeDay;
  shown.GradientColor = item.WholeDay ? item.Color : BlendColors(item.Color, kSilver, 0.9);
  shown.CaptionTextColor = ContrastTextColor(item.Color);
  shown.SelectionColor = BlendColors(item.Color, kWhite, 0.6);
  // Needs SelectionColor, so it must follow the line that blends it.
  shown.SelectionTextColor = ContrastTextColor(shown.SelectionColor);
  shown.Occurrence = occurrence;
  shown.Completion = item.Completed;
  // With DateCompleted 100, an occurrence at 100.6 shows 100 and one at 101.2 shows 0. This must
  // run before StrikeOut and the first image, which both follow from Completion.
  if (occurrence && item.Completed == 100)
    shown.Completion = std::floor(start) > std::floor(item.DateCompleted) ? 0 : 100;
  shown.StrikeOut = shown.Completion >= 100;
  shown.InHeader =
      item.WholeDay && (view == TScheduleView::OneDay || view == TScheduleView::CustomDays);
  shown.Images.push_back(shown.Completion >= 100 ? 4 : 3);
  if (occurrence) shown.Images.push_back(0);
  if (item.RemindInfo.Remind) shown.Images.push_back(1);
  if (item.ID_Linked() != 0) shown.Images.push_back(2);
  switch (item.Status) {
    case kStatusInactive:
      shown.Images.push_back(5);
      break;
    case kStatusDelegated:
      shown.Images.push_back(6);
      break;
    case kStatusDeferred:
      shown.Images.push_back(8);
      break;
    default:
      break;
  }
  if (item.NrAttachments > 0) shown.Images.push_back(7);
  return shown;
}

std::vector<TScheduleItem> CollectScheduleItems(TAppointmentList& items, const TSchedulePeriod& period,
                                                TScheduleView view) {
  std::vector<TScheduleItem> shown;
  const double from = DateToSerial(period.From);
  // period.To is the last day shown, so the window ends one day later: a single day 100 gives 100
  // to 101.
  const double to = DateToSerial(period.To) + 1;
  for (int i = 0; i < items.Count(); ++i) {
    TAppointment* item = items[i];
    if (item == nullptr || item->IsATask) continue;
    const bool recurring = !item->RecurringString().isEmpty();
    for (const auto& [start, end] : item->OccurrencesOverlapping(from, to))
      shown.push_back(MapScheduleItem(*item, start, end, recurring, view));
  }
  std::sort(shown.begin(), shown.end(), [](const TScheduleItem& a, const TScheduleItem& b) {
    // The ID settles equal starts, since std::sort alone promises no order for them.
    return a.Start != b.Start ? a.Start < b.Start : a.ID < b.ID;
  });
  return shown;
}

}  // namespace zelvane
