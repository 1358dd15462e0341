/*
 * Translates in both directions between the organiser's scheduled item and a calendar file's
 * event. ItemToEvent fills a whole event from an item; ApplyEventToItem writes an event over an
 * item that the caller has found or created and must save itself. Moments are day numbers with the
 * time as a fraction, so spans are rounded to whole minutes and exported starts to whole seconds.
 * On import the start and length must be settled before the recurrence, because the excluded
 * ranges are built from them.
 */
#include "exchange/calendar/event_mapping.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "data/items/appointment.h"
#include "exchange/calendar/rule_exclusions.h"
#include "exchange/notes/notes_text.h"

namespace zelvane {
namespace {

constexpr int kMinutesPerDay = 1440;
constexpr int kSecondsPerDay = 86400;

std::int64_t WholeMinutes(double span) {
  return std::llround(span * kMinutesPerDay);
}

// Starts are kept to the second, as files write them, so that a time read
// from a file with its seconds goes out again unchanged.
std::int64_t WholeSeconds(double moment) {
  return std::llround(moment * kSecondsPerDay);
}

double Moment(std::int64_t seconds) {
  return static_cast<double>(seconds) / kSecondsPerDay;
}

}  // namespace

TvEventStatus ItemStatusToEventStatus(TItemStatus status) {
  switch (status) {
    case kStatusActive:
      return esAccepted;
    case kStatusInactive:
      return esDeclined;
    case kStatusDelegated:
      return esDelegated;
    case kStatusDeferred:
      return esNeedsAction;
    case kStatusCompleted:
      return esCompleted;
    default:
      return esAccepted;
  }
}

// Undoes ItemStatusToEventStatus for all five item statuses; accepted, like any status not listed,
// reaches the default and gives active.
TItemStatus EventStatusToItemStatus(TvEventStatus status) {
  switch (status) {
    case esNeedsAction:
      return kStatusDeferred;
    case esDeclined:
      return kStatusInactive;
    case esCompleted:
      return kStatusCompleted;
    case esDelegated:
      return kStatusDelegated;
    default:
      return kStatusActive;
  }
}

void ItemToEvent(TAppointment& item, TvEventProperties& event) {
  const std::int64_t start = WholeSeconds(std::trunc(item.GetBeginDate()) + item.GetTime());
  std::int64_t duration = item.GetDuration();
  // 1439 becomes 1440 and 2879 becomes 2880; ApplyEventToItem takes the minute off again, so the
  // length survives a round trip.
  if (duration > 0 && duration % kMinutesPerDay == kMinutesPerDay - 1) ++duration;
  event.DTStart = Moment(start);
  event.Duration = static_cast<int>(std::clamp<std::int64_t>(duration, INT32_MIN, INT32_MAX));
  event.DTEnd = Moment(start + duration * 60);
  event.UID = item.UID;
  event.Status = ItemStatusToEventStatus(item.GetStatus());
  event.Priority = item.GetPriority() + 1;
  event.PercentComplete = item.GetCompleted();
  event.Recurring = RuleWithoutExclusions(item.RecurringString());
  event.ExDates.clear();
  // The item's own length: its excluded ranges were made for it.
  for (double excluded : ExcludedStarts(item.RecurringString(), event.DTStart, item.GetDuration())) {
    event.ExDates.push_back({excluded, false});
  }
  event.Summary = item.Description;
  const QString notes = NotesPlainTextForFile(item.GetNotes());
  // Splitting an empty text would give one empty line, so empty notes get an empty list instead.
  event.Description = notes.isEmpty() ? QStringList() : notes.split(QLatin1String("\r\n"));
}

void ApplyEventToItem(const TvEventProperties& event, TAppointment& item) {
  item.SetIsATask(false);
  const double day = std::trunc(event.DTStart);
  item.SetBeginDate(day);
  // Whole seconds, as files write them, so the time of day carries no
  // remainder of the day number's rounding.
  item.SetTime(std::round((event.DTStart - day) * 86400) / 86400);
  if (event.Duration > 0) {
    item.SetDuration(event.Duration);
  } else if (event.DTStart < event.DTEnd) {
    item.SetDuration(WholeMinutes(event.DTEnd - event.DTStart));
  }
  if (item.Duration > 0 && item.Duration % kMinutesPerDay == 0) item.SetDuration(item.Duration - 1);
  // The limit is the number of minutes from the start to 23:59. For a start at 09:00 it is 1439 -
  // 540 = 899, so an item of 900 minutes becomes a whole-day item and one of 60 does not.
  if (item.Duration > 0 && item.Duration >= WholeMinutes((kMinutesPerDay - 1.0) / kMinutesPerDay - item.Time)) {
    item.WholeDay = true;
  }
  QString rule = event.Recurring;
  // Exclusions without a rule are ignored, since they are stored only as part of the rule text.
  if (!rule.isEmpty() && !event.ExDates.empty()) {
    std::vector<TExclusion> ranges;
    for (const TvExDate& excluded : event.ExDates) {
      // A whole day leaves out the occurrence that starts on it, at the
      // item's own time.
      const double start = excluded.DateOnly ? std::trunc(excluded.Value) + item.Time : excluded.Value;
      ranges.push_back(ExclusionForStart(start, item.Duration, excluded.DateOnly));
    }
    rule = AddExclusions(rule, ranges);
  }
  item.SetRecurringString(rule);
  item.SetDescription(event.Summary);
  item.Notes = NotesLinesFromText(event.Description.join(QLatin1String("\r\n")));
  if (event.Priority >= 1) {
    item.SetPriority(static_cast<TItemPriority>(std::min(event.Priority, 9) - 1));
  }
  item.SetCompleted(std::clamp(event.PercentComplete, 0, 100));
  const TItemStatus status = EventStatusToItemStatus(event.Status);
  // Completed wins over the percentage in the file: an event marked completed at 40 percent ends
  // at 100.
  if (status == kStatusCompleted) item.SetCompleted(100);
  item.Status = status;
}

}  // namespace zelvane
