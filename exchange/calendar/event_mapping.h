// exchange/calendar/event_mapping.h
// How a scheduled item and a calendar event (exchange/vcalendar/vevent.h)
// map onto each other.
//
// ItemToEvent (the export):
//   DTStart    whole days of GetBeginDate + GetTime
//   Duration   GetDuration minutes; one short of whole days (a whole day
//              ends at 23:59) gets the minute back
//   DTEnd      DTStart + Duration
//   UID, Summary (the description, any script), PercentComplete
//   Status     0 Active ACCEPTED, 1 Inactive DECLINED, 2 Delegated DELEGATED,
//              3 Deferred NEEDS ACTION, 4 Completed COMPLETED
//   Priority   GetPriority + 1 (1 to 9)
//   Recurring  the rule text without its "#EXDATES:" part; ExDates the
//              starts those exclusions leave out (rule_exclusions.h)
//   Description the lines of the plain text of GetNotes
// ApplyEventToItem (the import, for an item found by UID or a new one):
//   SetIsATask(false); the start from DTStart; the duration from Duration
//   when above 0, else from DTStart to DTEnd when that is forward, else as
//   it was; a whole number of days is made a minute shorter, and an item
//   whose duration reaches 23:59 of its first day becomes a whole-day item
//   (never cleared); then the recurrence (RRULE with the EXDATEs as excluded
//   ranges after it), the description, the notes (the DESCRIPTION entries
//   joined by CR LF: rich text when they begin "{\rtf", else plain text,
//   exchange/notes/notes_text.h), the priority (1 to 9 give 0 to 8, above 9
//   gives 8, 0 or none keeps the item's), the completion (kept within 0 and
//   100) and the status last, written directly: NEEDS ACTION 3 Deferred,
//   DECLINED 1 Inactive, COMPLETED 4 Completed after SetCompleted(100),
//   DELEGATED 2 Delegated, any other 0 Active.
//   UID, creation date, categories and assignees are the import's to decide
//   (calendar_import.h).
// Threads: user-interface thread (the item model's).
#pragma once

#include <cstdint>

#include "data/items/item_types.h"
#include "exchange/vcalendar/vevent.h"

namespace zelvane {

class TAppointment;

TvEventStatus ItemStatusToEventStatus(TItemStatus status);
TItemStatus EventStatusToItemStatus(TvEventStatus status);

void ItemToEvent(TAppointment& item, TvEventProperties& event);
void ApplyEventToItem(const TvEventProperties& event, TAppointment& item);

}  // namespace zelvane
